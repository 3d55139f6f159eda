// The courseware page bridge of the class window: the method table, the gate
// that keeps calls out between classes, the argument forms of the handlers,
// the place the page may call from, and the hand-over that loads the page.
#include "ClassWindow/CCourvaleClassWindow.h"

#include "DownloadManager/CoursewarePackage.h"
#include "common/CConfigManager.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrlQuery>

namespace {
using Handler = BaseCefWindow::InvokeMethodHandler;
using Window = CCourvaleClassWindow;

// The page methods in registration order.
const QList<QPair<const char *, void (Window::*)(const QVariantList &)>> kPageMethods {
    { "Close", &Window::onClose },
    { "Help", &Window::onHelp },
    { "OnHelpMessage", &Window::onHelpMessage },
    { "Drag", &Window::onDrag },
    { "Log", &Window::onLog },
    { "SetWebProfileString", &Window::onSetWebProfileString },
    { "GetWebProfileString", &Window::onGetWebProfileString },
    { "WebActionRecord", &Window::onWebActionRecord },
    { "GetClientInfo", &Window::onGetClientInfo },
    { "GetClassInfo", &Window::onGetClassInfo },
    { "GetClassState", &Window::onGetClassState },
    { "UpdateClassState", &Window::onUpdateClassState },
    { "WsClassState", &Window::onWsClassState },
    { "InitClass", &Window::onInitClass },
    { "AddAllTrophy", &Window::onAddAllTrophy },
    { "SetAllAudioEnable", &Window::onSetAllAudioEnable },
    { "ResetAllVideoPos", &Window::onResetAllVideoPos },
    { "backgroundPlayMuteAll", &Window::onBackgroundPlayMuteAll },
    { "ReceiveSingleMsg", &Window::onReceiveSingleMsg },
    { "ReceiveStageMsg", &Window::onReceiveStageMsg },
    { "PlayNoticeSound", &Window::onPlayNoticeSound },
    { "StopNoticeSound", &Window::onStopNoticeSound },
    { "SetNetWorkQuality", &Window::onSetNetWorkQuality },
    { "SetCurrentPage", &Window::onSetCurrentPage },
    { "interactiveMode", &Window::onInteractiveMode },
    { "videoInteractiveMode", &Window::onVideoInteractiveMode },
    { "stageForAward", &Window::onStageForAward },
    { "ZoomClientMessage", &Window::onZoomClientMessage },
    { "CoursewareLayoutChanged", &Window::onCoursewareLayoutChanged },
    { "CloseConfirmModal", &Window::onCloseConfirmModal },
    { "showCorrectWords", &Window::onShowCorrectWords },
    { "hideCorrectWords", &Window::onHideCorrectWords },
    { "SetServerClassState", &Window::SetServerClassState },
    { "GetPreClassResource", &Window::GetPreClassResource },
    { "StartRecord", &Window::onWebStartRecord },
    { "ClassOver", &Window::onClassOver },
    { "dataCollectionConfigUpdate", &Window::onDataCollectConfig },
};

bool isOne(const QVariantList &arguments, QVariant::Type type)
{
    return arguments.size() == 1 && arguments.at(0).type() == type;
}

bool isOneText(const QVariantList &arguments)
{
    return isOne(arguments, QVariant::String);
}

QString canonicalFile(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

bool isInside(const QString &file, const QString &folder)
{
    const QString root = canonicalFile(folder);
    return !file.isEmpty() && !root.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

QSharedPointer<ZorvanDataCenter> dataCenter()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    return app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
}
} // namespace

void CCourvaleClassWindow::registerPageMethods()
{
    for (const auto &entry : kPageMethods)
        registerInvokeMethod(QString::fromLatin1(entry.first), static_cast<Handler>(entry.second));
}

QStringList CCourvaleClassWindow::pageMethodNames()
{
    QStringList names;
    for (const auto &entry : kPageMethods)
        names << QString::fromLatin1(entry.first);
    return names;
}

void CCourvaleClassWindow::onInvokeMethodNotify(int browserId, int frameId, QString method,
                                                QVariantList arguments)
{
    if (!m_bInClassRoom)
        return;
    BaseCefWindow::onInvokeMethodNotify(browserId, frameId, std::move(method), std::move(arguments));
}

QString CCourvaleClassWindow::developPagePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/coursesTest/web/demo.html");
}

QString CCourvaleClassWindow::developReloadPagePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/web/demo.html");
}

QString CCourvaleClassWindow::classPageFile(const QString &pageFile)
{
    const QString file = canonicalFile(pageFile);
    if (file.isEmpty())
        return QString();
    if (isInside(file, CoursesRootPath()))
        return file;
    for (const QString &develop : { developPagePath(), developReloadPagePath() }) {
        if (file == canonicalFile(develop))
            return file;
    }
    return QString();
}

QString CCourvaleClassWindow::loadClassPage(const QString &pageFile, bool bNavigate)
{
    static QElapsedTimer ticks; // stands for the system tick count: only rises
    if (!ticks.isValid())
        ticks.start();
    const QString file = classPageFile(pageFile);
    QUrl url;
    if (file.isEmpty()) {
        // Nothing outside the courses and the development pages may hold the
        // token the page is given.
        LOG_ERROR("[CLIENT] class page refused, not a courseware page: %s", pageFile.toUtf8().constData());
        url = QUrl(QStringLiteral("about:blank"));
    } else {
        url = QUrl::fromLocalFile(file);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("rand"), QString::number(ticks.elapsed()));
        url.setQuery(query);
    }
    m_sDefaultUrl = url.toString();
    setCallerLocation(url.adjusted(QUrl::RemoveQuery));
    if (!bNavigate)
        InitBrowser();
    else if (m_pCefWindow)
        m_pCefWindow->navigateToUrl(m_sDefaultUrl);
    return m_sDefaultUrl;
}

void CCourvaleClassWindow::DoorKeerperJoinClass(QSharedPointer<ZorvanCourse> course,
                                                EnterClassMode enterClassMode)
{
    if (!course)
        return;
    if (m_bInClassRoom)
        OfflineClass(Offline_State);
    m_bInClassRoom = true;
    m_bPreview = enterClassMode == EnterClassMode_Preview;
    m_pJoinCourse = course;
    m_zorvanCourse = *course;
    m_sClassroomId = course->courseId;
    const QString folder = CoursewareFolderPath(*course);
    LOG_INFO("[CLIENT] join class %s start_time=%lld ", folder.toUtf8().constData(),
             static_cast<long long>(course->startTime));
    registerPageMethods();
    setTitle(QStringLiteral("Tovrel少儿英语 %1").arg(course->topic));
    setInteractiveMode(InteractiveMode_None);
    setVideoInteractiveMode(VideoInteractiveMode_None);
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    const bool develop = center && center->IsDevelop();
    loadClassPage(develop ? developPagePath() : folder + QStringLiteral("/demo.html"), false);
}

// ---- page methods ----------------------------------------------------------
// Handlers whose subjects are built elsewhere check their arguments and log.

void CCourvaleClassWindow::onClose(const QVariantList &arguments)
{
    LOG_DEBUG("[CLIENT] onClose argc:%d.", int(arguments.size()));
    if (!isOne(arguments, QVariant::Int)) {
        LOG_ERROR("[CLIENT] onClose argc error.");
        return;
    }
    const int type = arguments.at(0).toInt();
    LOG_DEBUG("[CLIENT] onClose evaluate check:\t\t\t\t\n\t type:%d,\t\t\t\t\n\t course_type:%u,\t\t\t\t\n\t "
              "client_type:%s,",
              type, unsigned(m_zorvanCourse.courseType), m_sRole.toUtf8().constData());
    if ((type >= 1 && type <= 4) || type == 9) {
        OfflineClass(type);
    } else if (type == 6) {
        if (m_bPreview) {
            LOG_ERROR("[CLIENT] Error preview call onClose reload:");
            return;
        }
        LOG_INFO("[CLIENT] onReloadClass");
    } else {
        LOG_ERROR("[CLIENT] onClose argc error.");
    }
}

void CCourvaleClassWindow::onHelp(const QVariantList &)
{
    if (m_bPreview) {
        LOG_ERROR("[CLIENT] Error preview call onHelp!");
        return;
    }
    LOG_INFO("[CLIENT] onHelp");
}

void CCourvaleClassWindow::onHelpMessage(const QVariantList &arguments)
{
    if (m_bPreview) {
        LOG_ERROR("[CLIENT] Error preview call onHelpMessage!");
        return;
    }
    LOG_INFO("[CLIENT] onHelpMessage");
    if (!isOneText(arguments))
        return;
    LOG_INFO("[CLIENT] recive help message: %s", arguments.at(0).toString().toUtf8().constData());
}

void CCourvaleClassWindow::onDrag(const QVariantList &)
{
    LOG_DEBUG("[CLIENT] onDrag");
}

void CCourvaleClassWindow::onLog(const QVariantList &arguments)
{
    if (!isOneText(arguments))
        return;
    LOG_INFO("[WEBLOG] %s", arguments.at(0).toString().toUtf8().constData());
    m_bWebLogged = true;
}

void CCourvaleClassWindow::onSetWebProfileString(const QVariantList &arguments)
{
    if (arguments.size() != 2 || arguments.at(0).type() != QVariant::String
        || arguments.at(1).type() != QVariant::String)
        return;
    if (CConfigManager *config = CConfigManager::GetInstance())
        config->SetWebProfileString(arguments.at(0).toString(), arguments.at(1).toString());
}

void CCourvaleClassWindow::onGetWebProfileString(const QVariantList &arguments)
{
    if (!isOneText(arguments))
        return;
    CConfigManager *config = CConfigManager::GetInstance();
    const QString value = config ? config->GetWebProfileString(arguments.at(0).toString()) : QString();
    if (!m_pCefWindow)
        return;
    QCefEvent event("callback_GetWebProfileString");
    event.setStringProperty(QStringLiteral("value"), value);
    m_pCefWindow->broadcastEvent(QStringLiteral("callback_GetWebProfileString"), event);
}

void CCourvaleClassWindow::onWebActionRecord(const QVariantList &arguments)
{
    if (!isOneText(arguments))
        return;
    LOG_INFO("[CLIENT] onWebActionRecord");
}

void CCourvaleClassWindow::onGetClientInfo(const QVariantList &)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onGetClientInfo: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    LOG_INFO("[CLIENT] onGetClientInfo");
    // The page's contract keys that need no other record; the client and
    // device facts join them with the client information.
    const QJsonObject info { { QStringLiteral("device"), QStringLiteral("windows") },
                             { QStringLiteral("closeConfirm"), true },
                             { QStringLiteral("courseType"), m_zorvanCourse.courseType },
                             { QStringLiteral("preview"), m_bPreview } };
    sendPageEvent("GetClientInfo", QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Indented)));
}

void CCourvaleClassWindow::onGetClassInfo(const QVariantList &)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onGetClassInfo: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    LOG_INFO("[CLIENT] onGetClassInfo");
}

void CCourvaleClassWindow::onGetClassState(const QVariantList &)
{
    if (m_bPreview) {
        LOG_ERROR("[CLIENT] Error preview call onGetClassState");
        return;
    }
    LOG_INFO("[CLIENT] onGetClassState");
}

void CCourvaleClassWindow::onUpdateClassState(const QVariantList &)
{
    if (m_bPreview) {
        LOG_ERROR("[CLIENT] Error preview call onUpdateClassState");
        return;
    }
    LOG_INFO("[CLIENT] onUpdateClassState");
}

void CCourvaleClassWindow::onWsClassState(const QVariantList &arguments)
{
    if (m_bPreview) {
        LOG_ERROR("[CLIENT] Error preview call onWsClassState");
        return;
    }
    if (!isOneText(arguments))
        return;
    LOG_INFO("[CLIENT] onWsClassState");
}

void CCourvaleClassWindow::onInitClass(const QVariantList &)
{
    LOG_INFO("[CLIENT] onInitClass");
    m_bInitClass = true;
}

void CCourvaleClassWindow::onAddAllTrophy(const QVariantList &)
{
    if (m_bPreview) {
        LOG_ERROR("[CLIENT] Error preview call onAddAllTrophy");
        return;
    }
    LOG_INFO("[CLIENT] onAddAllTrophy");
}

void CCourvaleClassWindow::onSetAllAudioEnable(const QVariantList &arguments)
{
    if (m_bPreview) {
        LOG_ERROR("[CLIENT] Error preview call onSetAllAudioEnable");
        return;
    }
    LOG_INFO("[CLIENT] onSetAllAudioEnable");
    if (!isOne(arguments, QVariant::Bool))
        return;
}

void CCourvaleClassWindow::onResetAllVideoPos(const QVariantList &)
{
    LOG_INFO("[CLIENT] onResetAllVideoPos");
}

void CCourvaleClassWindow::onBackgroundPlayMuteAll(const QVariantList &arguments)
{
    if (m_bPreview) {
        LOG_ERROR("[CLIENT] Error preview call onBackgroundPlayMuteAll");
        return;
    }
    if (!isOneText(arguments)) {
        LOG_ERROR("[CLIENT] arguments error onBackgroundPlayMuteAll");
        return;
    }
    LOG_INFO("[CLIENT] onBackgroundPlayMuteAll");
}

void CCourvaleClassWindow::onReceiveSingleMsg(const QVariantList &arguments)
{
    if (m_bPreview) {
        LOG_ERROR("[CLIENT] Error preview call onReceiveSingleMsg");
        return;
    }
    if (!isOneText(arguments))
        return;
    LOG_INFO("[CLIENT] onReceiveSingleMsg");
}

void CCourvaleClassWindow::onReceiveStageMsg(const QVariantList &arguments)
{
    if (m_bPreview || !isOneText(arguments))
        return;
    LOG_INFO("[CLIENT] onReceiveStageMsg");
}

void CCourvaleClassWindow::onPlayNoticeSound(const QVariantList &arguments)
{
    if (!isOne(arguments, QVariant::Int))
        return;
    LOG_INFO("[CLIENT] onPlayNoticeSound");
}

void CCourvaleClassWindow::onStopNoticeSound(const QVariantList &)
{
    LOG_INFO("[CLIENT] onStopNoticeSound");
}

void CCourvaleClassWindow::onSetNetWorkQuality(const QVariantList &arguments)
{
    if (!isOneText(arguments))
        return;
    LOG_DEBUG("[CLIENT] onSetStudentTxQuality");
}

void CCourvaleClassWindow::onSetCurrentPage(const QVariantList &arguments)
{
    LOG_DEBUG("[CLIENT] onSetCurrentPage");
    if (arguments.isEmpty() || arguments.at(0).type() != QVariant::String)
        return;
    const QJsonObject page = CommonFunc::jsonObjectFromString(arguments.at(0).toString());
    m_nCurrentPage = page.value(QStringLiteral("current")).toInt();
    m_nTotalPage = page.value(QStringLiteral("total")).toInt();
}

void CCourvaleClassWindow::onInteractiveMode(const QVariantList &arguments)
{
    if (!isOneText(arguments))
        return;
    LOG_INFO("[CLIENT] onInteractiveMode");
}

void CCourvaleClassWindow::onVideoInteractiveMode(const QVariantList &arguments)
{
    if (!isOneText(arguments))
        return;
    LOG_INFO("[CLIENT] onVideoInteractiveMode");
}

void CCourvaleClassWindow::onStageForAward(const QVariantList &arguments)
{
    if (m_bPreview || !isOneText(arguments))
        return;
    LOG_INFO("[CLIENT] onStageForAward");
}

void CCourvaleClassWindow::onZoomClientMessage(const QVariantList &arguments)
{
    if (!isOneText(arguments))
        return;
    LOG_INFO("[REVNT] onZoomClientMessage start");
}

void CCourvaleClassWindow::onCoursewareLayoutChanged(const QVariantList &arguments)
{
    if (!isOneText(arguments))
        return;
    LOG_INFO("[CLIENT] onCoursewareLayoutChanged");
}

void CCourvaleClassWindow::onCloseConfirmModal(const QVariantList &arguments)
{
    if (arguments.isEmpty() || arguments.at(0).type() != QVariant::String)
        return;
    const int code
        = CommonFunc::jsonObjectFromString(arguments.at(0).toString()).value(QStringLiteral("code")).toInt();
    LOG_INFO("[CLIENT] onCloseConfirmModal close code: %d", code);
}

void CCourvaleClassWindow::onShowCorrectWords(const QVariantList &arguments)
{
    if (!isOneText(arguments))
        return;
    LOG_INFO("[CLIENT] onShowCorrectWords");
}

void CCourvaleClassWindow::onHideCorrectWords(const QVariantList &)
{
    LOG_INFO("[CLIENT] onHideCorrectWords");
}

void CCourvaleClassWindow::SetServerClassState(const QVariantList &arguments)
{
    LOG_INFO("[CLIENT] SetServerClassState");
    if (!isOne(arguments, QVariant::Int))
        return;
    m_eServerClassState = static_cast<ServerClassState>(arguments.at(0).toInt());
    LOG_INFO("[CLIENT] m_eServerClassState=%d", int(m_eServerClassState));
}

void CCourvaleClassWindow::onWebStartRecord(const QVariantList &arguments)
{
    if (!isOneText(arguments))
        return;
    LOG_INFO("[CLIENT] onWebStartRecord");
}

void CCourvaleClassWindow::onClassOver(const QVariantList &)
{
    LOG_INFO("[CLIENT] onClassOver \neCourseType=%d \neClassState=%d", m_zorvanCourse.courseType,
             int(m_eClassState));
}

void CCourvaleClassWindow::onDataCollectConfig(const QVariantList &arguments)
{
    LOG_INFO("[CLIENT] onDataCollectConfig");
    if (!isOneText(arguments))
        return;
    LOG_INFO("[CLIENT] onDataCollectConfig message:%s", arguments.at(0).toString().toUtf8().constData());
}
