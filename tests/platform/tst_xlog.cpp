/*
 * Checks the logging kit from the outside: each test opens a log in a folder of its own, writes
 * records, closes the log and then reads the finished file back. Closing before reading matters,
 * because a separate thread writes the records and only the close guarantees that they have all
 * reached the file. The level, the header selection, the console switch and the open log belong to
 * the whole process, so init() resets the settings and cleanup() closes the log around every test
 * and data row. The last test needs no log and checks how a function's name is cut out of its full
 * signature.
 */
#include "XLog.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>
#include <unistd.h>
#include <vector>

// The logging kit: header format, threshold, writer thread, open and close.
class TestXLog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Counts up with every test and data row, so none of them finds a log file left by an earlier
    // one.
    int m_run = 0;
    QString m_dir;

    static xlog::Record record(int level, int line = 7)
    {
        xlog::Record r;
        r.level = level;
        r.file = "LogWarpper.cpp";
        r.function = "void __thiscall CLogWarpper::startLog(void)";
        r.line = line;
        return r;
    }

    // The kit adds the day and the extension to the prefix given to appenderOpen(), so this name
    // has to be built in the same way.
    QString logFile() const
    {
        return QDir(m_dir).filePath(
            QStringLiteral("run__Student_%1.xlog").arg(QDate::currentDate().toString("yyyyMMdd")));
    }

    // A missing file reads as empty, so a log that was never written fails the content checks
    // without an error of its own.
    QByteArray readLog() const
    {
        QFile f(logFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Uses m_dir as it is at the time of the call; secondOpenKeepsTheFirst() changes it between
    // two calls.
    bool open() { return xlog::appenderOpen(m_dir.toStdString(), "run__Student", std::string(128, 'a')); }

private slots:
    void init()
    {
        // A fresh folder per test (it is created by the kit).
        m_dir = m_tmp.filePath(QStringLiteral("run%1/logs").arg(++m_run));
        xlog::setLevel(xlog::LevelInfo);
        xlog::setHeaderSelection(xlog::HeaderAll);
        xlog::setConsoleLogOpen(false);
    }

    // Runs after a failed check too, so a log left open cannot make the next open() fail. Closing
    // a log that is already closed does no harm.
    void cleanup() { xlog::appenderClose(); }

    void headerFormat()
    {
        QVERIFY(open());
        xlog::write(record(xlog::LevelWarn, 42), "[CLIENT] from main");
        // Written by the worker and read only after join(), so it needs no lock.
        long long workerTid = 0;
        std::thread worker([&] {
            workerTid = gettid();
            xlog::write(record(xlog::LevelInfo, 43), "[CLIENT] from worker");
        });
        worker.join();
        xlog::appenderClose();

        const QStringList lines = QString::fromUtf8(readLog()).split('\n');
        // Two records end in two line breaks, and splitting there leaves an empty third piece.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(2), QString());
        // The groups used below are 4 for the time zone, 9 for the level, 10 and 11 for the
        // process and thread ids, 12 for the star, 13 for the source line and 14 for the text.
        const QRegularExpression re(
            R"(^\[(\d{4})-(\d{2})-(\d{2}) ([+-]\d{1,2}\.\d) (\d{2}):(\d{2}):(\d{2})\.(\d{3})\])"
            R"(\[(VERBOSE|DEBUG|INFO|WARN|ERROR|FATAL)\]\[(\d+), (\d+)(\*?)\])"
            R"(\[LogWarpper\.cpp, CLogWarpper::startLog, (\d+)\](.*)$)");
        const QRegularExpressionMatch main = re.match(lines.at(0));
        QVERIFY2(main.hasMatch(), qPrintable(lines.at(0)));
        QCOMPARE(main.captured(1).toInt(), QDate::currentDate().year());
        // The zone is shown in hours with one decimal: an offset of 19800 s gives 5.5 and is
        // written as +5.5.
        const double zone = QDateTime::currentDateTime().offsetFromUtc() / 3600.0;
        QCOMPARE(main.captured(4), QString::asprintf("%+.1f", zone));
        QCOMPARE(main.captured(9), QString("WARN"));
        QCOMPARE(main.captured(10).toLongLong(), static_cast<long long>(getpid()));
        // On Linux the main thread's id equals the process id. The star marks that thread, so the
        // worker's record must come without one.
        QCOMPARE(main.captured(11).toLongLong(), static_cast<long long>(getpid()));
        QCOMPARE(main.captured(12), QString("*"));
        QCOMPARE(main.captured(13), QString("42"));
        QCOMPARE(main.captured(14), QString("[CLIENT] from main"));

        const QRegularExpressionMatch other = re.match(lines.at(1));
        QVERIFY2(other.hasMatch(), qPrintable(lines.at(1)));
        QCOMPARE(other.captured(9), QString("INFO"));
        QCOMPARE(other.captured(11).toLongLong(), workerTid);
        QCOMPARE(other.captured(12), QString());
    }

    // Each row lists the letters of the levels that should get through, from the lowest to the
    // highest.
    void threshold_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QString>("written");
        QTest::newRow("default info") << int(xlog::LevelInfo) << "IWEF";
        QTest::newRow("debug") << int(xlog::LevelDebug) << "DIWEF";
        QTest::newRow("verbose") << int(xlog::LevelVerbose) << "VDIWEF";
        QTest::newRow("warn") << int(xlog::LevelWarn) << "WEF";
        QTest::newRow("fatal") << int(xlog::LevelFatal) << "F";
        QTest::newRow("none") << int(xlog::LevelNone) << "";
    }

    void threshold()
    {
        QFETCH(int, threshold);
        QFETCH(QString, written);
        xlog::setLevel(threshold);
        QCOMPARE(xlog::level(), threshold);
        QVERIFY(open());
        // Indexed by the level itself, so the letters must stay in the order of the level values,
        // starting with verbose at 0.
        const char *letters[] = { "V", "D", "I", "W", "E", "F" };
        for (int level = xlog::LevelVerbose; level <= xlog::LevelFatal; ++level) {
            QCOMPARE(xlog::isEnabledFor(level), level >= threshold);
            xlog::write(record(level), letters[level]);
        }
        xlog::appenderClose();
        QString seen;
        // The text of each record is a single letter at the end of its line. Joined together, they
        // show which levels were written and in what order: a threshold of warn gives "WEF".
        for (const QString &line : QString::fromUtf8(readLog()).split('\n', Qt::SkipEmptyParts))
            seen += line.right(1);
        QCOMPARE(seen, written);
    }

    void fourThreadsArriveWhole()
    {
        QVERIFY(open());
        constexpr int kPerThread = 1500;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kPerThread; ++i) {
                    // The text carries the thread, the record number and i % 300 copies of the
                    // thread's letter. Record 302 of thread 2 ends in "cc", so a mixed or
                    // shortened line shows up.
                    const std::string text = "[CLIENT] thread " + std::to_string(t) + " record "
                        + std::to_string(i) + " " + std::string(i % 300, char('a' + t));
                    xlog::write(record(xlog::LevelInfo, i), text.c_str());
                }
            });
        }
        for (std::thread &th : threads)
            th.join();
        xlog::appenderClose();
        const QStringList lines = QString::fromUtf8(readLog()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4 * kPerThread);
        const QRegularExpression re(
            R"(^\[[^\]]+\]\[INFO\]\[\d+, \d+\]\[[^\]]+\]\[CLIENT\] thread (\d) record (\d+) ([a-d]*)$)");
        // The number expected next from each thread. Lines of different threads may interleave
        // freely.
        int next[4] = { 0, 0, 0, 0 };
        for (const QString &line : lines) {
            const QRegularExpressionMatch m = re.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line.left(200)));
            const int t = m.captured(1).toInt();
            const int i = m.captured(2).toInt();
            // Each thread's records arrive in order, none lost, none torn.
            QCOMPARE(i, next[t]++);
            QCOMPARE(m.captured(3), QString(i % 300, QChar('a' + t)));
        }
    }

    void printfStyleAndLineBreaks()
    {
        QVERIFY(open());
        // xlog::vprintf() takes a va_list, so this small variadic wrapper makes one from ordinary
        // arguments.
        auto vwrite = [](const char *format, ...) {
            va_list args;
            va_start(args, format);
            xlog::vprintf(record(xlog::LevelInfo), format, args);
            va_end(args);
        };
        vwrite("[CLIENT] a\nb %d", 5);
        vwrite("[CLIENT] ends with break\n");
        // Long enough to show up a fixed buffer that would cut the text; the bar after it proves
        // that the end arrived as well.
        const std::string big(5000, 'x');
        vwrite("[CLIENT] big %s|", big.c_str());
        xlog::write(record(xlog::LevelInfo), "");
        xlog::appenderClose();
        const QByteArray log = readLog();
        // The bracket after the break is the start of the next header. A break inside a text is
        // kept, and one at its end is not doubled.
        QVERIFY(log.contains("[CLIENT] a\nb 5\n["));
        QVERIFY(log.contains("[CLIENT] ends with break\n["));
        QVERIFY(!log.contains("break\n\n"));
        QVERIFY(log.contains("[CLIENT] big " + QByteArray(5000, 'x') + "|\n"));
        // The empty text still produces a record, which is then just the header, ending in the
        // line number.
        QVERIFY(log.endsWith(", 7]\n"));
    }

    void closeFlushesEverything()
    {
        QVERIFY(open());
        // The close follows at once, so many records may still be waiting for the writer thread,
        // and it has to write them all before it returns.
        for (int i = 0; i < 5000; ++i)
            xlog::write(record(xlog::LevelError, i), "[Download] queued");
        xlog::appenderClose();
        QCOMPARE(readLog().count("[Download] queued\n"), 5000);
    }

    void droppedBeforeOpenAndAfterClose()
    {
        // Without an open log a record is dropped, not kept for later: the file must hold only the
        // one written in between.
        xlog::write(record(xlog::LevelFatal), "[CLIENT] before");
        QVERIFY(!xlog::isOpen());
        QVERIFY(open());
        QVERIFY(xlog::isOpen());
        xlog::write(record(xlog::LevelFatal), "[CLIENT] while open");
        xlog::appenderClose();
        QVERIFY(!xlog::isOpen());
        xlog::write(record(xlog::LevelFatal), "[CLIENT] after");
        xlog::appenderClose();
        const QByteArray log = readLog();
        QCOMPARE(log.count('\n'), 1);
        QVERIFY(log.contains("[CLIENT] while open"));
    }

    void secondOpenKeepsTheFirst()
    {
        QVERIFY(open());
        const QString first = m_dir;
        m_dir = m_tmp.filePath("elsewhere");
        // The second open is refused while the first log is in use. It must neither redirect the
        // records nor create the new folder.
        QVERIFY(!open());
        xlog::write(record(xlog::LevelInfo), "[CLIENT] kept");
        xlog::appenderClose();
        QVERIFY(!QFileInfo::exists(m_dir));
        m_dir = first;
        QVERIFY(readLog().contains("[CLIENT] kept"));
        // Reopening the same prefix appends to the day's file.
        QVERIFY(open());
        xlog::write(record(xlog::LevelInfo), "[CLIENT] again");
        xlog::appenderClose();
        QCOMPARE(readLog().count('\n'), 2);
    }

    void consoleCopy()
    {
        QTemporaryDir tmp;
        const QString capture = tmp.filePath("stderr.txt");
        // Empties the stream's buffer first, so that earlier output does not end up in the capture
        // file.
        fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        QFile out(capture);
        QVERIFY(out.open(QIODevice::WriteOnly));
        dup2(out.handle(), STDERR_FILENO);
        xlog::setConsoleLogOpen(true);
        // The result is only stored here. A QVERIFY failing at this point would return with stderr
        // still sent to the file.
        const bool opened = open();
        xlog::write(record(xlog::LevelInfo), "[CLIENT] to console");
        // Closing comes before stderr is put back, so the copy of the record is sure to have gone
        // to the capture file.
        xlog::appenderClose();
        fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        out.close();
        QVERIFY(opened);
        QFile in(capture);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY(in.readAll().contains("[CLIENT] to console\n"));
        QVERIFY(readLog().contains("[CLIENT] to console\n"));
    }

    void functionNames_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("name");
        QTest::newRow("msvc") << "void __thiscall CLogWarpper::startLog(void)"
                              << "CLogWarpper::startLog";
        QTest::newRow("gcc") << "bool CConfigManager::Save(const QString&) const"
                             << "CConfigManager::Save";
        QTest::newRow("pointer result") << "const char* Foo::name()"
                                        << "Foo::name";
        // The bracketed part that GCC adds after the parameters has spaces and commas of its own
        // and must not disturb the search for the name.
        QTest::newRow("template") << "void Box<T>::put(T) [with T = std::map<int, int>]"
                                  << "Box<T>::put";
        // The name itself contains a space here, so cutting at the last space before the
        // parameters would return only part of it.
        QTest::newRow("template arg with space") << "int Map<std::pair<int, int> >::size()"
                                                 << "Map<std::pair<int, int> >::size";
        // The first pair of parentheses belongs to the name and only the second one holds the
        // parameters.
        QTest::newRow("call operator") << "void Fn::operator()(int)"
                                       << "Fn::operator()";
        QTest::newRow("free function") << "int main(int, char**)"
                                       << "main";
        // With no parentheses and no return type to remove, the text comes back unchanged.
        QTest::newRow("no parameters shown") << "startLog"
                                             << "startLog";
    }

    void functionNames()
    {
        QFETCH(QString, signature);
        QFETCH(QString, name);
        QCOMPARE(QString::fromStdString(xlog::functionName(signature.toUtf8().constData())), name);
    }
};

QTEST_GUILESS_MAIN(TestXLog)
#include "tst_xlog.moc"
