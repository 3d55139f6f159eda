/*
 * Sends one HTTP request over a non-blocking IPv4 socket and reads the reply until the peer closes
 * the connection. request() checks the address, connects, sends, gathers the raw bytes and hands
 * them to parse(), which parts header from body and leaves a chunked body to decodeChunked(). The
 * clock started before the connect goes to each waitFor() call, so all waits share one time
 * budget. A failed step gives a Reply with status 0 and a text in `error`.
 */
#include "PlainHttpClient.h"

#include <QElapsedTimer>
#include <QList>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Owns one descriptor, so that each early return in request() closes it. Copying is deleted
// because two owners would close the same number twice.
class Socket
{
public:
    // Non-blocking, so that connect, send and recv return at once and the waiting happens in
    // waitFor() under the deadline. A failed socket() leaves -1, which the caller must test
    // through fd().
    Socket()
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    {
    }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The error number is an argument because a failed connect may report it through SO_ERROR instead
// of errno.
QByteArray systemError(const char *call, int error)
{
    return QByteArray(call) + ": " + QByteArray(std::strerror(error));
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, const QElapsedTimer &clock, int timeoutMs)
{
    for (;;) {
        // Worked out again in each round, so that a poll cut short by a signal waits only for the
        // rest: with a limit of 15000 and 14000 ms gone, poll gets 1000.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd p { fd, events, 0 };
        const int n = ::poll(&p, 1, static_cast<int>(left));
        // Errors and hang-ups also count as ready; the socket call that follows finds out which it
        // was.
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

// Decodes a chunked body; false when it is not complete or malformed.
bool decodeChunked(const QByteArray &raw, QByteArray &out)
{
    int pos = 0;
    for (;;) {
        // For "4\r\nWiki\r\n0\r\n\r\n" the first size line ends at 1, the data starts at 3, and
        // the next size line is looked for from 3 + 4 + 2 = 9.
        const int lineEnd = raw.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return false;
        QByteArray sizeText = raw.mid(pos, lineEnd - pos);
        // A chunk extension may follow the size: "1a;name=x" counts as hexadecimal 1a, which is 26
        // bytes.
        const int ext = sizeText.indexOf(';');
        if (ext >= 0)
            sizeText.truncate(ext);
        bool ok = false;
        const int size = sizeText.trimmed().toInt(&ok, 16);
        if (!ok || size < 0)
            return false;
        pos = lineEnd + 2;
        if (size == 0)
            return true; // trailers, if any, are of no interest
        // The 2 is the line end after the data; a reply cut off before it counts as incomplete.
        if (raw.size() < pos + size + 2)
            return false;
        out.append(raw.constData() + pos, size);
        pos += size + 2;
    }
}

// Parses a whole reply read up to the end of the connection.
PlainHttp::Reply parse(const QByteArray &raw)
{
    PlainHttp::Reply reply;
    const int headerEnd = raw.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        reply.error = "incomplete reply header";
        return reply;
    }
    // Splitting at the line feed leaves a carriage return on the lines, which the trimmed() calls
    // below take off.
    const QList<QByteArray> lines = raw.left(headerEnd).split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    bool ok = false;
    // "HTTP/1.1 200 OK" gives 200. With any other start `ok` stays false, so the check below
    // refuses the line.
    const int status
        = statusLine.size() >= 2 && statusLine[0].startsWith("HTTP/1.") ? statusLine[1].toInt(&ok) : 0;
    if (!ok || status < 100) {
        reply.error = "bad status line: " + lines.first().trimmed();
        return reply;
    }
    // -1 stands for no length header, since 0 is a valid length.
    qint64 contentLength = -1;
    bool chunked = false;
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "content-length")
            contentLength = value.toLongLong();
        else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
            chunked = true;
    }
    const QByteArray rest = raw.mid(headerEnd + 4);
    QByteArray body(""); // not null: a reply with an empty body still came
    // Chunked coding wins over a Content-Length, as HTTP/1.1 demands. With neither, the body is
    // all that came before the close.
    if (chunked) {
        if (!decodeChunked(rest, body)) {
            reply.error = "incomplete chunked body";
            return reply;
        }
    } else if (contentLength >= 0) {
        if (rest.size() < contentLength) {
            reply.error = "incomplete body";
            return reply;
        }
        body.append(rest.left(static_cast<int>(contentLength)));
    } else {
        body.append(rest);
    }
    // Set only here, so a reply with a good status line but a cut body still has status 0.
    reply.status = status;
    reply.body = body;
    return reply;
}
} // namespace

PlainHttp::Reply PlainHttp::request(const QByteArray &host, int port, const QByteArray &method,
                                    const QByteArray &target, const QByteArray &body,
                                    const QByteArray &contentType, int timeoutMs)
{
    Reply reply;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.constData(), &address.sin_addr) != 1
        || (ntohl(address.sin_addr.s_addr) >> 24) != 127) {
        reply.error = "not a loopback address: " + host;
        return reply;
    }
    QElapsedTimer clock;
    clock.start();
    Socket socket;
    if (socket.fd() < 0) {
        reply.error = systemError("socket", errno);
        return reply;
    }
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS || !waitFor(socket.fd(), POLLOUT, clock, timeoutMs)) {
            reply.error = systemError("connect", errno);
            return reply;
        }
        // Being writable only means that the attempt has ended; SO_ERROR tells whether it
        // succeeded.
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &soError, &len);
        if (soError != 0) {
            reply.error = systemError("connect", soError);
            return reply;
        }
    }

    // "Connection: close" asks the server to end the connection, which the read loop below needs
    // to find the end of the reply.
    QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + ':' + QByteArray::number(port)
        + "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (!body.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    out += "\r\n" + body;
    int sent = 0;
    // send() may take only part of the data, so each round goes on from `sent`. EINTR and EAGAIN
    // are no failures: they lead to the wait and another try. MSG_NOSIGNAL turns a closed peer
    // into an error return, where SIGPIPE would end the test process.
    while (sent < out.size()) {
        const ssize_t n = ::send(socket.fd(), out.constData() + sent, static_cast<size_t>(out.size() - sent),
                                 MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<int>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            reply.error = systemError("send", errno);
            return reply;
        } else if (!waitFor(socket.fd(), POLLOUT, clock, timeoutMs)) {
            reply.error = "time-out while sending";
            return reply;
        }
    }

    // The server closes the connection after its reply.
    QByteArray raw;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        if (n > 0) {
            raw.append(buffer, static_cast<int>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR && errno != EAGAIN) {
            reply.error = systemError("recv", errno);
            return reply;
        } else if (!waitFor(socket.fd(), POLLIN, clock, timeoutMs)) {
            reply.error = "time-out while reading";
            return reply;
        }
    }
    return parse(raw);
}
