/*
 * Runs the school server as a child process and calls its control routes. start() builds the
 * command line from the folders and host set before it, then takes both ports from the first line
 * the server prints. The URLs and request() use these ports, so they need a successful start()
 * first. request() turns a failed call into a null array, from which the control methods derive
 * their own failure results.
 */
#include "SchoolServer.h"
#include "PlainHttpClient.h"
#include "TestEnv.h"

#include <QJsonDocument>
#include <QUrl>

SchoolServer::SchoolServer(const QString &dataDir)
    : m_dataDir(dataDir.isEmpty() ? QStringLiteral(SCHOOLSERVER_DATA) : dataDir)
{
}

SchoolServer::~SchoolServer()
{
    stop();
}

bool SchoolServer::start(bool https)
{
    // The server ends when its standard input closes: the write end is ours,
    // so a test that is killed or times out takes its server with it.
    QStringList args { "--watch-stdin", "--data", m_dataDir };
    if (!m_filesDir.isEmpty())
        args << "--files" << m_filesDir;
    if (!m_pagesDir.isEmpty())
        args << "--pages" << m_pagesDir;
    if (!m_stateFile.isEmpty())
        args << "--state" << m_stateFile;
    args << "--host" << m_host;
    if (https)
        args << "--ca-out" << caFile();
    else
        args << "--no-https";
    // Keeps the server's error output out of the stream in which the port line is awaited.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.start(QStringLiteral(SCHOOLSERVER_PROGRAM), args);
    if (!m_process.waitForStarted(10000))
        return false;
    // RSA key generation for the test authority takes a moment.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(20000))
            return false;
    }
    // The ports are the second and fourth of four words: "PORT 8080 X 8443" gives 8080 and 8443.
    const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
    if (words.size() != 4 || words[0] != "PORT")
        return false;
    m_port = words[1].toInt();
    m_httpsPort = words[3].toInt();
    return m_port > 0;
}

void SchoolServer::stop()
{
    TestEnv::stopProcess(m_process);
}

QString SchoolServer::url() const
{
    return QStringLiteral("http://%1:%2").arg(m_host).arg(m_port);
}

QString SchoolServer::httpsUrl() const
{
    return QStringLiteral("https://%1:%2").arg(m_host).arg(m_httpsPort);
}

QString SchoolServer::caFile() const
{
    return m_tmp.filePath(QStringLiteral("school-ca.pem"));
}

QByteArray SchoolServer::request(const QByteArray &method, const QString &path, const QByteArray &body)
{
    // Encoded as a URL would be on the wire (spaces, non-ASCII text).
    const QUrl full(url() + path);
    // Only path and query remain, as a request target needs them.
    const QByteArray target = full.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    const PlainHttp::Reply reply
        = PlainHttp::request(full.host().toLatin1(), m_port, method, target.isEmpty() ? "/" : target, body);
    // A redirect counts as success and is not followed.
    if (reply.status < 200 || reply.status >= 400)
        return QByteArray();
    return reply.body;
}

bool SchoolServer::addScenario(const QJsonObject &scenario)
{
    // Tests for null, not for empty: a good reply without a body is empty but not null.
    return !request("POST", "/__scenario", QJsonDocument(scenario).toJson(QJsonDocument::Compact)).isNull();
}

bool SchoolServer::reset()
{
    return !request("POST", "/__reset").isNull();
}

QJsonArray SchoolServer::captured(const QString &pathPrefix)
{
    const QByteArray body = request("GET", "/__captured?path=" + QUrl::toPercentEncoding(pathPrefix));
    // A failed request gives an empty array, just as no captured requests do.
    return QJsonDocument::fromJson(body).array();
}

int SchoolServer::connections()
{
    // -1 when the request fails or the reply holds no such number.
    return QJsonDocument::fromJson(request("GET", "/__connections")).object().value("connections").toInt(-1);
}

QByteArray SchoolServer::output(int waitMs)
{
    if (waitMs > 0)
        m_process.waitForReadyRead(waitMs);
    // Reading empties the process's buffer, so the text is gathered here and each call returns all
    // of it.
    m_output += m_process.readAllStandardOutput();
    return m_output;
}
