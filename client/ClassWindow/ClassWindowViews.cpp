// The class window's child objects: the popups and in-class views it makes
// at construction, the overlay's lists, the mute tip view of each class, and
// the calls the views make back into the window.
#include "ClassWindow/CCourvaleClassWindow.h"

#include "Agora/AgoraEngine.h"
#include "BaseWindow/CCommonPopup.h"
#include "ClassWindow/CClassEvaluateView.h"
#include "ClassWindow/CClassLoadingView.h"
#include "ClassWindow/CClassMuteGuideView.h"
#include "ClassWindow/CClassMuteTipView.h"
#include "ClassWindow/CClassTipsView.h"
#include "ClassWindow/CClassToastView.h"
#include "ClassWindow/CClassTokenInvalidView.h"
#include "ClassWindow/CCorrectWords.h"
#include "ClassWindow/CIssueView.h"
#include "ClassWindow/CLowAudioPromptWidget.h"
#include "ClassWindow/CTrophyWidget.h"
#include "KXConstants.h"
#include "common/ClientLog.h"
#include "common/SystemHelper.h"
#include "lobby/CClassManager.h"
#include "lobby/ShadowWindow.h"

#include <json/json.h>

#include <memory>

namespace {
// StyledWriter produces indented, multi-line text, and that is the form the page receives.
QString styledJson(const Json::Value &value)
{
    Json::StyledWriter writer;
    return QString::fromStdString(writer.write(value));
}
} // namespace

// Makes the child objects and connects each popup's Yes signal to its handler in the window. The
// order matters where one object uses another, and destroyChildren walks it backwards.
void CCourvaleClassWindow::createChildren()
{
    ClassroomDoorKeeper *keeper = ClassroomDoorKeeper::GetInstance();
    m_pSystemHelper.reset(new CSystemHelper);
    m_pLoadingView.reset(new CClassLoadingView(this, keeper));
    m_pLeavePopup.reset(new CCommonPopup(2, 0, 1, 1));
    connect(m_pLeavePopup.data(), &CCommonPopup::signalClickYes, this,
            &CCourvaleClassWindow::onLeaveClassRoom);
    m_pIssueView.reset(new CIssueView(this));
    m_pTrophyWidget.reset(new CTrophyWidget(this));
    // The start and end signals are connected as a pair: the first sets the TrophyAnimation mute
    // and the second lifts it, so dropping the second would leave students muted.
    connect(m_pTrophyWidget.data(), &CTrophyWidget::startTrophyAnimation, this,
            &CCourvaleClassWindow::slotStartTrophyAnimation);
    connect(m_pTrophyWidget.data(), &CTrophyWidget::endTrophyAnimation, this,
            &CCourvaleClassWindow::slotEndTrophyAnimation);
    m_pLowAudioPrompt.reset(new CLowAudioPromptWidget(this));
    m_pReloadPopup.reset(new CCommonPopup(2, 0, 1, 3));
    connect(m_pReloadPopup.data(), &CCommonPopup::signalClickYes, this, &CCourvaleClassWindow::onClickReload);
    m_pClosePopup.reset(new CCommonPopup(2, 0, 1, 3));
    connect(m_pClosePopup.data(), &CCommonPopup::signalClickYes, this, &CCourvaleClassWindow::onClickClose);
    m_pMuteGuideView.reset(new CClassMuteGuideView);
    m_pMuteConfirmPopup.reset(new CCommonPopup(2, 0, 1, 3));
    connect(m_pMuteConfirmPopup.data(), &CCommonPopup::signalClickYes, this,
            &CCourvaleClassWindow::onConfirmMuteUser);
    m_pOperateVideoPopup.reset(new CCommonPopup(2, 0, 1, 3));
    connect(m_pOperateVideoPopup.data(), &CCommonPopup::signalClickYes, this,
            &CCourvaleClassWindow::onConfirmOperateVideo);
    // Without a lobby window (a test host) these two have no lobby to call.
    m_pTokenInvalidView.reset(new CClassTokenInvalidView(m_pMainWindow));
    m_pClassTipsView.reset(new CClassTipsView(m_pMainWindow, keeper));
    m_pToastView.reset(new CClassToastView(this));
    // Has to come after m_pLoadingView is made, since it connects to that view's visibility
    // signal.
    initCorrectWords();
    m_pEvaluateView.reset(new CClassEvaluateView(m_pMainWindow, this, m_pClassManager));
    m_pShadowWindow.reset(new ShadowWindow(this));
}

// The strip is the receiver of the connection, so Qt drops the connection when the strip is
// destroyed.
void CCourvaleClassWindow::initCorrectWords()
{
    m_pCorrectWords.reset(new CCorrectWords(this));
    // The strip stays hidden while the join loading view is up.
    connect(m_pLoadingView.data(), &QWindow::visibleChanged, m_pCorrectWords.data(),
            &CCorrectWords::onPopupVisibleChanged);
}

// Must run after createChildren, because m_pShadowWindow is used without a test. Popups go in as
// covered windows, while the loading view, the low-audio prompt, the word strip and the toast are
// watched. Tiles and the mute tip come and go later and register themselves when they are made.
void CCourvaleClassWindow::registerWithOverlay()
{
    for (QWindow *window : std::initializer_list<QWindow *> {
             m_pLeavePopup.data(), m_pIssueView.data(), m_pTrophyWidget.data(), m_pReloadPopup.data(),
             m_pClosePopup.data(), m_pMuteGuideView.data(), m_pMuteConfirmPopup.data(),
             m_pOperateVideoPopup.data(), m_pTokenInvalidView.data(), m_pClassTipsView.data(),
             m_pEvaluateView.data() })
        m_pShadowWindow->addCoveredWindow(window);
    // The list is typed as QWindow pointers so that objects of different classes can share one
    // loop.
    for (QWindow *window : std::initializer_list<QWindow *> { m_pLoadingView.data(), m_pLowAudioPrompt.data(),
                                                              m_pCorrectWords.data(), m_pToastView.data() })
        m_pShadowWindow->addWatchedWindow(window);
}

// Each reset leaves a null pointer behind, which is what the guards in Toast, showTrophySeats and
// placeLowAudioPrompt test for.
void CCourvaleClassWindow::destroyChildren()
{
    // The reverse of the order they were made in.
    m_pMuteTipView.reset();
    // The overlay goes before the windows that registerWithOverlay put in its lists, so those
    // lists don't outlive them.
    m_pShadowWindow.reset();
    m_pEvaluateView.reset();
    // The strip listens to the loading view, so it goes first; hiding or destroying that view
    // later can no longer reach it.
    m_pCorrectWords.reset();
    m_pToastView.reset();
    m_pClassTipsView.reset();
    m_pTokenInvalidView.reset();
    m_pOperateVideoPopup.reset();
    m_pMuteConfirmPopup.reset();
    m_pMuteGuideView.reset();
    m_pClosePopup.reset();
    m_pReloadPopup.reset();
    m_pLowAudioPrompt.reset();
    m_pTrophyWidget.reset();
    m_pIssueView.reset();
    m_pLeavePopup.reset();
    m_pLoadingView.reset();
    m_pSystemHelper.reset();
}

// Frees the graphics memory of views that aren't on screen while keeping the view objects, so
// pointers and connections to them stay valid.
void CCourvaleClassWindow::releaseHiddenViews()
{
    for (QQuickWindow *view : std::initializer_list<QQuickWindow *> {
             m_pLoadingView.data(), m_pLeavePopup.data(), m_pIssueView.data(), m_pTrophyWidget.data(),
             m_pLowAudioPrompt.data(), m_pReloadPopup.data(), m_pClosePopup.data(), m_pMuteGuideView.data(),
             m_pMuteConfirmPopup.data(), m_pOperateVideoPopup.data(), m_pTokenInvalidView.data(),
             m_pClassTipsView.data(), m_pToastView.data(), m_pCorrectWords.data(), m_pEvaluateView.data(),
             m_pShadowWindow.data(), m_pMuteTipView.data() }) {
        // The mute tip exists only after createMuteTipView, so a null entry is normal. A visible
        // view is still drawing and is left alone.
        if (!view || view->isVisible())
            continue;
        // A view shown once would keep its scene graph, its textures and
        // its render thread's OpenGL context, and its native window the
        // X shared-memory image that the software renderer draws into.
        // Its QML stays; the next show makes the rest again. The release
        // is done by the time releaseResources returns; the view keeps its
        // scene graph between shows within a class, as before.
        const bool sceneGraph = view->isPersistentSceneGraph();
        // Both persistence flags are saved, switched off for the release and then put back. Left
        // on, they would tell Qt to keep the scene graph and the context; left off, the view would
        // lose them at each later hide.
        const bool context = view->isPersistentOpenGLContext();
        view->setPersistentSceneGraph(false);
        view->setPersistentOpenGLContext(false);
        view->releaseResources();
        view->setPersistentOpenGLContext(context);
        view->setPersistentSceneGraph(sceneGraph);
        // handle() is null while there is no native window. destroy() frees only that native
        // window, not the C++ object, and the next show creates it again.
        if (view->handle())
            view->destroy();
    }
}

void CCourvaleClassWindow::createMuteTipView()
{
    // The old tip must leave the overlay and m_popupWindows before the reset below deletes it, or
    // both would hold a pointer to a deleted window.
    removeMuteTipView();
    m_pMuteTipView.reset(new CClassMuteTipView(this));
    if (m_pShadowWindow)
        m_pShadowWindow->addWatchedWindow(m_pMuteTipView.data());
    addPopupWindow(m_pMuteTipView.data(), false, false);
}

void CCourvaleClassWindow::removeMuteTipView()
{
    if (!m_pMuteTipView)
        return;
    QWindow *tip = m_pMuteTipView.data();
    // Removes the first entry for this window and stops, as removeAt shifts the later indexes.
    for (int i = 0; i < m_popupWindows.size(); ++i) {
        if (m_popupWindows.at(i).window == tip) {
            m_popupWindows.removeAt(i);
            break;
        }
    }
    if (m_pShadowWindow)
        m_pShadowWindow->removeWatchedWindow(tip);
}

void CCourvaleClassWindow::placeLowAudioPrompt()
{
    // Centres the 520-wide prompt 80 below the top: at a width of 1280, x is 640 - 260 = 380.
    // Unlike the toast, it ignores the zoom.
    if (m_pLowAudioPrompt)
        m_pLowAudioPrompt->setGeometry(width() / 2 - 260, 80, 520, 60);
}

// The text is logged even when there is no toast view to show it.
void CCourvaleClassWindow::Toast(QString info)
{
    LOG_INFO("[CLIENT] Toast: %s", info.toUtf8().constData());
    if (!m_pToastView)
        return;
    m_pToastView->showView(info);
    const double zoom = m_zoomInfo.zoom;
    // Scales the toast's place like the tiles: with zoom 0.5 and offsetX 100, x is 540 * 0.5 + 100
    // = 370 and the width is 180.
    m_pToastView->setGeometry(int(540 * zoom + m_zoomInfo.offsetX), int(385 * zoom + m_zoomInfo.offsetY),
                              int(360 * zoom), int(40 * zoom));
}

void CCourvaleClassWindow::onClickCorrectWords()
{
    // Only a teacher's click means something to the page.
    if (m_eRoleType != Role_Teacher)
        return;
    LOG_INFO("[CLIENT] onClickCorrectWords");
    // The event carries no value; its name alone tells the page about the click.
    if (m_pCefWindow)
        m_pCefWindow->broadcastEvent(QStringLiteral("CorrectWordsClickCallback"),
                                     QCefEvent("CorrectWordsClickCallback"));
}

// Builds the JSON text that UploadIssue sends. targets is itself JSON text and is parsed first, so
// that it goes in as a real array or object and not as a quoted string.
QString CCourvaleClassWindow::helpSeekingValue(const QString &title, const QString &detail,
                                               const QString &targets)
{
    Json::Value object(Json::objectValue);
    object["title"] = title.toStdString();
    object["detail"] = detail.toStdString();
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const std::string text = targets.toStdString();
    Json::Value parsed;
    std::string errors;
    // If targets doesn't parse, the object goes out with title and detail only; the parser's
    // message in errors isn't used.
    if (reader->parse(text.data(), text.data() + text.size(), &parsed, &errors)) {
        // For this one title, compared without regard to case, the list moves to another key. With
        // targets "[7,9]", studentList becomes [7,9] and targets an empty array; for other titles
        // targets is [7,9] and there is no studentList.
        if (title.compare(QLatin1String(KXConstants::BLOCK_CAMERA_ENTIRELY), Qt::CaseInsensitive) == 0) {
            object["targets"] = Json::Value(Json::arrayValue);
            object["studentList"] = parsed;
        } else {
            object["targets"] = parsed;
        }
    }
    return styledJson(object);
}

// Sends the issue to the page, which has to do the rest. Without a browser window the issue is
// dropped, with only the debug line logged.
void CCourvaleClassWindow::UploadIssue(QString title, QString detail, QString targets)
{
    LOG_DEBUG("[CLIENT] upload issue");
    if (!m_pCefWindow)
        return;
    QCefEvent event("HelpSeeking");
    event.setStringProperty(QStringLiteral("value"), helpSeekingValue(title, detail, targets));
    m_pCefWindow->broadcastEvent(QStringLiteral("HelpSeeking"), event);
}

// Called by the Yes signal of m_pReloadPopup. It reloads nothing itself but reports code 6 to the
// page.
void CCourvaleClassWindow::onClickReload()
{
    onConfirmClose(6);
}

void CCourvaleClassWindow::onClickClose()
{
    onConfirmClose(1);
}

// Tells the page which popup was confirmed, as {"code":6} for reload or {"code":1} for close.
// Nothing in the window changes here, so any action has to follow from the page's answer to the
// event.
void CCourvaleClassWindow::onConfirmClose(int nCode)
{
    Json::Value object(Json::objectValue);
    object["code"] = nCode;
    if (m_pCefWindow) {
        QCefEvent event("CloseConfirmCallback");
        event.setBoolProperty(QStringLiteral("success"), true);
        event.setStringProperty(QStringLiteral("value"), styledJson(object));
        m_pCefWindow->broadcastEvent(QStringLiteral("CloseConfirmCallback"), event);
    }
    // Logged even when no browser window was there to receive the event.
    LOG_INFO("[CLIENT] onConfirmClose code:%d", nCode);
}
