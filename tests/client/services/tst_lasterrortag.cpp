// The last-error tag: takes, overwrites, the builders, and a writer thread
// whose tags are taken whole on this one.
#include "services/LastErrorTag.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <thread>

// Checks a shared slot that holds one error text: set stores a text, and take hands it over and
// leaves "0" behind. The single-threaded tests cover that hand-over and the static builders, which
// only format a step and a code. The last test lets a second thread set while this one takes, and
// accepts nothing but whole texts. Since the slot outlives each test, it has to be emptied between
// them.
class TestLastErrorTag : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and data row, so a tag left by the previous one
    // cannot leak in.
    void init() { LastErrorTag::instance().take(); }

    void takes()
    {
        LastErrorTag &tag = LastErrorTag::instance();
        QCOMPARE(tag.take(), QString("0"));
        tag.set(LastErrorTag::step2(28));
        QCOMPARE(tag.take(), QString("2_28"));
        QCOMPARE(tag.take(), QString("0"));
        // This tag is never taken: the next set replaces it, as the slot keeps no queue.
        tag.set(LastErrorTag::step2(7));
        tag.set(LastErrorTag::step3(-5001));
        QCOMPARE(tag.take(), QString("3_-5001"));
    }

    void builders_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        QTest::newRow("step 2") << LastErrorTag::step2(28) << "2_28";
        QTest::newRow("step 2 zero") << LastErrorTag::step2(0) << "2_0";
        QTest::newRow("step 2 negative") << LastErrorTag::step2(-3) << "2_-3";
        QTest::newRow("step 3 negative") << LastErrorTag::step3(-5001) << "3_-5001";
    }

    void builders()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
        QCOMPARE(LastErrorTag::instance().take(), QString("0")); // builders store nothing
    }

    void writerThread()
    {
        std::atomic<bool> stop(false);
        std::thread writer([&stop] {
            // Odd i stores "2_1111111" and even i "2_-2222222". Their lengths and digits differ,
            // so a mixture of both matches neither.
            for (int i = 1; !stop.load(); ++i)
                LastErrorTag::instance().set(LastErrorTag::step2(i % 2 ? 1111111 : -2222222));
        });
        // Stops the writer however this test ends.
        struct Join
        {
            std::atomic<bool> &stop;
            std::thread &thread;
            ~Join()
            {
                // QVERIFY2 returns early on failure, and destroying a thread that is still
                // joinable would terminate the process.
                stop = true;
                thread.join();
            }
        } join { stop, writer };
        int taken = 0;
        QElapsedTimer timer;
        timer.start();
        while (taken < 1000 && timer.elapsed() < 10000) {
            const QString tag = LastErrorTag::instance().take();
            QVERIFY2(tag == "0" || tag == "2_1111111" || tag == "2_-2222222", qPrintable(tag));
            taken += tag != "0";
        }
        QCOMPARE(taken, 1000);
    }
};

QTEST_APPLESS_MAIN(TestLastErrorTag)
#include "tst_lasterrortag.moc"
