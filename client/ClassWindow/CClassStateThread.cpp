/*
 * Runs a loop on its own thread that compares the server time with the lesson's start and end and
 * emits a signal when the result changes. startDetect ends and joins an earlier loop before it
 * writes new times, and stopDetect wakes the pause between two passes and waits for the thread.
 * The mutex covers only that pause; the times need no lock because they change only between runs.
 */
#include "ClassWindow/CClassStateThread.h"

#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"

namespace {
constexpr unsigned long kPassMs = 1000;
}

CClassStateThread::CClassStateThread()
{
    qRegisterMetaType<ClassState>("ClassState");
}

CClassStateThread::~CClassStateThread()
{
    // stopDetect returns early when the thread is not running, so wait() follows in any case: the
    // members the loop uses must outlive it.
    stopDetect();
    wait();
    joinEnded();
}

void CClassStateThread::joinEnded()
{
    // The value is dropped on purpose; the acquiring load pairs with the releasing increment in
    // EndMark.
    m_runsEnded.load(std::memory_order_acquire);
}

void CClassStateThread::setTimeSource(TimeSource source)
{
    m_timeSource = std::move(source);
}

int CClassStateThread::startDetect(qint64 startMs, qint64 endMs)
{
    stopDetect();
    // A loop that ended by itself is joined as well before its times change.
    wait();
    joinEnded();
    m_start = startMs;
    m_end = endMs;
    // Cleared only after the join. Any earlier, the old loop could miss its stop request and keep
    // startDetect waiting.
    m_stop = false;
    start(QThread::InheritPriority);
    return 0;
}

bool CClassStateThread::stopDetect()
{
    if (!isRunning())
        return false;
    {
        QMutexLocker lock(&m_waitMutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    const bool ended = wait();
    joinEnded();
    return ended;
}

qint64 CClassStateThread::serverTime() const
{
    if (m_timeSource)
        return m_timeSource();
    CorvaleAppBase *app = CorvaleAppBase::instance();
    const QSharedPointer<ZorvanDataCenter> center
        = app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
    // With no data center the time is 0, which reads as before any lesson with a positive start.
    return center ? center->GetServerTime() : 0;
}

void CClassStateThread::run()
{
    // The destructor counts the end on every way out of run, the early return below included.
    struct EndMark
    {
        std::atomic<int> &ends;
        ~EndMark() { ends.fetch_add(1, std::memory_order_release); }
    } mark { m_runsEnded };
    // An empty or reversed time span ends the thread without a signal.
    if (m_start >= m_end)
        return;
    ClassState previous = ClassState_None;
    for (;;) {
        const qint64 now = serverTime();
        ClassState state = ClassState_InClass;
        // With a start of 1000 and an end of 2000, 999 is before, 1000 and 2000 are in class and
        // 2001 is after.
        if (now < m_start)
            state = ClassState_Before;
        else if (now > m_end)
            state = ClassState_After;
        if (state != previous) {
            previous = state;
            emit ClassStateChanged(state);
        }
        {
            // The flag is set under the same lock as the wake-up, so a stop
            // between the test and the wait is not missed.
            QMutexLocker lock(&m_waitMutex);
            // wait() frees the mutex while it sleeps. Waking early does no harm: the loop just
            // makes another pass, which signals only a change.
            if (!m_stop)
                m_wake.wait(&m_waitMutex, kPassMs);
        }
        if (m_stop)
            break;
    }
}
