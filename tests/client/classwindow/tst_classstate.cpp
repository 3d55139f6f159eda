// The class state clock: the state at the boundaries, the live run, restarts,
// and a stop that does not wait out the pause.
#include "ClassWindow/CClassStateThread.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

// The states a clock signalled, received queued on this thread as the class
// window receives them.
class StateLog : public QObject
{
public:
    // Must exist before startDetect(), or the first state is missed. Passing this as the context
    // with a queued connection runs the lambda on the test's thread, so the list needs no lock,
    // but states arrive only while the event loop runs, as in QTRY_COMPARE or qWait.
    explicit StateLog(CClassStateThread *clock)
    {
        connect(
            clock, &CClassStateThread::ClassStateChanged, this, [this](ClassState s) { states << int(s); },
            Qt::QueuedConnection);
    }
    int size() const { return states.size(); }
    bool isEmpty() const { return states.isEmpty(); }
    QList<int> states;
};

namespace {
QList<int> states(const StateLog &log)
{
    return log.states;
}
} // namespace

class TestClassState : public QObject
{
    Q_OBJECT
private slots:
    // Both ends belong to the lesson: 1 before the start, 2 from start to end inclusive, 3 from
    // one millisecond after the end. The lesson lasts 1500000 ms, which is 25 minutes.
    void boundaries_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<int>("state");
        const qint64 start = 1767255000000LL;
        const qint64 end = start + 1500000;
        QTest::newRow("start - 1") << start - 1 << 1;
        QTest::newRow("start") << start << 2;
        QTest::newRow("end") << end << 2;
        QTest::newRow("end + 1") << end + 1 << 3;
    }

    void boundaries()
    {
        QFETCH(qint64, now);
        QFETCH(int, state);
        CClassStateThread clock;
        // The time is frozen, so the clock has one state to report and the count must stay at 1.
        // It is set before the start because the loop reads it from its own thread.
        clock.setTimeSource([now] { return now; });
        StateLog spy(&clock);
        QCOMPARE(clock.startDetect(1767255000000LL, 1767255000000LL + 1500000), 0);
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(states(spy), QList<int> { state });
        QVERIFY(clock.stopDetect());
    }

    void emptyLessonEmitsNothing_data()
    {
        QTest::addColumn<qint64>("end");
        QTest::newRow("start = end") << qint64(1000);
        QTest::newRow("start > end") << qint64(999);
    }

    // The time equals the start, which in a lesson with any length would give state 2.
    void emptyLessonEmitsNothing()
    {
        QFETCH(qint64, end);
        CClassStateThread clock;
        clock.setTimeSource([] { return qint64(1000); });
        StateLog spy(&clock);
        clock.startDetect(1000, end);
        // Nobody calls stopDetect() here: the thread must end by itself when the end is not after
        // the start.
        QVERIFY(clock.wait(2000));
        // A signal would still be queued at this point; the event loop has to run before an empty
        // log means anything.
        QTest::qWait(50);
        QVERIFY(spy.isEmpty());
    }

    // Runs on real time, with the start 1.2 s and the end 2.2 s ahead, so the clock passes through
    // all three states. The extra wait afterwards shows that state 3 is not repeated.
    void liveRun()
    {
        CClassStateThread clock;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        StateLog spy(&clock);
        clock.setTimeSource([] { return QDateTime::currentMSecsSinceEpoch(); });
        clock.startDetect(now + 1200, now + 2200);
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 3, 6000);
        QCOMPARE(states(spy), (QList<int> { 1, 2, 3 }));
        QTest::qWait(1200);
        QCOMPARE(spy.size(), 3);
        QVERIFY(clock.stopDetect());
    }

    void restartEmitsAgain()
    {
        CClassStateThread clock;
        // Incremented on the clock's thread and read on the test's, hence atomic. The lambda holds
        // a reference to it, so the loop must be stopped before this test returns.
        std::atomic<int> reads { 0 };
        clock.setTimeSource([&reads] {
            ++reads;
            return qint64(5000);
        });
        StateLog spy(&clock);
        clock.startDetect(1000, 9000);
        QTRY_COMPARE(spy.size(), 1);
        // A second start ends the first loop: one loop runs, which emits its
        // first state again and then only changes.
        clock.startDetect(1000, 9000);
        QTRY_COMPARE(spy.size(), 2);
        const int before = reads.load();
        // At most 3 reads in 2.3 s fits one loop pausing about a second between reads; a second
        // loop would roughly double that.
        QTest::qWait(2300);
        QCOMPARE(spy.size(), 2);
        QVERIFY2(reads.load() - before <= 3, "more than one loop reads the clock");
        QCOMPARE(states(spy), (QList<int> { 2, 2 }));

        // The limit of 800 ms is below such a pause, so a stop that waited for the loop to wake
        // would usually exceed it. The thread must also have finished by the time stopDetect()
        // returns.
        QElapsedTimer stop;
        stop.start();
        QVERIFY(clock.stopDetect());
        // The pause is cut short, not slept out.
        QVERIFY2(stop.elapsed() < 800, qPrintable(QString::number(stop.elapsed())));
        QVERIFY(!clock.isRunning());
    }

    // The result tells whether there was a running clock to stop, so one that was never started
    // gives false.
    void idleStop()
    {
        CClassStateThread clock;
        QVERIFY(!clock.stopDetect());
    }
};

// Needs no display: the queued signals only require a core application's event loop.
QTEST_GUILESS_MAIN(TestClassState)
#include "tst_classstate.moc"
