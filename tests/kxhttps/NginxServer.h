#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Debian's nginx serving one folder on a free 127.0.0.1 port, with its own
// configuration, pid file, logs and temporary paths in a temporary folder:
// never the system service. Runs as one foreground process, as root (then
// with `user root;`) or as any other user.
//
//   /files/<name>  the file, with nginx's own range handling
//   /slow/<name>   the same, sent at `slowRate` bytes per second
//
// The access log has one line per request: "<uri> <status> <Range header>
// <body bytes sent>".
class NginxServer
{
public:
    explicit NginxServer(const QString &rootDir, int slowRate = 512 * 1024);
    ~NginxServer();

    // Starts on a free port, or on the port of the previous start when
    // `samePort` (to come back after stop()). False with errorText() set.
    bool start(bool samePort = false);
    void stop();

    int port() const { return m_port; }
    QString url(const QString &path) const; // "http://127.0.0.1:<port><path>"
    QByteArray accessLog() const;
    QString errorText() const { return m_error; }

    static QString program(); // the nginx binary, empty when not installed

private:
    bool writeConfig();
    bool waitUntilListening();

    QString m_root;
    int m_slowRate;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};
