#include "EventLoop.h"

#include <future>

namespace rtcsim {

EventLoop::EventLoop()
    : m_thread([this] { run(); })
{
}

EventLoop::~EventLoop()
{
    stop();
}

void EventLoop::postAfter(int ms, Task task)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping)
        return;
    m_tasks.emplace(Clock::now() + std::chrono::milliseconds(ms), std::move(task));
    m_wake.notify_one();
}

void EventLoop::runNow(Task task)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        // Due before every timed task, after the immediate ones already queued.
        // The queued task holds the only reference to the promise, so a task
        // dropped by stop() breaks it and the wait below ends.
        m_tasks.emplace(Clock::time_point::min(), [task = std::move(task), done = std::move(done)] {
            task();
            done->set_value();
        });
        m_wake.notify_one();
    }
    finished.wait();
}

void EventLoop::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_wake.notify_one();
    }
    if (!m_thread.joinable())
        return;
    if (onLoopThread())
        m_thread.detach(); // the last owner let go inside a task; the loop ends after it
    else
        m_thread.join();
}

void EventLoop::waitIdle()
{
    if (onLoopThread())
        return;
    std::lock_guard<std::mutex> running(m_taskMutex);
}

void EventLoop::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_stopping)
            break;
        if (m_tasks.empty()) {
            m_wake.wait(lock);
            continue;
        }
        auto first = m_tasks.begin();
        if (first->first > Clock::now()) {
            m_wake.wait_until(lock, first->first);
            continue;
        }
        Task task = std::move(first->second);
        m_tasks.erase(first);
        lock.unlock();
        {
            std::lock_guard<std::mutex> running(m_taskMutex);
            task();
        }
        lock.lock();
    }
    // Tasks still queued are dropped; a runNow caller waiting on one is
    // released by its promise going away.
    m_tasks.clear();
}

} // namespace rtcsim
