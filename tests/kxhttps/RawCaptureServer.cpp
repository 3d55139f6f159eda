/*
 * Listens on a free loopback port and handles one connection at a time on a background thread.
 * start() finishes the socket setup before it launches run(), which accepts a connection, passes
 * it to serve() and then closes it. serve() stores the request under the mutex that lastRequest()
 * also takes, and does so before it answers, so a client that has its reply finds its request
 * already there.
 */
#include "RawCaptureServer.h"

#include <QList>

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

RawCaptureServer::~RawCaptureServer()
{
    // The flag comes first and the close last: the thread must have left its loop before the
    // descriptor it polls goes away.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

bool RawCaptureServer::start()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0)
        return false;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0
        || ::listen(m_listen, 8) != 0)
        return false;
    socklen_t len = sizeof(addr);
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { run(); });
    return true;
}

QByteArray RawCaptureServer::lastRequest() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_last;
}

void RawCaptureServer::run()
{
    while (!m_stop) {
        pollfd p { m_listen, POLLIN, 0 };
        // The 100 ms timeout bounds how long an idle loop takes to notice m_stop.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        serve(fd);
        ::close(fd);
    }
}

void RawCaptureServer::serve(int fd)
{
    QByteArray data;
    char buf[65536];
    int headEnd = -1;
    qint64 length = 0;
    bool continued = false;
    for (;;) {
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, 5000) <= 0)
            return;
        const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n <= 0)
            return;
        data.append(buf, static_cast<int>(n));
        if (headEnd < 0) {
            headEnd = data.indexOf("\r\n\r\n");
            if (headEnd < 0)
                continue;
            for (const QByteArray &line : data.left(headEnd).split('\n')) {
                const QByteArray l = line.trimmed().toLower();
                if (l.startsWith("content-length:"))
                    length = l.mid(15).trimmed().toLongLong();
                // A client that sent this header may hold its body back until it sees the interim
                // answer.
                if (l.startsWith("expect:") && l.contains("100-continue") && !continued) {
                    const char cont[] = "HTTP/1.1 100 Continue\r\n\r\n";
                    ::send(fd, cont, sizeof(cont) - 1, MSG_NOSIGNAL);
                    continued = true;
                }
            }
        }
        // The 4 covers the blank line that ends the head: with headEnd 120 and length 50 the
        // request is complete at 174 bytes.
        if (data.size() >= headEnd + 4 + length)
            break;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_last = data;
    }
    if (const int delay = m_delayMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    const QByteArray body = "{\"code\":0,\"result\":{}}";
    const QByteArray reply
        = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    ::send(fd, reply.constData(), static_cast<size_t>(reply.size()), MSG_NOSIGNAL);
}
