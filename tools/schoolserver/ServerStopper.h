#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// Ends the listening servers on SIGTERM or SIGINT, and, when asked, when
// standard input closes: a test hands the server a pipe and keeps its write
// end, so the server ends with the test even when the test is killed.
//
// All stops come from the stopper's own thread, each server's once and only
// while it runs, so a stop that arrives before a server listens is not lost.
// blockSignals() must run before any other thread starts, so that the
// signals reach the stopper's descriptor and no other thread.
class ServerStopper
{
public:
    static bool blockSignals();

    ServerStopper() = default;
    ~ServerStopper();
    ServerStopper(const ServerStopper &) = delete;
    ServerStopper &operator=(const ServerStopper &) = delete;

    // Starts the stopper's thread; false if its descriptors cannot be made.
    bool start(const std::vector<httplib::Server *> &servers, bool watchStdin);
    // Stops every server that has not ended (the caller's own stop).
    void requestStop();
    // After every server's listen has returned: ends the thread.
    void finish();

private:
    void run();
    bool waitForStopCause();
    void stopServers();

    std::vector<httplib::Server *> m_servers;
    bool m_watchStdin = false;
    int m_signalFd = -1;
    int m_eventFd = -1; // requestStop() and finish() write it
    std::atomic<bool> m_finished { false };
    std::thread m_thread;
};
