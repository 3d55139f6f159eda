#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Starts the local school server on free loopback ports for one test and
// stops it when destroyed; the server also ends when the test process ends,
// however it ends. Control calls go to its "/__" routes over a plain socket
// (PlainHttpClient.h), so they may come from any thread.
class SchoolServer
{
public:
    // `dataDir` empty: the seed data of the source tree.
    explicit SchoolServer(const QString &dataDir = QString());
    ~SchoolServer();

    // Folder served under /files/ (default: the data folder's files/). Before start().
    void setFilesDir(const QString &dir) { m_filesDir = dir; }
    // Folder served under /pages/ (default: the data folder's pages/). Before start().
    void setPagesDir(const QString &dir) { m_pagesDir = dir; }
    // Loopback address to listen on (default 127.0.0.1), for a second host. Before start().
    void setHost(const QString &host) { m_host = host; }
    // File that keeps the students and sign-ins across starts (--state). Before start().
    void setStateFile(const QString &file) { m_stateFile = file; }
    bool start(bool https = true);
    void stop();

    int port() const { return m_port; }
    int httpsPort() const { return m_httpsPort; }
    QString url() const; // "http://<host>:<port>"
    QString httpsUrl() const; // "https://<host>:<httpsPort>"
    QString caFile() const; // the test authority's certificate (PEM)

    // One scenario (see the server's Scenario): path, method, times, delayMs,
    // status, body, contentType, code, tips_message, cut, cutAfter.
    bool addScenario(const QJsonObject &scenario);
    bool reset();
    QJsonArray captured(const QString &pathPrefix = QString());
    int connections();

    // Blocking request on the plain HTTP port; returns the body of a reply
    // below status 400, or a null array otherwise.
    QByteArray request(const QByteArray &method, const QString &path, const QByteArray &body = QByteArray());

    // Everything the server printed after its port line so far (the SMS
    // lines), after waiting up to `waitMs` for more.
    QByteArray output(int waitMs = 0);

private:
    QString m_dataDir;
    QString m_filesDir;
    QString m_pagesDir;
    QString m_stateFile;
    QString m_host = QStringLiteral("127.0.0.1");
    QTemporaryDir m_tmp;
    QProcess m_process;
    QByteArray m_output;
    int m_port = 0;
    int m_httpsPort = 0;
};
