#pragma once

#include <QByteArray>

// A blocking HTTP/1.1 client on a plain loopback socket, for the school
// server's control routes. It uses no Qt networking and no event loop, so a
// suite run under the thread sanitizer sees only instrumented code here, and
// a control call works from any thread.
namespace PlainHttp {
struct Reply
{
    int status = 0; // 0: no complete reply (see `error`)
    QByteArray body; // the decoded body; never null when a reply came
    QByteArray error; // why there is no reply
};

// One request to `host`:`port` on a new connection ("Connection: close").
// `host` is an IPv4 address of the loopback net 127.0.0.0/8; any other is
// refused, as tests send nothing off the machine. `timeoutMs` bounds the
// whole exchange.
Reply request(const QByteArray &host, int port, const QByteArray &method, const QByteArray &target,
              const QByteArray &body = QByteArray(),
              const QByteArray &contentType = QByteArrayLiteral("application/json"), int timeoutMs = 15000);
} // namespace PlainHttp
