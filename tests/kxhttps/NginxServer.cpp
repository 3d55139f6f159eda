/*
 * Runs a private nginx on the loopback address, serving one folder at full speed under /files/ and
 * throttled under /slow/. start() chooses a port, writes a configuration into the temporary
 * folder, launches the process and waits until it accepts a connection. The port ties these steps
 * together: the configuration, the connection probe and url() all use it, so ask for URLs after
 * start() has succeeded.
 */
#include "NginxServer.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

namespace {
int freePort()
{
    // The probe's destructor releases the port on return, leaving it for nginx to bind. A result
    // of 0 means failure, which start() checks.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}
} // namespace

// The root is made absolute because nginx would resolve a relative alias against its -p prefix,
// the temporary folder, instead of the test's working directory.
NginxServer::NginxServer(const QString &rootDir, int slowRate)
    : m_root(QDir(rootDir).absolutePath())
    , m_slowRate(slowRate)
{
}

NginxServer::~NginxServer()
{
    stop();
}

QString NginxServer::program()
{
    // /usr/sbin is not on every user's PATH.
    QString found = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("nginx"),
                                               { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    return found;
}

QString NginxServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QByteArray NginxServer::accessLog() const
{
    QFile log(m_dir.filePath(QStringLiteral("access.log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

bool NginxServer::writeConfig()
{
    const QString d = m_dir.path();
    QByteArray conf;
    // As root, nginx would otherwise work as "nobody" and give it the
    // temporary paths, in a test's private folders; other users stay who
    // they are.
    if (::geteuid() == 0)
        conf += "user root;\n";
    // Without a daemon or master, the launched process is the server itself, so m_process can
    // watch and stop it. A request for a 1000-byte file from offset 100 is logged as: /files/a.bin
    // 206 "bytes=100-" 900. The /slow/ limit is in bytes per second for each connection.
    conf += "daemon off;\n"
            "master_process off;\n"
            "worker_processes 1;\n"
            "pid "
        + (d + "/nginx.pid").toUtf8()
        + ";\n"
          "error_log "
        + (d + "/error.log").toUtf8()
        + " warn;\n"
          "events { worker_connections 64; }\n"
          "http {\n"
          "  log_format tovrel '$uri $status \"$http_range\" $body_bytes_sent';\n"
          "  access_log "
        + (d + "/access.log").toUtf8()
        + " tovrel;\n"
          "  client_body_temp_path "
        + (d + "/body").toUtf8()
        + ";\n"
          "  proxy_temp_path "
        + (d + "/proxy").toUtf8()
        + ";\n"
          "  fastcgi_temp_path "
        + (d + "/fastcgi").toUtf8()
        + ";\n"
          "  uwsgi_temp_path "
        + (d + "/uwsgi").toUtf8()
        + ";\n"
          "  scgi_temp_path "
        + (d + "/scgi").toUtf8()
        + ";\n"
          "  default_type application/octet-stream;\n"
          "  sendfile on;\n"
          "  server {\n"
          "    listen 127.0.0.1:"
        + QByteArray::number(m_port)
        + ";\n"
          "    location /files/ { alias "
        + m_root.toUtf8()
        + "/; }\n"
          "    location /slow/ { alias "
        + m_root.toUtf8() + "/; limit_rate " + QByteArray::number(m_slowRate)
        + "; }\n"
          "  }\n"
          "}\n";
    QFile file(m_dir.filePath(QStringLiteral("nginx.conf")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(conf) == conf.size();
}

bool NginxServer::start(bool samePort)
{
    const QString nginx = program();
    if (nginx.isEmpty()) {
        m_error = QStringLiteral("nginx is not installed (Debian package nginx-light)");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // A free port can be taken by someone else before nginx binds it: retry.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // With samePort a restart keeps the earlier port, so URLs already handed out stay usable.
        // The first start has no port yet and picks one either way.
        if (!samePort || m_port == 0)
            m_port = freePort();
        if (m_port == 0 || !writeConfig()) {
            m_error = QStringLiteral("cannot prepare the configuration");
            return false;
        }
        // -e: the errors of start-up go to our folder, not to the system log.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(nginx,
                        { QStringLiteral("-p"), m_dir.path() + "/", QStringLiteral("-e"),
                          m_dir.filePath(QStringLiteral("error.log")), QStringLiteral("-c"),
                          m_dir.filePath(QStringLiteral("nginx.conf")) });
        // A program that cannot be launched ends the loop at once, since another port would not
        // help.
        if (!m_process.waitForStarted(5000)) {
            m_error = QStringLiteral("nginx did not start: ") + m_process.errorString();
            return false;
        }
        if (waitUntilListening())
            return true;
        // After a time-out nginx may still be running, and QProcess cannot start again until it
        // has ended.
        stop();
        QFile log(m_dir.filePath(QStringLiteral("error.log")));
        m_error = QStringLiteral("nginx did not listen: ")
            + QString::fromUtf8(log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray());
        // A fixed port cannot be swapped for another, so give its holder time to release it.
        if (samePort)
            QThread::msleep(200);
    }
    return false;
}

// A launched process may not have bound its port yet, so readiness is tested with real
// connections. Tries continue for about five seconds, each waiting up to 200 ms with a 20 ms pause
// between them.
bool NginxServer::waitUntilListening()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        if (m_process.state() != QProcess::Running)
            return false;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_port));
        if (probe.waitForConnected(200))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// The port number and the folder are kept, so accessLog() can still be read afterwards and
// start(true) can return to the same address.
void NginxServer::stop()
{
    // SIGTERM: nginx's fast shutdown, open connections are dropped.
    TestEnv::stopProcess(m_process);
}
