// The RTC layer's event loop: a caller waiting in runNow() must come back when
// the loop stops with its task still queued.
#include "EventLoop.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class tst_rtceventloop : public QObject
{
    Q_OBJECT

private slots:
    void runNowReturnsWhenItsTaskIsDropped();
};

void tst_rtceventloop::runNowReturnsWhenItsTaskIsDropped()
{
    auto loop = std::make_unique<rtcsim::EventLoop>();
    std::mutex gateLock;
    std::condition_variable gateOpened;
    bool open = false;
    std::atomic<bool> busy { false };
    // The loop sits in a task until the gate opens.
    loop->post([&] {
        busy = true;
        std::unique_lock<std::mutex> lock(gateLock);
        gateOpened.wait(lock, [&] { return open; });
    });
    QTRY_VERIFY(busy);

    std::atomic<bool> waiterBack { false };
    std::atomic<bool> ran { false };
    std::thread waiter([&] {
        loop->runNow([&] { ran = true; });
        waiterBack = true;
    });
    // The waiter queues its task behind the running one, then the stop comes;
    // the pauses only order the threads, no outcome depends on their length.
    QTest::qWait(100);
    std::thread stopper([&] { loop->stop(); });
    QTest::qWait(100);
    {
        std::lock_guard<std::mutex> lock(gateLock);
        open = true;
    }
    gateOpened.notify_all();
    stopper.join();

    QTest::qWaitFor([&] { return waiterBack.load(); }, 5000);
    if (!waiterBack) {
        waiter.detach(); // stuck for good: the suite ends here
        QFAIL("runNow still waits for a task the stopped loop dropped");
    }
    waiter.join();
    Q_UNUSED(ran); // run or dropped, as the threads met; never a wait for good
}

QTEST_GUILESS_MAIN(tst_rtceventloop)
#include "tst_rtceventloop.moc"
