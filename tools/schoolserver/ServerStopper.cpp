#include "ServerStopper.h"

#include <httplib.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {
sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}
} // namespace

bool ServerStopper::blockSignals()
{
    const sigset_t set = stopSignals();
    return pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

ServerStopper::~ServerStopper()
{
    finish();
    if (m_signalFd >= 0)
        ::close(m_signalFd);
    if (m_eventFd >= 0)
        ::close(m_eventFd);
}

bool ServerStopper::start(const std::vector<httplib::Server *> &servers, bool watchStdin)
{
    m_servers = servers;
    m_watchStdin = watchStdin;
    const sigset_t set = stopSignals();
    m_signalFd = ::signalfd(-1, &set, SFD_CLOEXEC);
    m_eventFd = ::eventfd(0, EFD_CLOEXEC);
    if (m_signalFd < 0 || m_eventFd < 0)
        return false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void ServerStopper::requestStop()
{
    if (m_eventFd < 0)
        return;
    const uint64_t one = 1;
    while (::write(m_eventFd, &one, sizeof one) < 0 && errno == EINTR) { }
}

void ServerStopper::finish()
{
    if (!m_thread.joinable())
        return;
    m_finished = true;
    requestStop();
    m_thread.join();
}

void ServerStopper::run()
{
    if (waitForStopCause())
        stopServers();
}

// True for a signal, the end of standard input or a requested stop; false
// when finish() came first.
bool ServerStopper::waitForStopCause()
{
    bool stdinOpen = m_watchStdin;
    for (;;) {
        pollfd fds[3] = { { m_signalFd, POLLIN, 0 }, { m_eventFd, POLLIN, 0 }, { STDIN_FILENO, POLLIN, 0 } };
        const int n = ::poll(fds, stdinOpen ? 3 : 2, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return true; // cannot wait any longer: stop rather than linger
        }
        if (fds[0].revents || fds[1].revents)
            return !m_finished;
        if (stdinOpen && fds[2].revents) {
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
                return true; // whoever held the write end is gone
        }
    }
}

void ServerStopper::stopServers()
{
    // A server that has not reached its listen loop yet cannot be stopped;
    // look again until each has been stopped or main has seen them all end.
    std::vector<bool> stopped(m_servers.size(), false);
    for (;;) {
        bool all = true;
        for (size_t i = 0; i < m_servers.size(); ++i) {
            if (!stopped[i] && m_servers[i]->is_running()) {
                m_servers[i]->stop();
                stopped[i] = true;
            }
            all = all && stopped[i];
        }
        if (all || m_finished)
            return;
        pollfd fd { m_eventFd, POLLIN, 0 };
        ::poll(&fd, 1, 20);
        uint64_t count = 0;
        if (fd.revents && ::read(m_eventFd, &count, sizeof count) < 0) {
            // nothing to do: the flag is what counts
        }
    }
}
