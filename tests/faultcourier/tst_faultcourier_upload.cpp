// The report sender's request and how it reads the server's reply: run as the
// client starts it, against the school server over HTTPS.
#include "CourierRig.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QtTest>

namespace {
// Returns bsdtar's standard output as lines, with blank ones dropped. A failed start, a run past
// 60 s or a non-zero exit gives a one-element marker list instead, which matches no real entry
// name, so a caller comparing the listing fails there.
QStringList tool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("bsdtar"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return { QStringLiteral("<bsdtar failed>") };
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

// Each test plays the client: it fills a rig's folders, runs the sender against the shared server,
// then checks both the server's record of the uploads and what is left on disk. One server serves
// the whole class, so its upload record has to be cleared between tests.
class TestFaultcourierUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void requestCarriesTheReportsAsAZip();
    void replies_data();
    void replies();

private:
    SchoolServer m_server;
};

void TestFaultcourierUpload::initTestCase()
{
    TestEnv::prepareProcess();
    QVERIFY(m_server.start(true));
}

// Qt Test calls this before every test function and every data row, so upload counts start from
// zero in each row.
void TestFaultcourierUpload::init()
{
    QVERIFY(Uploads::reset(m_server));
}

void TestFaultcourierUpload::requestCarriesTheReportsAsAZip()
{
    CourierRig rig;
    QVERIFY(rig.isValid());
    rig.setCaFile(m_server.caFile());
    // Keys are paths relative to the rig's application folder. The set mixes nested, hidden, empty
    // and larger files because each must survive packing, and the same map serves as the expected
    // content after unpacking.
    const QMap<QString, QByteArray> originals {
        { QStringLiteral("logs/20261227__Student_20261227.xlog"), noise(40000) },
        { QStringLiteral("logs/agora/agorasdk.log"), "line one\nline two\n" },
        { QStringLiteral("logs/.hidden"), "dot file" },
        { QStringLiteral("logs/empty.txt"), QByteArray() },
        { QStringLiteral("crash_dump/crash_20261227_020000.dmp"), noise(300000) },
        { QStringLiteral("crash_dump/crash_20261227_020000.txt"), "stack\n" },
    };
    for (auto it = originals.cbegin(); it != originals.cend(); ++it)
        QVERIFY(rig.writeFile(it.key(), it.value()));

    QCOMPARE(rig.run(CourierRig::arguments(m_server.httpsUrl())), 0);

    const QJsonArray uploads = Uploads::all(m_server);
    QCOMPARE(uploads.size(), 1);
    const QJsonObject record = uploads.at(0).toObject();
    QCOMPARE(record.value("path").toString(), QStringLiteral("/corvale/log/upload"));
    // An array comparison also fixes the order: the device field comes before the file.
    QCOMPARE(record.value("parts").toArray(), QJsonArray({ "device", "file" }));
    QCOMPARE(record.value("values").toObject().value("device").toString(), QStringLiteral("windows"));
    QCOMPARE(record.value("filename").toString(), CourierRig::defaultName() + QStringLiteral(".zip"));
    const QJsonObject headers = record.value("headers").toObject();
    QCOMPARE(headers.value("user-agent").toString(), QStringLiteral("TovrelStudent/1.0 (Linux)"));
    QCOMPARE(headers.value("x-device-info").toString(), QStringLiteral("os=Debian 12;cpu=x86_64"));
    QCOMPARE(headers.value("referer").toString(), QStringLiteral(KX_REFERER_DOMAIN));

    QTemporaryDir out;
    const QString zip = out.filePath("got.zip");
    {
        // The inner scope closes the file, and so flushes it, before bsdtar opens it by name.
        QFile f(zip);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray bytes = Uploads::fileBytes(m_server, 0);
        QCOMPARE(qint64(bytes.size()), qint64(record.value("size").toDouble()));
        f.write(bytes);
    }
    QSet<QString> listed;
    // Directory entries end in a slash and are skipped, so the test accepts archives with or
    // without them.
    for (const QString &entry : tool({ "-tf", zip })) {
        if (!entry.endsWith(QLatin1Char('/')))
            listed.insert(entry);
    }
    // Kept in a local because keys() builds a new list on each call, and both iterators must come
    // from the same one.
    const QStringList names = originals.keys();
    QCOMPARE(listed, QSet<QString>(names.cbegin(), names.cend()));
    // bsdtar's -C needs an existing directory.
    QVERIFY(QDir().mkpath(out.filePath("x")));
    // The result is not looked at here: a failed extraction shows up as a content mismatch in the
    // next comparison.
    tool({ "-xf", zip, "-C", out.filePath("x") });
    QCOMPARE(CourierRig::filesBelow(out.filePath("x")), originals);

    // Confirmed: the archive is gone and so are the packed files.
    QVERIFY(rig.waitingArchives().isEmpty());
    QVERIFY(!QDir(rig.appDir() + "/logs").exists());
    QVERIFY(!QDir(rig.appDir() + "/crash_dump").exists());
}

// Each row pairs a server reply with whether the sender must count it as delivered. Only a JSON
// object whose code is the integer 0 counts.
void TestFaultcourierUpload::replies_data()
{
    QTest::addColumn<QJsonObject>("scenario");
    QTest::addColumn<bool>("delivered");
    auto body = [](const char *text) { return QJsonObject { { "body", QString::fromUtf8(text) } }; };
    // An empty scenario installs nothing, so the server's ordinary reply is used.
    QTest::newRow("{\"code\":0}") << QJsonObject() << true;
    QTest::newRow("after a delay") << QJsonObject { { "delayMs", 1500 } } << true;
    QTest::newRow("comments around") << body("/* ok */ {\"code\": 0} // done") << true;
    QTest::newRow("status 500 with code 0: the status decides nothing")
        << QJsonObject { { "status", 500 }, { "body", "{\"code\":0}" } } << true;
    QTest::newRow("code 1") << QJsonObject { { "code", 1 } } << false;
    QTest::newRow("code as the text 0") << body("{\"code\":\"0\"}") << false;
    // Numerically zero but written as a fraction, so it does not count as the integer 0.
    QTest::newRow("code 0.0") << body("{\"code\":0.0}") << false;
    // This is 2^64 - 1, above the signed 64-bit maximum of 9223372036854775807; it must not end up
    // as a zero.
    QTest::newRow("code beyond the signed range") << body("{\"code\":18446744073709551615}") << false;
    QTest::newRow("no code") << body("{\"result\":{}}") << false;
    QTest::newRow("an array") << body("[0]") << false;
    QTest::newRow("empty body") << body("") << false;
    QTest::newRow("not JSON") << body("<html>busy</html>") << false;
    QTest::newRow("status 500") << QJsonObject { { "status", 500 } } << false;
    QTest::newRow("cut connection") << QJsonObject { { "cut", true }, { "cutAfter", 4 } } << false;
}

// Runs the sender once against the row's reply. If that was no confirmation, a second run must
// deliver the archive left behind as well as a new one.
void TestFaultcourierUpload::replies()
{
    QFETCH(QJsonObject, scenario);
    QFETCH(bool, delivered);
    CourierRig rig;
    QVERIFY(rig.isValid());
    rig.setCaFile(m_server.caFile());
    QVERIFY(rig.writeFile("logs/first.log", "first run\n"));
    QVERIFY(rig.writeFile("crash_dump/first.dmp", noise(5000)));
    if (!scenario.isEmpty()) {
        scenario.insert("path", "/corvale/log/upload");
        // Limits the scenario to one use, so the second run below meets the ordinary reply.
        scenario.insert("times", 1);
        QVERIFY(m_server.addScenario(scenario));
    }
    const QString first = CourierRig::defaultName() + ".zip";

    // The run ends with 0 for undelivered rows too, so the exit code says nothing about delivery;
    // the waiting archive does.
    QCOMPARE(rig.run(CourierRig::arguments(m_server.httpsUrl())), 0);
    // Exactly one upload even for the failing rows: the sender does not try again within the same
    // run.
    QCOMPARE(Uploads::all(m_server).size(), 1);
    // Packed and read back: the files are gone either way, the archive holds them.
    QVERIFY(CourierRig::filesBelow(rig.appDir() + "/logs").isEmpty());
    QVERIFY(CourierRig::filesBelow(rig.appDir() + "/crash_dump").isEmpty());
    QCOMPARE(rig.waitingArchives(), delivered ? QStringList() : QStringList { first });
    if (delivered)
        return;

    // The next run (the server now confirms) sends the leftover first.
    QVERIFY(rig.writeFile("logs/second.log", "second run\n"));
    // Differs from the default name, so the file names in the upload record tell the two archives
    // apart.
    const QString secondName = QStringLiteral("QUJDRA==_2026_12_27_03_00_00_000_Student");
    QCOMPARE(rig.run(CourierRig::arguments(m_server.httpsUrl(), secondName)), 0);
    const QJsonArray uploads = Uploads::all(m_server);
    // The record still holds the first run's attempt: index 0 is that one, index 1 the leftover
    // sent again, index 2 the new archive.
    QCOMPARE(uploads.size(), 3);
    QCOMPARE(uploads.at(1).toObject().value("filename").toString(), first);
    QCOMPARE(uploads.at(2).toObject().value("filename").toString(), secondName + ".zip");
    QVERIFY(rig.waitingArchives().isEmpty());
}

QTEST_GUILESS_MAIN(TestFaultcourierUpload)
#include "tst_faultcourier_upload.moc"
