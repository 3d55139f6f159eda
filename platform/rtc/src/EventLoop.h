#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace rtcsim {

// One worker thread that runs tasks in order of their due time. post() and
// postAfter() may be called from any thread; runNow() waits until its task
// has run (never call it on the loop's own thread). stop() drops what is
// still queued, waits for the running task and ends the thread.
class EventLoop
{
public:
    using Clock = std::chrono::steady_clock;
    using Task = std::function<void()>;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop &) = delete;
    EventLoop &operator=(const EventLoop &) = delete;

    void post(Task task) { postAfter(0, std::move(task)); }
    void postAfter(int ms, Task task);
    void runNow(Task task);
    void stop();
    // Returns once no task is running (at once on the loop's own thread).
    void waitIdle();
    bool onLoopThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void run();

    std::mutex m_mutex;
    std::mutex m_taskMutex; // held while a task runs
    std::condition_variable m_wake;
    std::multimap<Clock::time_point, Task> m_tasks;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace rtcsim
