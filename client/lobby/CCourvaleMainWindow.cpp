/*
 * Runs the lobby's main window: it builds the controllers and helper windows, publishes them to
 * the QML page and passes signals between them. The constructor prepares only the window and its
 * engine; Init has to follow, and it creates the objects the page reads before it loads the page.
 * Afterwards the window hides while a class shows, asks for a fresh course list when a class, an
 * outline or a test window closes, and spreads sign-in, token and server-setting changes to the
 * parts concerned. A close request becomes a quit question, and Exit ends the application.
 */
#include "lobby/CCourvaleMainWindow.h"

#include "Agora/AgoraEngine.h"
#include "Agora/CEquipManager.h"
#include "BaseWindow/CCommonPopup.h"
#include "BaseWindow/WindowUrls.h"
#include "BaseWindow/ZoomInfo.h"
#include "ClassWindow/CClassTipsView.h"
#include "ClassWindow/CClassTokenInvalidView.h"
#include "ClassWindow/CCourvaleClassWindow.h"
#include "ClassWindow/ClassroomDoorKeeper.h"
#include "DownloadManager/DownloadManager.h"
#include "ThemeManager/ThemeManager.h"
#include "app/CCorvaleApp.h"
#include "app/QmlNetworkFactory.h"
#include "common/CConfigManager.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "common/CrashHandler.h"
#include "common/FileVersionInfo.h"
#include "lobby/CAccountManager.h"
#include "lobby/CClassManager.h"
#include "lobby/COutlineWindow.h"
#include "lobby/CUpdateManager.h"
#include "lobby/JQmlTableModel.h"
#include "lobby/NoiseRule.h"
#include "lobby/ShadowWindow.h"
#include "lobby/guide/CGuideVideoManager.h"
#include "lobby/guide/CGuideVideoWindow.h"
#include "lobby/web/ArdmoorAccess.h"
#include "lobby/web/RankLevelWindow.h"
#include "lobby/web/StageTestWindow.h"
#include "server/AsyncTask.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanUser.h"
#include "services/analytics/KXActionRecordAdTipDisable.h"
#include "services/analytics/KXActionRecordAdTipShow.h"
#include "services/analytics/KXActionRecordEyeProtection.h"
#include "services/analytics/KXActionRecordGotoReviewChoice.h"
#include "services/analytics/KXActionRecordGotoReviewTips.h"
#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordUpdateChoice.h"
#include "services/analytics/KXActionRecordUpdateTip.h"

#include <QCursor>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

#include <memory>

namespace {
// When the advert was last shown in this process (ms since the epoch); 0
// until then. GUI thread.
qint64 g_advertShownAt = 0;

void send(KXActionRecordModelBase *record)
{
    KXActionRecordManager::instance()->addRecord(record);
}

QString signedInUserId()
{
    CCorvaleApp *app = CCorvaleApp::instance();
    const QSharedPointer<ZorvanDataCenter> center = app ? app->dataCenter() : nullptr;
    const QSharedPointer<ZorvanUser> user = center ? center->GetUser() : nullptr;
    // Without an application, data center or user the id is the text "0", so the records still
    // carry a value.
    return QString::number(user ? user->userId : 0);
}
} // namespace

std::function<QDateTime()> &CCourvaleMainWindow::clock()
{
    // Created on the first call and kept for the life of the process. The caller gets a reference
    // to the function itself, so assigning to it replaces the time source of the advert code.
    static std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    return now;
}

CCourvaleMainWindow::CCourvaleMainWindow()
    : CBaseWindow(nullptr, false)
{
    setFlags(Qt::Window);
    // The zoom info is worked out from the cursor position and stored globally before the window
    // takes its own geometry from it.
    const ZoomInfo info = CommonFunc::calcZoomInfo(QCursor::pos());
    CommonFunc::setGlobalZoomInfo(info);
    setGeometry(info.geometry);
    // Qt wants the network factory in place before the engine runs any QML; the page is loaded
    // later, in Init.
    engine()->setNetworkAccessManagerFactory(QmlNetworkFactory::instance());
}

CCourvaleMainWindow::~CCourvaleMainWindow()
{
    // The QML goes before the controllers it reads. The class window leaves
    // its class on destruction: that no longer reaches this window.
    setSource(QUrl());
    if (m_classWindow) {
        // Without this, a signalShowClass sent during the reset would run onShowClass, which shows
        // the lobby and refreshes the course list, in the middle of destruction.
        disconnect(m_classWindow.data(), nullptr, this, nullptr);
        m_classWindow.reset();
    }
}

void CCourvaleMainWindow::Init()
{
    // 1. A QML request to quit is a close request, answered by the quit popup.
    connect(engine(), &QQmlEngine::quit, this, &QWindow::close);

    // 2. The controllers, each with this window.
    CCorvaleApp *app = CCorvaleApp::instance();
    // Null without an application object. The controllers are then built with a null worker, and
    // the worker connections of step 14 are left out.
    AsyncTask *worker = app ? app->asyncTask() : nullptr;
    m_accountManager.reset(new CAccountManager(this, worker));
    connect(m_accountManager.data(), &CAccountManager::signalLoginLoadingStart, this,
            &CCourvaleMainWindow::LoginLoadingStart);
    connect(m_accountManager.data(), &CAccountManager::signalServerTriggers, this,
            &CCourvaleMainWindow::SetServerTriggers);
    // An id that is not a number becomes 0 in toInt, the same value that onLoginStateChanged sets
    // at sign-out.
    connect(m_accountManager.data(), &CAccountManager::signalUserId, this, [this](QString id) {
        emit signalUserId(id);
        // The crash note names the signed-in student.
        CrashHandlerSetUserId(id.toInt());
    });
    m_equipManager.reset(new CEquipManager(this, worker));
    // Publishes its six list models on this window's context: before the QML.
    m_classManager.reset(new CClassManager(this, worker));

    // 3. The native surface of the camera test.
    m_cameraTestWindow = new QWindow(this);
    // A starting position only; setZoom replaces it with one scaled to the window. The lobby is
    // the parent, so the coordinates are relative to it and it deletes the camera window.
    m_cameraTestWindow->setGeometry(628, 245, 340, 150);

    // 4. The class window; the lobby hides while it shows a class or a
    // preview.
    m_classWindow.reset(new CCourvaleClassWindow(this, m_classManager.data()));
    connect(m_classWindow.data(), &CCourvaleClassWindow::signalShowClass, this,
            &CCourvaleMainWindow::onShowClass);
    // 5. The outline controller.
    m_outline.reset(new COutlineWindow(this, worker));
    connect(m_outline.data(), &COutlineWindow::signalShowOutline, this, &CCourvaleMainWindow::onShowOutline);

    // 6. The web windows' return question.
    m_returnMessageBox.reset(new CCommonPopup(2, 0, 1, 3));
    m_returnMessageBox->SetBtnOkPath(QStringLiteral("NewUi/dialogs/btn_rank_ok.png"));
    m_returnMessageBox->SetBtnCancelPath(QStringLiteral("NewUi/dialogs/btn_rank_cancel.png"));

    // 7. Level-ranking, stage-test and partner windows.
    m_rankLevelWindow.reset(new RankLevelWindow(this));
    m_stageTestWindow.reset(new StageTestWindow(this));
    m_ardmoorAccess.reset(new ArdmoorAccess(this));
    // The three windows share a base class that declares both signals, so one loop can wire them
    // all.
    for (LobbyWebWindow *web : { static_cast<LobbyWebWindow *>(m_rankLevelWindow.data()),
                                 static_cast<LobbyWebWindow *>(m_stageTestWindow.data()),
                                 static_cast<LobbyWebWindow *>(m_ardmoorAccess.data()) }) {
        connect(web, &LobbyWebWindow::signalAskReturn, this, &CCourvaleMainWindow::ShowReturnMessageBox);
        connect(web, &LobbyWebWindow::signalTokenInvalid, this, &CCourvaleMainWindow::onTokenInvalid);
    }
    // The return box answers for whichever web window is visible: its No
    // closes each of them.
    connect(m_returnMessageBox.data(), &CCommonPopup::signalClickNo, m_rankLevelWindow.data(),
            &RankLevelWindow::stopRank);
    connect(m_returnMessageBox.data(), &CCommonPopup::signalClickNo, m_stageTestWindow.data(),
            &StageTestWindow::stopStageTest);
    connect(m_returnMessageBox.data(), &CCommonPopup::signalClickNo, m_ardmoorAccess.data(),
            &ArdmoorAccess::stopStageTest);

    // 8. The native quit question, for when a web window covers the lobby.
    m_quitPopup.reset(new CCommonPopup(2, 0, 1, 3));
    // Yes is the only answer connected here; it leads to Exit without passing through the close
    // event again.
    connect(m_quitPopup.data(), &CCommonPopup::signalClickYes, this, &CCourvaleMainWindow::quitConfirmed);

    // 9. The lobby class-tips view, which enters a class through the door
    // keeper, and the guide video manager.
    m_classTipsView.reset(new CClassTipsView(this, ClassroomDoorKeeper::GetInstance()));
    m_guideVideoMgr.reset(new CGuideVideoManager(this));

    // 10. The eye-protection film over this window. Covered: the quit popup,
    // the return box and the lobby class-tips view. Watched: the level-ranking,
    // stage-test and partner windows and the camera test
    // window.
    m_overlay.reset(new ShadowWindow(this));
    // The film is given plain pointers, so the popups and web windows have to be built in the
    // steps before this one.
    m_overlay->addCoveredWindow(m_quitPopup.data());
    m_overlay->addCoveredWindow(m_returnMessageBox.data());
    m_overlay->addCoveredWindow(m_classTipsView.data());
    m_overlay->addWatchedWindow(m_rankLevelWindow.data());
    m_overlay->addWatchedWindow(m_stageTestWindow.data());
    m_overlay->addWatchedWindow(m_ardmoorAccess.data());
    m_overlay->addWatchedWindow(m_cameraTestWindow);

    // 11.
    setTitle(QStringLiteral("Tovrel少儿英语"));

    // 12. Context properties, in their order.
    QQmlContext *context = rootContext();
    // The names have to be set before the page is loaded in step 13; otherwise its bindings would
    // be evaluated while these names are still undefined.
    context->setContextProperty(QStringLiteral("MainView"), this);
    context->setContextProperty(QStringLiteral("ConfigMgr"), CConfigManager::GetInstance());
    context->setContextProperty(QStringLiteral("AccountMgr"), m_accountManager.data());
    context->setContextProperty(QStringLiteral("EquipMgr"), m_equipManager.data());
    context->setContextProperty(QStringLiteral("Agora"), AgoraEngine::GetInstance());
    context->setContextProperty(QStringLiteral("ClassMgr"), m_classManager.data());
    context->setContextProperty(QStringLiteral("GuideVideoMgr"), m_guideVideoMgr.data());
    context->setContextProperty(QStringLiteral("OutlineWindow"), m_outline.data());
    context->setContextProperty(QStringLiteral("RankLevelWindow"), m_rankLevelWindow.data());
    context->setContextProperty(QStringLiteral("StageTestWindow"), m_stageTestWindow.data());
    context->setContextProperty(QStringLiteral("PhonePrefixModel"),
                                m_accountManager->get_phone_prefix_model());
    context->setContextProperty(QStringLiteral("PhonePrefixSearchModel"),
                                m_accountManager->get_phone_prefix_search_model());
    context->setContextProperty(QStringLiteral("ArdmoorAccess"), m_ardmoorAccess.data());
    context->setContextProperty(QStringLiteral("OutlineUrl"), getResourceUrl() + QStringLiteral("Outline/"));
    context->setContextProperty(QStringLiteral("ClassroomDoorKeeper"), ClassroomDoorKeeper::GetInstance());

    // 13.
    setSource(getQmlUrl(QStringLiteral("MainFrame.qml")));

    // 14. Worker answers (queued from the worker thread). The partner
    // window's setArdmathPopupState goes to the worker with its issue.
    if (app) {
        // The worker can be null even when the application exists, so it is tested separately.
        if (worker) {
            connect(worker, &AsyncTask::signalTokenInvalid, this, &CCourvaleMainWindow::onTokenInvalid);
            connect(worker, &AsyncTask::responseGetGroupBuyAdInfo, this,
                    &CCourvaleMainWindow::onGetGroupBuyAdInfo);
            // The queued type makes the slot run from the event loop of the worker's thread and
            // not inside the emitting call.
            connect(m_ardmoorAccess.data(), &ArdmoorAccess::setArdmathPopupState, worker,
                    &AsyncTask::setArdmathPopupState, Qt::QueuedConnection);
        }
    }

    // 15.
    if (AgoraEngine *agora = AgoraEngine::GetInstance()) {
        connect(agora, &AgoraEngine::onWarning, this, &CCourvaleMainWindow::onAgoraWarning);
        connect(agora, &AgoraEngine::onError, this, &CCourvaleMainWindow::onAgoraError);
    }

    // 16.
    connect(m_accountManager.data(), &CAccountManager::loginStateChanged, this,
            &CCourvaleMainWindow::onLoginStateChanged);

    // The web windows: a class join closes them without a course-list
    // refresh; closing one otherwise refreshes the course list; the rank
    // window without an address opens the older self-test page.
    if (ClassroomDoorKeeper *keeper = ClassroomDoorKeeper::GetInstance()) {
        connect(keeper, &ClassroomDoorKeeper::signalGetClassroomInfoBegin, m_rankLevelWindow.data(),
                &RankLevelWindow::stopRankNoRefresh);
        connect(keeper, &ClassroomDoorKeeper::signalGetClassroomInfoBegin, m_stageTestWindow.data(),
                &StageTestWindow::stopStageTestNoRefresh);
    }
    connect(m_rankLevelWindow.data(), &RankLevelWindow::signalRunSelfTest, m_accountManager.data(),
            &CAccountManager::RunSelfTest);
    // An empty record is passed because no lesson has just been attended; onShowClass passes the
    // real one after a class.
    const auto refreshCourses = [this] {
        if (m_classManager)
            m_classManager->Refresh(ZorvanCourse());
    };
    connect(m_rankLevelWindow.data(), &RankLevelWindow::signalRefreshCourses, this, refreshCourses);
    connect(m_stageTestWindow.data(), &StageTestWindow::signalRefreshCourses, this, refreshCourses);

    // The film follows the lobby's activation.
    connect(this, &QWindow::activeChanged, this, &CCourvaleMainWindow::raiseOverlay);

    // 17.
    showMaximized();
}

bool CCourvaleMainWindow::event(QEvent *event)
{
    // These events can come with a change in how windows are stacked or placed, so the film is put
    // back on top. The event itself still goes to the base class below.
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Expose:
        raiseOverlay();
        break;
    default:
        break;
    }
    if (event->type() != QEvent::Close)
        return CBaseWindow::event(event);

    // Never passed on: the window does not close, leaving is Exit().
    event->ignore();
    // A question drawn in the lobby's page would lie under the web window, so a native popup asks
    // instead.
    if (webWindowVisible()) {
        quitConfirm();
        return false;
    }
    QQuickItem *root = rootObject();
    // The popup is found by its objectName anywhere below the root item; renaming it in the QML
    // would break this link without a compile error.
    QObject *popup = root ? root->findChild<QObject *>(QStringLiteral("quitAppPopup")) : nullptr;
    LOG_INFO("[CLIENT] close request, quit popup found:%d", popup ? 1 : 0);
    // Without a page or popup the request counts as handled and the window stays open.
    if (!popup)
        return true;
    // A QML function without declared types takes and returns QVariant. Both have to be named with
    // that type here, or the call would not find the function.
    QVariant unused;
    QMetaObject::invokeMethod(popup, "showPopupView", Q_RETURN_ARG(QVariant, unused), Q_ARG(QVariant, true));
    requestActivate();
    return false;
}

void CCourvaleMainWindow::raiseOverlay()
{
    // Window events can arrive before Init has built the film, and a hidden film needs no raising.
    if (m_overlay && m_overlay->isVisible())
        m_overlay->raise();
}

bool CCourvaleMainWindow::webWindowVisible() const
{
    // The entries are null until Init has created the web windows, so each is tested before use.
    const QWindow *windows[] = { m_rankLevelWindow.data(), m_stageTestWindow.data(), m_ardmoorAccess.data() };
    for (const QWindow *window : windows) {
        if (window && window->isVisible())
            return true;
    }
    return false;
}

void CCourvaleMainWindow::quitConfirm()
{
    // This question is for a visible lobby under a web window; in any other state the call does
    // nothing.
    if (!isVisible() || !webWindowVisible())
        return;
    requestActivate();
    // No null test is needed: a visible web window means Init has built the web windows, and it
    // builds this popup before it returns. The geometry is taken anew for each question, as the
    // lobby may have moved.
    m_quitPopup->setGeometry(geometry());
    m_quitPopup->showView(QStringLiteral("确认退出吗？"));
}

void CCourvaleMainWindow::quitConfirmed()
{
    Exit();
}

void CCourvaleMainWindow::Exit()
{
    // The audio and video engine is released and the action records are written to disk before the
    // quit is announced, while the event loop still runs.
    if (AgoraEngine *agora = AgoraEngine::GetInstance())
        agora->release();
    KXActionRecordManager::instance()->writeToLocalFile();
    emit signalAppQuit();
    // quit only asks the event loop to end and then returns, so the log line below is still
    // reached.
    QCoreApplication::quit();
    LOG_INFO("[CLIENT] exit the app,final step");
}

QString CCourvaleMainWindow::GetAppVersion()
{
    // The unique_ptr takes ownership of the returned object and frees it on both ways out. Without
    // version info the result is an empty string, not a lone "v".
    const std::unique_ptr<CommonAPI::CFileVersionInfo> info(CommonAPI::GetModuleVersionInfo());
    if (!info)
        return QString();
    return QStringLiteral("v") + QString::fromStdWString(info->ProductVersion());
}

void CCourvaleMainWindow::ChangeTheme(QString themeName)
{
    if (CorvaleAppBase *app = CorvaleAppBase::instance()) {
        // Without an application or a theme manager the request is dropped.
        if (const QSharedPointer<ThemeManager> themes = app->themeManager())
            themes->setCurrentTheme(themeName);
    }
}

qlonglong CCourvaleMainWindow::GetNow()
{
    CCorvaleApp *app = CCorvaleApp::instance();
    const QSharedPointer<ZorvanDataCenter> center = app ? app->dataCenter() : nullptr;
    // Both sources give milliseconds since the epoch. The local clock stands in only while there
    // is no data center, so the value can jump by the difference between the clocks once one
    // exists.
    return center ? center->GetServerTime() : QDateTime::currentMSecsSinceEpoch();
}

bool CCourvaleMainWindow::IsShadowEnable()
{
    return CConfigManager::GetInstance()->IsShadowEnable();
}

void CCourvaleMainWindow::SetShadowEnable(bool enable)
{
    CConfigManager::GetInstance()->SetShadowEnable(enable);
    // Switching off is recorded as well as switching on.
    KXActionRecordEyeProtection record;
    record.eye_protection = enable;
    send(&record);
    // The film follows at once.
    if (m_overlay)
        m_overlay->onVisibleChanged(isVisible());
}

void CCourvaleMainWindow::ShowLoginView(QString sPhone, QString sPass)
{
    // The phone number is personal: the log gets the mask, never the number.
    LOG_DEBUG("[CLIENT] show login view,\nsPhone:%s", "************");
    emit signalAutoLoginWithPhoneCode(sPhone, sPass);
}

void CCourvaleMainWindow::RecordShowUpdateTip(QString version, QString updateType)
{
    KXActionRecordUpdateTip record;
    record.update_type = updateType;
    record.remote_client_version = version;
    send(&record);
}

void CCourvaleMainWindow::onUpdateClickResult(bool result, QString version)
{
    // The signal goes out only for a yes, but the choice is recorded either way.
    if (result)
        emit signalUpdateAccepted();
    KXActionRecordUpdateChoice record;
    record.update_choice = result;
    record.remote_client_version = version;
    send(&record);
}

bool CCourvaleMainWindow::isAdvertDue(qint64 lastShowMs, bool enabled, const QDateTime &now)
{
    // daysTo counts calendar dates, not spans of 24 hours. Shown at 23:59 and asked at 00:01 the
    // next day, the advert is due; shown at 00:01 and asked at 23:59 on the same day, it is not. A
    // last time of 0 lies in 1970, so it passes the day test.
    const qint64 days = QDateTime::fromMSecsSinceEpoch(lastShowMs).daysTo(now);
    return days >= 1 && enabled;
}

void CCourvaleMainWindow::onGetGroupBuyAdInfo(int code, QString result)
{
    // Any code but 0 is treated as a failed answer, and no advert is shown.
    if (code != 0)
        return;
    const QJsonArray adverts
        = CommonFunc::jsonObjectFromString(result).value(QStringLiteral("adConfigList")).toArray();
    // A missing list, or a value that is not an array, also arrives here as an empty array.
    if (adverts.isEmpty())
        return;
    // Only the first advert in the list is considered, even if it turns out not to be due.
    const QJsonObject first = adverts.first().toObject();
    const int id = first.value(QStringLiteral("id")).toInt();
    const QString image = first.value(QStringLiteral("adImg")).toString();
    CConfigManager *config = CConfigManager::GetInstance();
    // The switch is asked for by advert id, but the last show time is read without one, so it
    // limits adverts as a whole.
    if (isAdvertDue(config->GetLastAdShowTime(), config->IsAdEnable(id), clock()()))
        emit signalShowAdTip(id, image);
}

void CCourvaleMainWindow::RecordShowAdTip(int adId, bool bShow)
{
    const qint64 now = clock()().toMSecsSinceEpoch();
    // Called once when the advert opens and once when it closes. Opening stores the time in two
    // places: in the configuration for the day test, and in this process for measuring the
    // duration.
    if (bShow) {
        CConfigManager::GetInstance()->SetLastAdShowTime(now);
        g_advertShownAt = now;
        return;
    }
    // A close with no earlier show in this process has no start to measure from, so no record is
    // sent.
    if (g_advertShownAt <= 0)
        return;
    KXActionRecordAdTipShow record;
    record.adId = adId;
    // In milliseconds: opened at 1000 and closed at 6500, the record says 5500.
    record.duration = static_cast<int>(now - g_advertShownAt);
    send(&record);
}

void CCourvaleMainWindow::RecordDisableAdTip(int adId)
{
    CConfigManager::GetInstance()->EnableAd(adId, false);
    KXActionRecordAdTipDisable record;
    record.adId = adId;
    send(&record);
}

void CCourvaleMainWindow::onTokenInvalid(QString error)
{
    // The page hears of the close (code 7), the class leaves only its RTC
    // channel (reason 11); the token popup of the lobby or, while a class
    // hides the lobby, of the class window follows.
    if (m_classWindow) {
        m_classWindow->onConfirmClose(CCourvaleClassWindow::Offline_Token);
        m_classWindow->OfflineClass(CCourvaleClassWindow::Offline_LeaveChannel);
        // The class window's token popup shows over the class, not at the
        // corner of the screen with the size of its first layout.
        if (QWindow *view = m_classWindow->tokenInvalidView())
            view->setGeometry(m_classWindow->geometry());
    }
    emit signalTokenInvalid(error);
}

void CCourvaleMainWindow::onConfirmTokenInvalid()
{
    // The class ends (reason 0); the local sign-out clears the stored
    // account and takes the QML back to sign-in.
    LOG_INFO("[CLIENT] token invalid confirmed");
    if (m_classWindow)
        m_classWindow->OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    if (m_accountManager)
        m_accountManager->onLogOut(0, QString(), QString());
}

void CCourvaleMainWindow::doGotoReviewTipRecord(QString roomid, qlonglong starttime)
{
    KXActionRecordGotoReviewTips record;
    // The id is read at the moment of recording, so it belongs to whoever is signed in then.
    record.userId = signedInUserId();
    record.room_id = roomid;
    record.class_start_time = starttime;
    send(&record);
}

void CCourvaleMainWindow::doGotoReviewChoiceRecord(QString roomid, qlonglong starttime, bool choice)
{
    KXActionRecordGotoReviewChoice record;
    record.userId = signedInUserId();
    record.room_id = roomid;
    record.class_start_time = starttime;
    record.gotoreview_choice = choice;
    send(&record);
}

void CCourvaleMainWindow::onQmlLogInfo(QString strLog)
{
    // The text is passed as an argument and not as the format, so a percent sign in it is printed
    // as it is. The temporary byte array lives until the end of the statement, which covers the
    // log call.
    LOG_INFO("[CLIENT] %s", strLog.toUtf8().constData());
}

void CCourvaleMainWindow::setZoom(double dZoom)
{
    CBaseWindow::setZoom(dZoom);
    // Positions are laid out on a 1920 by 1080 design that is scaled and centred in the window.
    // For a 1920 by 1200 window at zoom 1 the offsets are 0 and 60, so the camera window goes to
    // 790, 389 with a size of 360 by 200.
    const QRect frame = geometry();
    const int offsetX = static_cast<int>((frame.width() - 1920 * dZoom) / 2);
    const int offsetY = static_cast<int>((frame.height() - 1080 * dZoom) / 2);
    if (m_cameraTestWindow) {
        m_cameraTestWindow->setGeometry(static_cast<int>(790 * dZoom + offsetX),
                                        static_cast<int>(329 * dZoom + offsetY),
                                        static_cast<int>(360 * dZoom), static_cast<int>(200 * dZoom));
    }
    // The video manager gets the same offsets and zoom, so its content stays aligned with the
    // centred design.
    if (m_guideVideoMgr)
        m_guideVideoMgr->SetGeometry(offsetX, offsetY, dZoom);
    // The web windows cover the lobby's whole area.
    QWindow *windows[] = { m_rankLevelWindow.data(), m_stageTestWindow.data(), m_ardmoorAccess.data() };
    for (QWindow *window : windows) {
        if (window)
            window->setGeometry(0, 0, frame.width(), frame.height());
    }
}

void CCourvaleMainWindow::closeEquipNoticePopup(bool bShow)
{
    emit signalCloseEquipNoticePopup(bShow);
}

void CCourvaleMainWindow::onAgoraWarning(int warn, QString msg)
{
    LOG_INFO("[AGSDK] AgoraWarning warn:%d,msg:%s", warn, msg.toUtf8().constData());
}

void CCourvaleMainWindow::onAgoraError(int err, QString msg)
{
    LOG_INFO("[AGSDK] AgoraError error:%d,msg:%s", err, msg.toUtf8().constData());
}

void CCourvaleMainWindow::onLoginStateChanged(bool bLogin)
{
    // Signed in, the crash note got the id through signalUserId.
    if (!bLogin)
        CrashHandlerSetUserId(0);
    // The download schedule follows the sign-in state: it is started at sign-in and stopped at
    // sign-out.
    if (bLogin)
        DownloadManager::instance()->startSchedule();
    else
        DownloadManager::instance()->stopSchedule();
}

void CCourvaleMainWindow::onShowClass(bool bVisible, bool bPreView, ZorvanCourse lastCourse)
{
    // The lobby is visible exactly when the class window is not. CCourseTips holds back its side
    // tips while its main view is hidden.
    setVisible(!bVisible);
    if (bVisible) {
        // An outline lesson loading or open closes without a word.
        if (m_outline && m_outline->GetOutlineStatus() == eOutlineStatus_Open)
            m_outline->Offline(true);
        return;
    }
    requestActivate();
    // Reached only when the class window closes. After a real class its lesson is handed on; after
    // a preview an empty record is passed, so the preview is not taken for an attended lesson.
    if (m_classManager)
        m_classManager->Refresh(bPreView ? ZorvanCourse() : lastCourse);
}

void CCourvaleMainWindow::onShowOutline(bool bVisible)
{
    if (bVisible) {
        // Opening an outline cancels all running download tasks; only closing it goes on to
        // refresh the course list.
        DownloadManager::instance()->cancelAllDownloadTask();
        return;
    }
    LOG_INFO("[CLIENT] Outline exit");
    if (m_classManager)
        m_classManager->Refresh(ZorvanCourse());
}

void CCourvaleMainWindow::SetServerTriggers(ZorvanServerTriggers config)
{
    // 1.
    if (m_classWindow)
        m_classWindow->SetServerTriggers(config);
    // 2.
    if (m_outline)
        m_outline->SetServerTriggers(config);
    CCorvaleApp *app = CCorvaleApp::instance();
    AnsOverrides ans;
    // Without an application object the three overrides stay empty functions, and the noise rule
    // receives them in that state.
    if (app) {
        ans.vendor = [app](int defaultVendor) { return app->readAnsVendor(defaultVendor); };
        ans.twiring = [app] { return app->readAnsTwiring(); };
        ans.elevoc = [app] { return app->readAnsElevoc(); };
    }
    AgoraNoiseEngine engine;
    applyNoiseRule(config, engine, ans);
    // 6.
    if (m_guideVideoMgr)
        m_guideVideoMgr->SetGuideInfo(config);
    // The root item is null until the page has loaded; the flag is not stored for later in that
    // case.
    if (QQuickItem *root = rootObject())
        root->setProperty("bShowGuideVideo", config.guideShow);
    LOG_INFO("[CLIENT] Ardmoor Label: icon url: %s,\t link url:%s",
             config.floatWinImgUrl.toUtf8().constData(), config.buttonBannerUrl.toUtf8().constData());
    LOG_INFO("[CLIENT] Ardmoor Popup: icon url: %s,\t link url:%s", config.popupImgUrl.toUtf8().constData(),
             config.popupUrl.toUtf8().constData());
}

void CCourvaleMainWindow::LoginLoadingStart()
{
    // With info logging off the timer is left alone too, so it measures only starts that were
    // logged.
    if (!ClientLog::isEnabled(ClientLog::Info))
        return;
    // The first call starts the timer and gives 0. Later calls give the time since the previous
    // start and begin again, so a second start three seconds later logs 3000. The logged value is
    // a span, not a time of day.
    const qint64 last = m_loginTimer.isValid() ? m_loginTimer.restart() : (m_loginTimer.start(), 0);
    LOG_INFO("[CLIENT] AnimateLoading start,startTime:%d", static_cast<int>(last));
}

void CCourvaleMainWindow::LoginLoadingEnd()
{
    if (!ClientLog::isEnabled(ClientLog::Info))
        return;
    // Reading does not restart the timer, and without a logged start the cost is 0.
    const qint64 cost = m_loginTimer.isValid() ? m_loginTimer.elapsed() : 0;
    LOG_INFO("[CLIENT] AnimateLoading end, costTime:%d", static_cast<int>(cost));
}

WId CCourvaleMainWindow::GetTestCamera()
{
    // Asking for the id makes Qt create the native window if it does not exist yet, so the camera
    // can be attached before the window is shown. The id is 0 before Init.
    return m_cameraTestWindow ? m_cameraTestWindow->winId() : 0;
}

void CCourvaleMainWindow::ShowCamera(bool bShow)
{
    // Neither change happens inside this call: showing waits 200 ms, and hiding runs when control
    // is back in the event loop.
    if (bShow)
        QTimer::singleShot(200, this, &CCourvaleMainWindow::slotShowCamera);
    else
        QTimer::singleShot(0, this, &CCourvaleMainWindow::slotHideCamera);
}

void CCourvaleMainWindow::slotShowCamera()
{
    if (m_cameraTestWindow)
        m_cameraTestWindow->show();
}

void CCourvaleMainWindow::slotHideCamera()
{
    if (m_cameraTestWindow && m_cameraTestWindow->isVisible())
        m_cameraTestWindow->hide();
}

void CCourvaleMainWindow::CleanAllPopupWindow()
{
    // This reaches only the class window, with the preview reason; the lobby's own popups are not
    // touched here.
    if (m_classWindow)
        m_classWindow->OfflineClass(CCourvaleClassWindow::Offline_Preview);
}

// CCourseTips looks this method up by its signature, QString and bool. Changing the name or the
// parameter types would make it skip the call without an error, so both sides have to change
// together.
void CCourvaleMainWindow::ShowClassTipsView(QString strClassData, bool autoenter)
{
    LOG_INFO("[CLIENT] ShowClassTipsView,\nData:%s \nAutoEnter:%d", strClassData.toUtf8().constData(),
             autoenter ? 1 : 0);
    // The class window shows its own over a preview lesson.
    if (m_classWindow)
        m_classWindow->ShowClassTipsView(strClassData, autoenter);
    ShowClassTipsViewImpl(strClassData, autoenter);
}

void CCourvaleMainWindow::ShowClassTipsViewImpl(QString strClassData, bool autoenter)
{
    // The native view is for a lobby covered by a web window. While a class hides the lobby, the
    // class window's own view, called just before, is the one that can answer.
    if (!isVisible() || !webWindowVisible() || !m_classTipsView)
        return;
    requestActivate();
    // The view's zoom is based on a design width of 1440, unlike the 1920 used in setZoom: a lobby
    // 2160 wide gives 1.5. It is set again at each call, because the lobby may have been resized.
    m_classTipsView->setZoom(width() / 1440.0);
    m_classTipsView->setGeometry(geometry());
    m_classTipsView->showView(strClassData, autoenter);
}

void CCourvaleMainWindow::ShowReturnMessageBox()
{
    if (!m_returnMessageBox)
        return;
    // The box takes the lobby's current geometry each time, so it covers the window wherever it
    // has moved since the last question.
    m_returnMessageBox->setGeometry(geometry());
    m_returnMessageBox->showView(QStringLiteral("马上就可以完成测试了，确定要放弃吗？"));
}
