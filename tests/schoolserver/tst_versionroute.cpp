// The version route names the MD5 and the signature of the packages it
// serves: the build's signed update package (update_package) copied into the
// served folder under the seed's names.
#include "SchoolServer.h"
#include "TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A null body sends a GET and a non-null one, even if empty, a POST. The request is waited for in
// a local event loop with no time limit of its own. Errors are not reported: the caller sees them
// only as an empty or unexpected body.
QByteArray fetch(QNetworkAccessManager &net, QNetworkRequest request, const QByteArray &body = QByteArray())
{
    QNetworkReply *reply = body.isNull() ? net.get(request) : net.post(request, body);
    QEventLoop loop;
    // Connected before the loop runs; the reply finishes through event processing, so the quit
    // cannot be missed.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray data = reply->readAll();
    reply->deleteLater();
    return data;
}

// A file that cannot be opened reads as empty, so callers have to check wherever that matters.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestVersionRoute : public QObject
{
    Q_OBJECT
private slots:
    void packagesCarryTheirSums();
};

void TestVersionRoute::packagesCarryTheirSums()
{
    const QString package = QStringLiteral(TOVREL_BUILD_DIR "/update/update.zip");
    QVERIFY2(QFileInfo::exists(package) && QFileInfo::exists(package + ".sig"),
             "run the update_package target");
    QTemporaryDir files;
    // QFile::copy creates no folders, so the target folder must exist first.
    QVERIFY(QDir().mkpath(files.filePath("update")));
    // Production: the full package with its signature; the incremental one
    // is not served. Test region: the incremental one without a signature.
    QVERIFY(QFile::copy(package, files.filePath("update/full-1.0.0.zip")));
    QVERIFY(QFile::copy(package + ".sig", files.filePath("update/full-1.0.0.zip.sig")));
    // The same bytes go under both names, so one MD5 is the expected value for the full and the
    // incremental package alike.
    QVERIFY(QFile::copy(package, files.filePath("update/update-1.0.1.zip")));
    const QString md5
        = QString::fromLatin1(QCryptographicHash::hash(readAll(package), QCryptographicHash::Md5).toHex());
    const QString signature = QString::fromLatin1(readAll(package + ".sig").trimmed());
    // Without this check, an unreadable signature file would compare equal to a missing
    // "signature" field below.
    QVERIFY(!signature.isEmpty());

    SchoolServer server;
    server.setFilesDir(files.path());
    QVERIFY(server.start());
    QNetworkAccessManager net;
    QNetworkRequest signIn(QUrl(server.url() + "/corvale-web/un/client/login/v2"));
    signIn.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    const QJsonObject login
        = QJsonDocument::fromJson(fetch(net, signIn, "phone=13800000001&password=demo1234"))
              .object()
              .value("result")
              .toObject();
    // The sign-in's userId and passToken together form the cookie that the version requests carry.
    // An unparsable answer would leave 0 and an empty token, which the next check catches.
    const QString cookie = QString("userId=%1; passToken=%2")
                               .arg(login.value("userId").toInt())
                               .arg(login.value("passToken").toString());
    QVERIFY(!login.value("passToken").toString().isEmpty());

    // Asks for the latest version with test=0 (production) or test=1 (test region) and returns the
    // "result" object, empty when the answer is not valid JSON.
    auto version = [&](int test) {
        QNetworkRequest request(QUrl(server.url()
                                     + QString("/corvale-web/un/client/installation/package/latest/"
                                               "version?device=windows&role=student&test=%1")
                                           .arg(test)));
        request.setRawHeader("Cookie", cookie.toUtf8());
        const QJsonObject answer = QJsonDocument::fromJson(fetch(net, request)).object();
        return answer.value("result").toObject();
    };
    const QJsonObject production = version(0);
    QCOMPARE(production.value("md5").toString(), md5);
    QCOMPARE(production.value("signature").toString(), signature);
    // An absent field and an empty one both pass here, since either reads as an empty string;
    // incSignature, by contrast, must be absent altogether.
    QCOMPARE(production.value("incMd5").toString(), QString());
    QVERIFY(!production.contains("incSignature"));
    QVERIFY(production.value("downloadUrl").toString().startsWith(server.url() + "/files/update/"));

    // The roles swap: now the incremental package has the sum and the full one has none.
    const QJsonObject test = version(1);
    QCOMPARE(test.value("md5").toString(), QString());
    QCOMPARE(test.value("incMd5").toString(), md5);
    QVERIFY(!test.contains("incSignature"));
}

QTEST_GUILESS_MAIN(TestVersionRoute)
#include "tst_versionroute.moc"
