// QML's network access trusts what the client's HTTP library trusts: the
// system's authorities and those of the file CURL_CA_BUNDLE names, with
// certificate errors still failing the request. Against two school servers,
// each with a test authority of its own.
#include "SchoolServer.h"
#include "app/QmlNetworkFactory.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QtTest>

#include <memory>

// Runs table-driven GETs against two local school servers and checks which ones load under which
// certificate bundle. Each row of trust_data sets CURL_CA_BUNDLE or leaves it unset, then fetch
// asks the factory for a new manager and turns the asynchronous reply into an error code and a
// body. The variable is process-wide state, so cleanup has to clear it between rows. The last test
// skips the network and inspects the TLS configuration directly.
class TestQmlNetworkFactory : public QObject
{
    Q_OBJECT

    SchoolServer m_school;
    SchoolServer m_other;

    // The reply's error for one GET through a manager of the factory.
    QNetworkReply::NetworkError fetch(const QString &url, QByteArray *body)
    {
        // A new manager per fetch, created after the caller has set the environment, so no
        // connection or TLS session of an earlier row is reused.
        std::unique_ptr<QNetworkAccessManager> manager(QmlNetworkFactory::instance()->create(nullptr));
        QNetworkReply *reply = manager->get(QNetworkRequest(QUrl(url)));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The loop is the timer's context object, so a timer still pending when fetch returns dies
        // with it.
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
        // A reply still running after 15 seconds has no error yet and would read as NoError, hence
        // the explicit TimeoutError.
        const QNetworkReply::NetworkError error
            = reply->isFinished() ? reply->error() : QNetworkReply::TimeoutError;
        *body = reply->readAll();
        // The manager is the reply's parent; deleting the reply first detaches it, so it is not
        // deleted twice.
        delete reply;
        return error;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_school.start(true));
        QVERIFY(m_other.start(true));
    }
    // QtTest runs this after every data row, so a row with an empty bundle does not inherit the
    // file set by the row before.
    void cleanup() { qunsetenv("CURL_CA_BUNDLE"); }

    void trust_data()
    {
        QTest::addColumn<QString>("bundle"); // "school", "other", "missing" or empty
        QTest::addColumn<bool>("https");
        QTest::addColumn<bool>("loads");
        QTest::newRow("the bundle names the school's authority") << "school" << true << true;
        QTest::newRow("no bundle: the test authority is unknown") << "" << true << false;
        QTest::newRow("the bundle names another authority") << "other" << true << false;
        QTest::newRow("the bundle names no file") << "missing" << true << false;
        QTest::newRow("plain HTTP, no bundle") << "" << false << true;
        QTest::newRow("plain HTTP with the bundle") << "school" << false << true;
    }
    void trust()
    {
        QFETCH(QString, bundle);
        QFETCH(bool, https);
        QFETCH(bool, loads);
        if (bundle == "school")
            qputenv("CURL_CA_BUNDLE", QFile::encodeName(m_school.caFile()));
        else if (bundle == "other")
            qputenv("CURL_CA_BUNDLE", QFile::encodeName(m_other.caFile()));
        else if (bundle == "missing")
            qputenv("CURL_CA_BUNDLE", QFile::encodeName(m_school.caFile() + ".none"));
        const QString host = https ? m_school.httpsUrl() : m_school.url();
        QByteArray body;
        const QNetworkReply::NetworkError error = fetch(host + "/static/mp/images/qr_buy_course.jpg", &body);
        if (loads) {
            QCOMPARE(error, QNetworkReply::NoError);
            QVERIFY(body.startsWith("\xff\xd8")); // a JPEG
        } else {
            // Expecting this exact error keeps a timeout or a refused connection from passing as a
            // rejected certificate.
            QCOMPARE(error, QNetworkReply::SslHandshakeFailedError);
            QVERIFY(body.isEmpty());
        }
    }

    // The system's authorities stay trusted beside the bundle's.
    void systemAuthoritiesKept()
    {
        const int system = QSslConfiguration::systemCaCertificates().size();
        qputenv("CURL_CA_BUNDLE", QFile::encodeName(m_school.caFile()));
        bool custom = false;
        const QSslConfiguration tls = QmlNetworkFactory::tlsConfiguration(&custom);
        QVERIFY(custom);
        // The one extra certificate is the school's authority; a bundle that replaced the system's
        // list would give 1 here.
        QCOMPARE(tls.caCertificates().size(), system + 1);
        QCOMPARE(tls.peerVerifyMode(), QSslConfiguration::defaultConfiguration().peerVerifyMode());
    }
};

QTEST_GUILESS_MAIN(TestQmlNetworkFactory)

#include "tst_qmlnetworkfactory.moc"
