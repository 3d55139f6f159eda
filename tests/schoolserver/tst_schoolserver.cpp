// The fixture itself: scenarios, capture and connection counting behave as
// the other suites rely on, and a server ends with the test that started it.
#include "PlainHttpClient.h"
#include "SchoolServer.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {
// The school server's TLS folders in this process's temporary folder.
int tlsFolders()
{
    // Other running servers, the suite's own included, may keep folders here too, so the number
    // only means something as a difference from a count taken earlier.
    return QDir(QDir::tempPath()).entryList({ "schoolserver-tls-*" }, QDir::Dirs | QDir::Hidden).size();
}

// Any status but 200 counts as not answering, including the 0 of a refused connection, so
// endsWhenItsTestIsKilled() can poll this until the server is gone.
bool answers(int port)
{
    return PlainHttp::request("127.0.0.1", port, "GET", "/echo", QByteArray(), "application/json", 3000)
               .status
        == 200;
}
} // namespace

// One server, started in initTestCase(), serves the suite. A test that stops or kills a server
// uses another one, so that m_server stays up for the tests after it.
class TestSchoolServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        QVERIFY(QFile::exists(m_server.caFile()));
    }
    // Runs before each test and each data row. The exact capture counts below hold only because
    // earlier requests are forgotten here.
    void init() { QVERIFY(m_server.reset()); }

    void echoCapturesRequest()
    {
        const QByteArray body = m_server.request("POST", "/echo/x?b=2&a=1", "{\"k\":1}");
        const QJsonObject r = QJsonDocument::fromJson(body).object().value("result").toObject();
        // The pairs go out as b before a and must come back in that order: the query is kept as
        // sent, not sorted.
        QCOMPARE(r.value("query").toString(), QString("b=2&a=1"));
        QCOMPARE(r.value("json").toObject().value("k").toInt(), 1);
        // The request went to /echo/x but is looked up as /echo, so the lookup has to cover paths
        // below the one given.
        QCOMPARE(m_server.captured("/echo").size(), 1);
    }

    void scenarioAppliesForItsCount()
    {
        QVERIFY(m_server.addScenario(
            { { "path", "/echo" }, { "times", 2 }, { "code", 2001 }, { "tips_message", "中文|English" } }));
        for (int i = 0; i < 2; ++i) {
            const QJsonObject r = QJsonDocument::fromJson(m_server.request("GET", "/echo")).object();
            QCOMPARE(r.value("code").toInt(), 2001);
            QCOMPARE(r.value("result").toObject().value("tips_message").toString(), QString("中文|English"));
        }
        QCOMPARE(QJsonDocument::fromJson(m_server.request("GET", "/echo")).object().value("code").toInt(), 0);
    }

    void endsWhenItsTestIsKilled()
    {
        // Taken before the second process starts, so that its folder is the single one added.
        const int before = tlsFolders();
        // A copy of this suite that holds a server, as a test would, until
        // it is killed: nothing of it gets to stop the server.
        QProcess holder;
        // As its only argument, the option leads main() into the branch that starts a server and
        // waits instead of running tests.
        holder.start(QCoreApplication::applicationFilePath(), { "--hold-server" });
        QVERIFY(holder.waitForStarted(10000));
        // The line is printed only after start() has succeeded, so once it can be read the port is
        // in use. A failed start prints nothing and this times out.
        QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine(), 30000);
        const QList<QByteArray> words = holder.readLine().trimmed().split(' ');
        QCOMPARE(words.value(0), QByteArray("PORT"));
        const int port = words.value(1).toInt();
        QVERIFY(answers(port));
        QCOMPARE(tlsFolders(), before + 1); // the server's, in the inherited TMPDIR

        // On Unix this is SIGKILL: no destructor runs in the holder, so the server has to notice
        // by itself that its owner is gone.
        holder.kill();
        QVERIFY(holder.waitForFinished(10000));
        // waitForFinished() covers the holder alone. The server ends some time later, hence the
        // polling here and for its folder.
        QTRY_VERIFY_WITH_TIMEOUT(!answers(port), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(tlsFolders(), before, 10000);
    }

    void controlClientReadsStatusAndBody_data()
    {
        QTest::addColumn<QJsonObject>("scenario");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty body") << QJsonObject { { "status", 204 }, { "body", "" } } << 204
                                    << QByteArray("");
        QTest::newRow("error status")
            << QJsonObject { { "status", 503 }, { "body", "busy" }, { "contentType", "text/plain" } } << 503
            << QByteArray("busy");
        QTest::newRow("large body") << QJsonObject { { "status", 200 }, { "body", QString(300000, 'x') } }
                                    << 200 << QByteArray(300000, 'x');
    }

    void controlClientReadsStatusAndBody()
    {
        QFETCH(QJsonObject, scenario);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        scenario.insert("path", "/echo");
        scenario.insert("times", 1);
        QVERIFY(m_server.addScenario(scenario));
        const PlainHttp::Reply reply = PlainHttp::request("127.0.0.1", m_server.port(), "GET", "/echo");
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.body, body);
        // QCOMPARE takes a null and an empty QByteArray as equal, so the 204 row needs this check
        // to tell an empty body from none.
        QVERIFY(!reply.body.isNull());
    }

    void controlClientReportsRefusal()
    {
        SchoolServer server;
        QVERIFY(server.start(false));
        // Read while the server runs. After stop() nothing should listen there, which makes the
        // connection fail.
        const int port = server.port();
        server.stop();
        const PlainHttp::Reply reply = PlainHttp::request("127.0.0.1", port, "GET", "/echo");
        QCOMPARE(reply.status, 0);
        QVERIFY2(reply.error.startsWith("connect"), reply.error.constData());
        // Nothing leaves the machine.
        QVERIFY(
            PlainHttp::request("192.0.2.1", port, "GET", "/echo").error.startsWith("not a loopback address"));
    }

    void statusAndBodyScenario()
    {
        QVERIFY(m_server.addScenario({ { "path", "/echo" },
                                       { "times", 1 },
                                       { "status", 502 },
                                       { "body", "<html>bad gateway</html>" },
                                       { "contentType", "text/html" } }));
        // request() gives a null array for this 502, while PlainHttp::request() would hand over
        // status and body. The request is still captured.
        QVERIFY(m_server.request("GET", "/echo").isNull());
        QCOMPARE(m_server.captured().size(), 1);
    }

private:
    SchoolServer m_server;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Checked before qExec(), which would reject the option as unknown.
    if (argc == 2 && qstrcmp(argv[1], "--hold-server") == 0) {
        SchoolServer server;
        if (!server.start())
            return 1;
        printf("PORT %d\n", server.port());
        // Standard output into a pipe is buffered and this process never exits normally, so
        // without the flush the parent would wait for the line in vain.
        fflush(stdout);
        // pause() returns after a handled signal, so the loop keeps the process, and with it the
        // server, alive until it is killed.
        for (;;)
            pause();
    }
    TestSchoolServer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_schoolserver.moc"
