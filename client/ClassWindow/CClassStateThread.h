#pragma once

#include <QMetaType>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

// Where the lesson stands by the server's clock. The class window keeps 0 for
// "no state yet"; the clock never signals it.
enum ClassState {
    ClassState_None = 0,
    ClassState_Before = 1,
    ClassState_InClass = 2, // from the start to the end, both included
    ClassState_After = 3,
};
Q_DECLARE_METATYPE(ClassState)

// Tells the class window, once per second, whether the lesson is before,
// within or after its scheduled time; only changes are signalled, the first
// pass always.
//
// Threads: startDetect and stopDetect are called on the GUI thread; run and
// the signal are on the clock's own thread (receivers get it queued). The
// pause between passes is a wait that stopDetect cuts short, so a stop
// returns within one server-time read. The times are written only while the
// thread is not running.
class CClassStateThread : public QThread
{
    Q_OBJECT
public:
    // Server time in milliseconds; called on the clock's thread.
    using TimeSource = std::function<qint64()>;

    CClassStateThread();
    ~CClassStateThread() override;

    // Null restores the application's data center clock. Not while running.
    void setTimeSource(TimeSource source);

    int startDetect(qint64 startMs, qint64 endMs);
    // False at once when the clock is not running, else the result of the wait.
    bool stopDetect();

signals:
    void ClassStateChanged(ClassState state);

protected:
    void run() override;

private:
    qint64 serverTime() const;
    void joinEnded();

    qint64 m_start = 0;
    qint64 m_end = 0;
    std::atomic<bool> m_stop { false };
    // Raised as the last act of run and read after each wait(), so that the
    // end of a loop is ordered before what the GUI thread does next.
    std::atomic<int> m_runsEnded { 0 };
    QMutex m_waitMutex;
    QWaitCondition m_wake;
    TimeSource m_timeSource;
};
