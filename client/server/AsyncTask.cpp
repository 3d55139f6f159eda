/*
 * Sets up and tears down the worker that makes the client's server calls, and holds the helpers
 * its slots share. The constructor starts the thread and moves the object onto it, so queued
 * signals run its slots there. InitTask must come first: it creates the request object, passes the
 * host configuration on and reports the result by signal. That object calls back into onHttpLog,
 * onNotify and onRequestResult, so it has to be freed before this object is gone, and after the
 * thread has ended.
 */
#include "server/AsyncTask.h"

#include "ClassWindow/ClassroomDoorKeeper.h"
#include "DownloadManager/CoursewarePackage.h"
#include "DownloadManager/DownloadManager.h"
#include "KXLogMask.h"
#include "common/CConfigManager.h"
#include "common/CGlobalLanguage.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "common/CorvaleAppBase.h"
#include "common/SystemHelper.h"
#include "kxHttps.h"
#include "lobby/CAccountManager.h"
#include "services/ZorvanDataCenter.h"
#include "services/analytics/HttpRequestRecord.h"

#include <QFile>
#include <QJsonObject>
#include <QMetaType>
#include <QMutex>
#include <QMutexLocker>

#include <json/json.h>

#ifndef TOVREL_SCHOOL_MAIN_DOMAIN
#define TOVREL_SCHOOL_MAIN_DOMAIN "www.school.invalid"
#endif

namespace {
// The destructor waits this long in silence; a slot that takes longer, say 8 seconds, gives one
// log line and is then waited for without limit.
constexpr unsigned long kStopLogAfterMs = 5000;

QMutex g_pingMutex;
AsyncTask::PingFunction g_ping;

} // namespace

namespace AsyncTaskPing {
// DetectNetwork's ping: the function a test set, else the system ping.
void run(CSystemHelper &helper, const std::string &host, int &loss, std::wstring &average)
{
    AsyncTask::PingFunction ping;
    {
        // The function is copied under the lock and called outside it, since a ping blocks and
        // would otherwise hold up setPingFunction.
        QMutexLocker lock(&g_pingMutex);
        ping = g_ping;
    }
    // An empty std::function must not be called: it would throw.
    if (ping)
        ping(helper, host, loss, average);
    else
        helper.PingHost(host, loss, average);
}
} // namespace AsyncTaskPing

// There is no QObject parent because Qt refuses to move an object that has one to another thread.
AsyncTask::AsyncTask()
    : QObject(nullptr)
    , m_systemHelper(new CSystemHelper)
{
    // A queued signal stores copies of its arguments and finds their types by name. The names here
    // must match the spelling in the signal and slot declarations, or Qt cannot queue the call and
    // drops it.
    qRegisterMetaType<UserType>("UserType");
    qRegisterMetaType<Json::Value>("Json::Value");
    qRegisterMetaType<ZorvanPaster>("ZorvanPaster");
    qRegisterMetaType<QList<ZorvanPaster>>("QList<ZorvanPaster>");
    qRegisterMetaType<ZorvanCourse>("ZorvanCourse");
    qRegisterMetaType<QList<QSharedPointer<ZorvanCourse>>>("QList<QSharedPointer<ZorvanCourse>>");
    qRegisterMetaType<QSharedPointer<ZorvanCourse>>("QSharedPointer<ZorvanCourse>");
    qRegisterMetaType<QSharedPointer<Zorvan10MinutesInfo>>("QSharedPointer<Zorvan10MinutesInfo>");
    qRegisterMetaType<LoginWay>("LoginWay");
    qRegisterMetaType<VerifyCodeType>("VerifyCodeType");
    qRegisterMetaType<eOutlineType>("eOutlineType");
    qRegisterMetaType<EnterClassMode>("EnterClassMode");
    qRegisterMetaType<CAccountManager::RegisterRate>("RegisterRate");

    m_thread.start();
    moveToThread(&m_thread);
}

AsyncTask::~AsyncTask()
{
    // This ends the event loop, not the slot that is running; the loop exits once that slot has
    // returned.
    m_thread.quit();
    // The running slot ends within its calls' own time-outs. Freeing the
    // request object or the thread before then would pull them from under
    // it, so this waits as long as it takes.
    if (!m_thread.wait(kStopLogAfterMs)) {
        LOG_INFO("[CLIENT] worker still in a server call after %lu ms, waiting for it to end",
                 kStopLogAfterMs);
        m_thread.wait();
    }
    // Null when InitTask never ran. The thread has ended by now, so no slot can still be using the
    // object.
    if (m_request) {
        kxHttp::FreeObject(m_request);
        m_request = nullptr;
    }
}

void AsyncTask::setPingFunction(PingFunction ping)
{
    QMutexLocker lock(&g_pingMutex);
    g_ping = std::move(ping);
}

QString AsyncTask::mainDomain()
{
    return QStringLiteral(TOVREL_SCHOOL_MAIN_DOMAIN);
}

std::string AsyncTask::masked(const std::string &text)
{
    return kxHttp::MaskSecrets(text);
}

std::string AsyncTask::filePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString AsyncTask::errorText(int code)
{
    // Before InitTask there is no library object to ask, so the text is empty.
    return m_request ? text(m_request->GetErrorMessage(code)) : QString();
}

QString AsyncTask::translation(const char *key) const
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    // Without a language table the key itself is returned, so the caller still has a text to show.
    if (!app || !app->globalLanguage())
        return QString::fromLatin1(key);
    return app->globalLanguage()->GetTranslationStr(QString::fromLatin1(key));
}

void AsyncTask::InitTask(UserType type, QString userAgent, QString deviceInfo)
{
    // A repeated InitTask keeps the request object and the first user type, and ignores its own
    // arguments. The steps below still run again, and the response is emitted again.
    if (!m_request) {
        const std::string resolveIp = CConfigManager::GetInstance()->GetResolveIp();
        std::string hostData;
        const int rc
            = kxHttp::InitInterface(utf8(userAgent), utf8(deviceInfo), resolveIp, type, hostData, nullptr);
        LOG_INFO("[CLIENT] request host retCode: %d, data:\n%s", rc, masked(hostData).c_str());
        m_request = kxHttp::CreateObject();
        m_request->SetCallback(this);
        m_userType = type;
    }

    const QString hostData = text(m_request->GetHostData());
    const QJsonObject host = CommonFunc::jsonObjectFromString(hostData);
    // A missing or non-numeric "code" reads as -1 and counts as a failure. The data center then
    // keeps the host configuration it has, while the rest of the start-up goes on.
    if (host.value(QLatin1String("code")).toInt(-1) == 0) {
        CorvaleAppBase *app = CorvaleAppBase::instance();
        const QSharedPointer<ZorvanDataCenter> center = app ? app->dataCenter() : nullptr;
        if (center)
            center->SetAppHostConfig(hostData);
    }
    DownloadManager::instance()->setDownloadMode(1);
    CleanOutdatedCourseware(CoursesRootPath());
    LOG_INFO("[CLIENT] Clean up Courseware out date.");

    const QString baseConfig = hostData;
    const QString deviceConfig = text(m_request->GetDeviceConfig());
    const QString interfaceDomain = text(m_request->GetApiHost());
    const QString staticHost = text(m_request->GetStaticHost());
    const QString serverIp = text(m_request->GetServerIp());
    CConfigManager::GetInstance()->SetResolveIp(interfaceDomain, serverIp);
    const bool autoLogin = m_request->IsAutoLogin();
    // Emitted whether or not the host data was good, so the receiver has to judge baseConfig by
    // its "code".
    emit responseInitTask(baseConfig, deviceConfig, interfaceDomain, staticHost, autoLogin);
}

void AsyncTask::UnInitTask() { }

void AsyncTask::onHttpLog(const std::string &line)
{
    // The library's line is text, never a format: a "%" in it stays as it is.
    if (ClientLog::isEnabled(ClientLog::Info))
        ClientLog::write(ClientLog::Info, "AsyncTask", __PRETTY_FUNCTION__, __LINE__, line);
}

void AsyncTask::onNotify(const std::string &message)
{
    // The library's token-invalid notice is dropped: callers learn of an
    // invalid login from the codes of their responses.
    (void)message;
}

void AsyncTask::onRequestResult(kxHttp::RequestResult result)
{
    HttpRequestRecord::record(result);
}

void AsyncTask::clearLogin()
{
    // The request object and the user type stay, so another sign-in needs no new InitTask.
    m_userId = 0;
    m_token.clear();
    m_loginInfo.clear();
}

std::string AsyncTask::tokenOf(const QJsonObject &login) const
{
    // The role picks the key: for a student, {"passToken":"abc"} gives "abc", while a teacher's
    // lookup in the same text finds no "serviceToken" and gives an empty string. A user type
    // outside the three cases leaves the key null and also gives an empty string.
    const char *key = nullptr;
    switch (m_userType) {
    case UserType_Student:
        key = "passToken";
        break;
    case UserType_Teacher:
        key = "serviceToken";
        break;
    case UserType_Support:
        key = "token";
        break;
    }
    return key ? utf8(login.value(QLatin1String(key)).toString()) : std::string();
}
