#pragma once

// Runs of the analytics driver program (analytics_driver.cpp) and the helpers
// that read what it leaves behind, shared by the pipeline suites.
#include "PlainHttpClient.h"
#include "SchoolServer.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QScopedPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// Intervals of the driver's [analytics] settings for uploads that go out at
// once, and the demo student the driver signs in as.
constexpr int kSendInterval = 100;
constexpr int kRetryInterval = 1000;
const char kPhone[] = "13800000001";
const char kPassword[] = "demo1234";
const int kStudentId = 20001;

// One run of the driver, fed line by line.
class DriverRun
{
public:
    DriverRun(const TempProgramDir &dir, const QString &configHome, const QStringList &arguments = {})
    {
        dir.start(m_process, configHome, arguments);
    }
    ~DriverRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void send(const QString &command) { m_process.write(command.toUtf8() + '\n'); }
    // Waits for a line that starts with `prefix` and returns it.
    QString waitFor(const QString &prefix, int timeoutMs = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            for (int i = m_seen; i < m_lines.size(); ++i) {
                if (m_lines.at(i).startsWith(prefix)) {
                    m_seen = i + 1;
                    return m_lines.at(i);
                }
            }
            if (timer.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning)
                return QString();
            m_process.waitForReadyRead(100);
            readLines();
        }
    }
    // Runs a command and waits for its answer.
    QString command(const QString &command)
    {
        send(command);
        return waitFor("OK " + command.section(' ', 0, 0));
    }
    // The pipeline's log lines so far, with the driver's clock in ms.
    QList<QPair<qint64, QString>> logs()
    {
        readLines();
        QList<QPair<qint64, QString>> out;
        for (const QString &line : qAsConst(m_lines)) {
            if (line.startsWith("LOG "))
                out.append({ line.section(' ', 1, 1).toLongLong(), line.section(' ', 2) });
        }
        return out;
    }
    int countLogs(const QString &prefix)
    {
        int n = 0;
        for (const auto &line : logs())
            n += line.second.startsWith(prefix) ? 1 : 0;
        return n;
    }
    bool finish(int timeoutMs = 10000)
    {
        if (m_process.state() != QProcess::NotRunning)
            send("quit");
        return m_process.waitForFinished(timeoutMs);
    }
    void kill9()
    {
        m_process.kill(); // SIGKILL
        m_process.waitForFinished(5000);
    }
    QProcess &process() { return m_process; }

private:
    void readLines()
    {
        while (m_process.canReadLine())
            m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
    }

    QProcess m_process;
    QStringList m_lines;
    int m_seen = 0;
};

inline QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray &l : f.readAll().split('\n')) {
        if (!l.trimmed().isEmpty())
            lines.append(QString::fromUtf8(l));
    }
    return lines;
}

// The sequence mark of a driver event: adId of "ad_disable", type of
// "client_register_rate", crash_guid of "client_crash".
inline QString markOf(const QJsonObject &event)
{
    const QJsonObject data = event.value("data").toObject();
    if (data.contains("adId"))
        return "auth" + QString::number(data.value("adId").toInt());
    if (data.contains("crash_guid"))
        return "crash" + data.value("crash_guid").toString();
    return "anon" + data.value("type").toString();
}

// The marks of the events the server stored, in their order.
inline QStringList marksOf(const QJsonArray &stored)
{
    QStringList marks;
    for (const QJsonValue &v : stored)
        marks << markOf(v.toObject().value("event").toObject());
    return marks;
}

// The school server of a suite and a fresh configuration folder (the queue
// files) for each test; call resetForTest from init(). Its control calls go
// over a plain blocking socket on the test's thread: the network access
// manager's own threads are opaque to the thread sanitizer, and the suites
// that run under it use these calls.
class AnalyticsServerFixture
{
public:
    void resetForTest()
    {
        QVERIFY(!control("POST", "/__reset").isNull());
        QVERIFY(!control("POST", "/__analytics/clear").isNull());
        m_configHome.reset(new QTemporaryDir);
        QVERIFY(m_configHome->isValid());
    }
    // The events the server stored, in arrival order.
    QJsonArray serverEvents()
    {
        return QJsonDocument::fromJson(control("GET", "/__analytics/events")).array();
    }
    // The requests the server received under `pathPrefix`.
    QJsonArray capturedRequests(const QString &pathPrefix)
    {
        return QJsonDocument::fromJson(
                   control("GET", "/__captured?path=" + QUrl::toPercentEncoding(pathPrefix)))
            .array();
    }
    bool addServerScenario(const QJsonObject &scenario)
    {
        return !control("POST", "/__scenario", QJsonDocument(scenario).toJson(QJsonDocument::Compact))
                    .isNull();
    }
    bool waitForEvents(int count, int timeoutMs = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        while (serverEvents().size() < count) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QTest::qWait(50);
        }
        return true;
    }
    void writeIni(const TempProgramDir &dir, int sendInterval, int retryInterval)
    {
        const QByteArray ini = "[region]\ndomain=" + m_server.url().toUtf8()
            + "\n[analytics]\nsendInterval=" + QByteArray::number(sendInterval)
            + "\nretryInterval=" + QByteArray::number(retryInterval) + "\n";
        QVERIFY(dir.writeFile("config/interface.ini", ini));
    }
    QString queueFile(int userId) const
    {
        return m_configHome->filePath(QString("TovrelStudent/actiontemp/actionrecord_%1.dat").arg(userId));
    }

protected:
    // One control request; the body of a 200 answer, else a null array.
    QByteArray control(const QByteArray &method, const QString &path, const QByteArray &body = QByteArray())
    {
        const PlainHttp::Reply reply
            = PlainHttp::request("127.0.0.1", m_server.port(), method, path.toUtf8(), body);
        return reply.status == 200 ? reply.body : QByteArray();
    }

    SchoolServer m_server;
    QScopedPointer<QTemporaryDir> m_configHome;
};
