/*
 * Helpers that point the library's discovery at a test server and build the small values tests
 * compare with. Each Discovery owns a temporary folder whose interface.ini names the domain, and
 * run() rewrites that file before calling InitInterface. runWith() goes one step further: it
 * alters the server's own host reply, queues it, then calls run() against that server.
 */
#include "KxTestSupport.h"

#include "SchoolServer.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpServer>

ObjectPtr makeObject()
{
    return ObjectPtr(static_cast<kxHttp::CKXObject *>(kxHttp::CreateObject()));
}

Discovery::Discovery()
{
    // The environment belongs to the whole process, so the Discovery constructed last decides the
    // path.
    qputenv("KXTEST_INTERFACE_INI", m_dir.filePath("interface.ini").toUtf8());
}

int Discovery::run(const QString &domain, UserType role, const std::string &deviceInfo, std::string *hostData)
{
    QFile ini(m_dir.filePath("interface.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    ini.write("[region]\ndomain=" + domain.toUtf8() + "\n");
    // Closing flushes the buffered text, so the file is complete before InitInterface runs.
    ini.close();
    std::string data;
    const int rc = kxHttp::InitInterface("kxhttps-test/1.0", deviceInfo, std::string(), role,
                                         hostData ? *hostData : data, nullptr);
    return rc;
}

int Discovery::runWith(SchoolServer &server, UserType role, const QJsonObject &change,
                       const std::string &deviceInfo)
{
    const QByteArray word = role == UserType_Teacher ? "teacher" : "student";
    // Fetch the unaltered reply before queueing the altered one, which is answered only once and
    // must be left for run().
    QJsonObject reply
        = QJsonDocument::fromJson(server.request("GET", "/corvale/hosts?role=" + word)).object();
    QJsonObject result = reply.value("result").toObject();
    for (auto it = change.begin(); it != change.end(); ++it)
        result.insert(it.key(), it.value());
    reply.insert("result", result);
    server.addScenario({ { "path", "/corvale/hosts" }, { "times", 1 }, { "body", reply } });
    return run(server.url(), role, deviceInfo);
}

int closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read the number while listening; after close() serverPort() returns 0.
    const int port = probe.serverPort();
    probe.close();
    return port;
}

QJsonObject timeoutTable(const char *module, const char *action, int setting, int retry)
{
    return QJsonObject { { QString::fromLatin1(module),
                           QJsonObject { { QString::fromLatin1(action),
                                           QJsonObject { { "setting", setting }, { "retry", retry } } } } } };
}

QString fileState(const QString &target)
{
    // With only the temporary and side files present the result is "-FS".
    QString state;
    state += QFileInfo::exists(target) ? 'T' : '-';
    state += QFileInfo::exists(target + ".fd") ? 'F' : '-';
    state += QFileInfo::exists(target + ".fd.cfg") ? 'S' : '-';
    return state;
}
