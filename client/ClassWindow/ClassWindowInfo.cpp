// The client and class information the courseware page asks for: who and
// where the client is (GetClientInfo), and the classroom token with the
// local user's id and role in the class (GetClassInfo and its answer).
#include "ClassWindow/CCourvaleClassWindow.h"

#include "Agora/StreamTypePolicy.h"
#include "DownloadManager/JsonRead.h"
#include "ModulePath.h"
#include "PrivateProfile.h"
#include "common/CConfigManager.h"
#include "common/ClientLog.h"
#include "common/CommonAPI.h"
#include "common/CorvaleAppBase.h"
#include "common/FileVersionInfo.h"
#include "common/SystemHelper.h"
#include "services/AppHostConfig.h"
#include "services/LastErrorTag.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanUser.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QScreen>

#include <json/json.h>

#include <memory>

namespace {
// Null when there is no application object, so callers must test the result before they use it.
QSharedPointer<ZorvanDataCenter> dataCenter()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    return app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
}

// Guards screenAreaFunction(), which may be set and read from different threads; the local static
// is built on first use.
QMutex &screenAreaMutex()
{
    static QMutex mutex;
    return mutex;
}

// Returns a reference to the one shared function object, so hold screenAreaMutex() for as long as
// the reference is used.
CCourvaleClassWindow::ScreenAreaFunction &screenAreaFunction()
{
    static CCourvaleClassWindow::ScreenAreaFunction function;
    return function;
}

std::string utf8(const std::wstring &text)
{
    return CommonAPI::WideToUtf8(text);
}

// The overload for Qt strings lets clientInfoJson convert both string kinds by the same call.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// The program's own version: its version block, else the version it was
// built as.
std::string appVersion()
{
    std::unique_ptr<CommonAPI::CFileVersionInfo> info(CommonAPI::GetModuleVersionInfo());
    const std::string version = info ? utf8(info->ProductVersion()) : std::string();
    return version.empty() ? std::string(TOVREL_VERSION) : version;
}

// A JSON text as jsoncpp's value; null when it does not parse.
Json::Value parsedJson(const QString &text)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const std::string bytes = text.toStdString();
    Json::Value value;
    std::string errors;
    if (!reader->parse(bytes.data(), bytes.data() + bytes.size(), &value, &errors))
        return Json::Value();
    return value;
}

// A missing key, a string such as "12" and a fraction such as 2.5 all give 0, so the result cannot
// tell an absent value from a real zero.
int intOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? value.toInt() : 0;
}

// Lets a caller keep its old value when the field is absent or not a whole number, which intOf
// would turn into 0.
bool isInteger(const QJsonValue &value)
{
    qint64 whole = 0;
    return value.isDouble() && JsonRead::exactInteger(value.toDouble(), &whole);
}
} // namespace

// Replaces the screen lookup for all class windows, as the function is shared; an empty function
// brings the Qt lookup back.
void CCourvaleClassWindow::setScreenAreaFunction(ScreenAreaFunction function)
{
    QMutexLocker lock(&screenAreaMutex());
    screenAreaFunction() = std::move(function);
}

QRect CCourvaleClassWindow::availableScreenArea(const QPoint &point)
{
    // The function is copied under the lock and called after its release, so it may take its time
    // or call setScreenAreaFunction itself without a deadlock.
    ScreenAreaFunction function;
    {
        QMutexLocker lock(&screenAreaMutex());
        function = screenAreaFunction();
    }
    if (function)
        return function(point);
    QScreen *screen = QGuiApplication::screenAt(point);
    // screenAt finds nothing for a point outside the screens, as when the window's centre has been
    // dragged past an edge. The last fallback works out to 1800 by 1012, since integer division
    // drops the half.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without a screen, the area the zoom record assumes then.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1440 * 10 / 8, 810 * 10 / 8);
}

// Builds the answer but also changes state: it recalculates m_zoomInfo and the global zoom record,
// which moveEvent compares with the window size. Without a data centre or a user the fields hold
// defaults, so the page still gets a complete object.
QString CCourvaleClassWindow::clientInfoJson()
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    const AppHostConfig host = center ? center->GetAppHostConfig() : AppHostConfig();
    const QSharedPointer<ZorvanUser> user = center ? center->GetUser() : QSharedPointer<ZorvanUser>();

    Json::Value info(Json::objectValue);
    info["domain"] = utf8(host.interfaceDomain);
    info["staticHost"] = utf8(host.staticHost);
    info["difftime"] = Json::Int64(center ? center->GetDiffTime() : 0);
    // The page's contract: it knows no other device name.
    info["device"] = "windows";
    info["closeConfirm"] = true;
    info["userId"] = user ? user->userId : 0;
    info["passToken"] = user ? utf8(user->token) : std::string();

    CConfigManager *config = CConfigManager::GetInstance();
    const Qt::WindowState state = config ? config->GetWindowState() : Qt::WindowNoState;
    const QRect frame = geometry();
    // The centre picks the screen when the window spans two: at x 1800 and 1440 wide it is x 2520,
    // which lies on the right one of two 1920-wide screens.
    const QPoint centre(frame.x() + frame.width() / 2, frame.y() + frame.height() / 2);
    const QRect available = availableScreenArea(centre);
    m_zoomInfo = CommonFunc::calcZoomInfo(available);
    CommonFunc::setGlobalZoomInfo(m_zoomInfo);
    // Any state but the normal one, minimized included, is reported as maximum with the full
    // available area, which agrees with how ShowClassWindow opens the window.
    const bool normal = state == Qt::WindowNoState;
    info["width"] = normal ? m_zoomInfo.width : available.width();
    info["height"] = normal ? m_zoomInfo.height : available.height();
    info["state"] = normal ? "normal" : "maximum";
    info["courseType"] = m_zorvanCourse.courseType;
    info["preview"] = m_bPreview;
    info["develop"] = center ? center->IsUseOnlineDevelopCourseware() : false;
    // A null string leaves the key out. Text that is present but does not parse puts a JSON null
    // there instead.
    if (!m_sReminderJson.isNull())
        info["reminder"] = parsedJson(m_sReminderJson);

    const int localPreClass
        = winapi::GetPrivateProfileInt("preclass", "enable", 0, winapi::GetInterfaceIniPath());
    // Only the value 1 overrides the server's choice; 0, a missing key or any other number takes
    // the remote branch.
    if (localPreClass == 1) {
        info["isPreClass"] = true;
        info["OSVersion"] = true;
        LOG_INFO("[CLIENT] preclass use local");
    } else {
        // Both the course's own flag and the trigger must be set here, while OSVersion follows
        // winGame alone and holds a boolean, not a version text.
        info["isPreClass"] = m_zorvanCourse.gameConfigFlag && m_interactiveGamesConfig.winInteractive;
        info["OSVersion"] = m_interactiveGamesConfig.winGame;
        LOG_INFO("[CLIENT] preclass use remote");
    }

    Json::Value equip(Json::objectValue);
    equip["system"] = utf8(CSystemHelper::GetOSName());
    equip["cpu"] = utf8(CSystemHelper::GetCPUName());
    equip["memory"] = utf8(CSystemHelper::GetPhysicalMemory());
    equip["appVersion"] = appVersion();
    info["equip"] = equip;

    Json::StyledWriter writer;
    return QString::fromStdString(writer.write(info));
}

// The page gets the client information first. In preview the two class answers are then fed to the
// window's own handlers, so its user id and role are filled in without a request to the server.
void CCourvaleClassWindow::onGetClientInfo(const QVariantList &)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onGetClientInfo: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    LOG_INFO("[CLIENT] onGetClientInfo");
    sendPageEvent("GetClientInfo", clientInfoJson());
    if (!m_bPreview)
        return;
    // A preview has no server class: the client answers for it, and the page
    // hears neither answer.
    const QJsonObject previewInfo { { QStringLiteral("id"), 0 },
                                    { QStringLiteral("role"), QStringLiteral("student") } };
    // Code 0 and a valid object take the success path: m_nUserId becomes 0 and the role
    // Role_Student, and the handler returns before its page event because this is a preview.
    onResponseGetClassInfo(0, QString(), QString::fromUtf8(QJsonDocument(previewInfo).toJson()));
    // The class state's own handler, where it is built.
    QMetaObject::invokeMethod(this, "onResponseGetClassState", Qt::DirectConnection, Q_ARG(bool, true),
                              Q_ARG(int, 0), Q_ARG(QString, QString()), Q_ARG(QString, QStringLiteral("{}")));
}

// Asks the worker for the classroom token and queues the number of the current hand-over beside
// the request. onClassTokenAnswer takes one number per answer, so a request must not be emitted
// without its entry.
void CCourvaleClassWindow::onGetClassInfo(const QVariantList &)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onGetClassInfo: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    if (m_bPreview) {
        LOG_INFO("[CLIENT] No need to call onGetClassInfo in preview model");
        return;
    }
    LOG_INFO("[CLIENT] onGetClassRoomToken");
    if (m_pEnterClassSteps)
        EnterClassSteps::open(m_pEnterClassSteps->classToken, enterClassElapsed());
    // The worker reads its own copy: the window's record changes at the next
    // hand-over, while the request may still be under way.
    m_tokenRequests.append(m_nHandOver);
    // The shared copy keeps the course alive for the receiver, however long the request takes.
    emit signalGetUserClassRoomToken(QSharedPointer<ZorvanCourse>::create(m_zorvanCourse));
}

// Matches answers to requests by order. If hand-over 4 asked and hand-over 5 asked after it, the
// queue is 4, 5: the first answer takes 4 and is dropped, the second takes 5 and is used.
void CCourvaleClassWindow::onClassTokenAnswer(int code, QString error, QString result)
{
    // The worker answers in the order it was asked; an answer this window
    // never asked for is not its own.
    if (m_tokenRequests.isEmpty())
        return;
    // The entry is removed even when the answer is dropped; left in place, it would be matched
    // with the next answer and shift all later ones.
    if (m_tokenRequests.takeFirst() != m_nHandOver) {
        LOG_INFO("[CLIENT] class token answer of an earlier class dropped");
        return;
    }
    onResponseGetClassInfo(code, std::move(error), std::move(result));
}

// Takes the server's answer and the preview's made-up one alike. The window's fields and the
// stream policy are updated before the page is told, because the page may react with InitClass,
// whose channel join uses m_nUserId.
void CCourvaleClassWindow::onResponseGetClassInfo(int code, QString, QString result)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onResponseGetClassInfo: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(result.toUtf8(), &parseError);
    // An answer with code 0 that is not JSON fails as well. The user id and role are untouched
    // then, and the page hears of the failure only outside a preview.
    if (code != 0 || parseError.error != QJsonParseError::NoError) {
        LastErrorTag::instance().set(LastErrorTag::step2(code));
        if (!m_bPreview)
            sendPageAnswer("GetClassInfo", false, QStringLiteral("{}"));
        return;
    }
    // Another JSON kind than an object reads as an empty object.
    const QJsonObject answer = document.object();
    m_nUserId = intOf(answer, "id");
    m_sRole = answer.value(QStringLiteral("role")).toString();
    const QJsonValue level = answer.value(QStringLiteral("deviceLevel"));
    // Without a whole number in the answer the device level stays as it was, where intOf would
    // have reset it to 0.
    if (isInteger(level))
        m_nDeviceLevel = level.toInt();
    // m_sRole keeps the text as sent, but m_eRoleType changes only for these three exact,
    // case-sensitive names.
    if (m_sRole == QLatin1String("teacher"))
        m_eRoleType = Role_Teacher;
    else if (m_sRole == QLatin1String("student"))
        m_eRoleType = Role_Student;
    else if (m_sRole == QLatin1String("observer"))
        m_eRoleType = Role_Observer;

    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    if (const QSharedPointer<StreamTypePolicy> policy = center ? center->GetStreamPolicy() : nullptr) {
        // A level missing from the answer is passed on as 0.
        policy->SetServerLevels(intOf(answer, "teacherUpVideo"), intOf(answer, "teacherDownVideo"),
                                intOf(answer, "studentVideo"));
        const QJsonValue profile = answer.value(QStringLiteral("videoProfile"));
        // Without a profile object the policy is not given one; with an object, sizes or rates
        // missing from it are passed as 0.
        if (profile.isObject()) {
            const QJsonObject p = profile.toObject();
            policy->SetVideoProfile(StreamVideoProfile { intOf(p, "width"), intOf(p, "height"),
                                                         intOf(p, "frameRate"), intOf(p, "bitRate") });
        }
    }
    if (m_bPreview)
        return;
    // The page receives the server's text unchanged, so fields this window does not read still
    // reach it.
    sendPageEvent("GetClassInfo", result);
    if (m_pEnterClassSteps)
        EnterClassSteps::close(m_pEnterClassSteps->classToken, enterClassElapsed());
}
