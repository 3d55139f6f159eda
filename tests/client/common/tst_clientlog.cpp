/*
 * Runs the logging macros against a real log in a temporary folder and checks the lines that come
 * back. Each test starts with an open log at Info level, writes records, then closes the log and
 * reads it, because the checks work on the finished lines. The Qt message test also swaps the
 * process-wide message handler, so it has to put the old one back before its checks.
 */
#include "common/ClientLog.h"

#include "XLog.h"
#include "XLogFiles.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The client's log facility on the kit: fields of a record, the level test
// before anything is formatted, and the default threshold.
class TestClientLog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Counts how many times a log argument was really computed; reset before each test and each
    // data row.
    int m_evaluated = 0;

    int sideEffect() { return ++m_evaluated; }

    // Ends logging for the running test: records written after this call are not in the returned
    // lines. The folder is shared by all tests, so the exact line counts also need it to hold
    // nothing from an earlier test.
    QStringList closeAndRead() { return XLogFiles::closeAndTake(m_tmp.filePath("logs")); }

private slots:
    void init()
    {
        m_evaluated = 0;
        xlog::setLevel(ClientLog::Info);
        xlog::setHeaderSelection(xlog::HeaderAll);
        QVERIFY(xlog::appenderOpen(m_tmp.filePath("logs").toStdString(), "run__Student", std::string()));
    }

    // Runs even when a check fails and leaves the test early, so the next init() doesn't open a
    // log over one still open.
    void cleanup() { xlog::appenderClose(); }

    void recordFields()
    {
        // The record must stay on the very next line: the expected number is this line plus one,
        // and anything put between them breaks the match.
        const int line = __LINE__ + 1;
        LOG_INFO("[CLIENT] start xInfo:%s, loglevel:%d", QString::fromUtf8("设备").toUtf8().constData(), 2);
        const QStringList lines = closeAndRead();
        QCOMPARE(lines.size(), 1);
        const QRegularExpression re(
            QStringLiteral(
                R"(^\[[^\]]+\]\[INFO\]\[\d+, \d+\*\]\[tst_clientlog\.cpp, TestClientLog::recordFields, %1\])"
                R"(\[CLIENT\] start xInfo:设备, loglevel:2$)")
                .arg(line));
        QVERIFY2(re.match(lines.first()).hasMatch(), qPrintable(lines.first()));
    }

    void readyTextIsNotAFormat()
    {
        // A ready string must come out unchanged. Taken as a format, %s, %d and %n would read
        // arguments that were never passed.
        LOG_WARN(QStringLiteral("[WEBLOG] 100%s done %d"));
        LOG_ERROR(std::string("[Download] 50% of %n"));
        const QStringList lines = closeAndRead();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).contains("[WARN]"));
        QVERIFY(lines.at(0).endsWith("[WEBLOG] 100%s done %d"));
        QVERIFY(lines.at(1).contains("[ERROR]"));
        QVERIFY(lines.at(1).endsWith("[Download] 50% of %n"));
    }

    void levelTestComesFirst_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QString>("written");
        // The letters are the records expected in the log, in order of writing, and their number
        // is also the expected count of evaluated arguments: threshold 3 gives "WEF", so 3.
        QTest::newRow("default 2") << 2 << "IWEF";
        QTest::newRow("debug on") << 1 << "DIWEF";
        QTest::newRow("warnings up") << 3 << "WEF";
        QTest::newRow("fatal only") << 5 << "F";
    }

    void levelTestComesFirst()
    {
        QFETCH(int, threshold);
        QFETCH(QString, written);
        xlog::setLevel(threshold);
        LOG_DEBUG("[CLIENT] D %d", sideEffect());
        LOG_INFO("[CLIENT] I %d", sideEffect());
        LOG_WARN("[CLIENT] W %d", sideEffect());
        LOG_ERROR("[CLIENT] E %d", sideEffect());
        LOG_FATAL("[CLIENT] F %d", sideEffect());
        // Arguments of a record below the threshold are never evaluated.
        QCOMPARE(m_evaluated, written.size());
        QString seen;
        // The marker with its space is 9 characters long, so this picks the level letter right
        // after it.
        for (const QString &line : closeAndRead())
            seen += line.at(line.indexOf("[CLIENT] ") + 9);
        QCOMPARE(seen, written);
    }

    // Qt's messages reach the log with their level; only warnings and worse
    // go on to the terminal (the handler that was there before), each text
    // once.
    void qtMessagesGoToTheLog()
    {
        // Static because a lambda used as a plain function pointer can't capture a local variable.
        static QStringList terminal;
        terminal.clear();
        const QtMessageHandler testlib = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { terminal << text; });
        ClientLog::captureQtMessages();
        ClientLog::captureQtMessages(); // a second call keeps the terminal
        // At the Info level set by init() the qDebug line would be dropped and the count below
        // would be 11.
        xlog::setLevel(ClientLog::Debug);
        qDebug() << "[OpenGl Enviroment] buffers:1";
        qInfo("no file");
        QLoggingCategory category("tovrel.sound");
        for (int i = 0; i < 3; ++i)
            qCWarning(category) << "sound server refused";
        qCritical("Failed to connect to 127.0.0.1:9: Connection refused");
        // No sound server: both sound libraries' words, several times, give
        // one line that names the server.
        qputenv("PULSE_SERVER", "unix:/run/nobody/pulse/native");
        for (int i = 0; i < 3; ++i) {
            qWarning("PulseAudioService: pa_context_connect() failed");
            qWarning() << "Warning:" << QStringLiteral("Failed to connect: Connection refused");
        }
        qunsetenv("PULSE_SERVER");
        // Put back before the first check, since a failing check returns at once and would leave
        // the test library without its own handler.
        qInstallMessageHandler(testlib);

        QCOMPARE(terminal,
                 QStringList({ "sound server refused", "Failed to connect to 127.0.0.1:9: Connection refused",
                               "No sound server: PulseAudio at unix:/run/nobody/pulse/native refused the "
                               "connection; no sound is played or recorded" }));
        const QStringList lines = closeAndRead();
        // The log keeps the repeats that the terminal drops: 1 debug, 1 info, 3 category warnings,
        // 1 critical and 3 times 2 sound messages make 12.
        QCOMPARE(lines.size(), 12);
        QVERIFY(lines.at(6).endsWith("[CLIENT] PulseAudioService: pa_context_connect() failed"));
        QVERIFY(lines.at(7).endsWith("[CLIENT] Warning: \"Failed to connect: Connection refused\""));
        QVERIFY2(lines.at(0).contains("[DEBUG]")
                     && lines.at(0).endsWith("[CLIENT] [OpenGl Enviroment] buffers:1"),
                 qPrintable(lines.at(0)));
        QVERIFY(lines.at(1).contains("[INFO]") && lines.at(1).endsWith("[CLIENT] no file"));
        for (int i = 2; i < 5; ++i)
            QVERIFY2(lines.at(i).contains("[WARN]")
                         && lines.at(i).endsWith("[CLIENT] [tovrel.sound] sound server refused"),
                     qPrintable(lines.at(i)));
        QVERIFY(lines.at(5).contains("[ERROR]"));
    }

    void droppedWhenClosed()
    {
        xlog::appenderClose();
        LOG_ERROR("[CLIENT] after close");
        QVERIFY(closeAndRead().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestClientLog)
#include "tst_clientlog.moc"
