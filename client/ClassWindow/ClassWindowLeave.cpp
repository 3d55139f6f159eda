/*
 * Takes the window out of a class, whatever the reason for leaving. OfflineClass silences the
 * engine, leaves the channel, frees the tiles and the browser, then either answers a pending join
 * or shows a popup, and clears the class state once the window is hidden. Leaving the channel ends
 * separately: the engine's callback starts a short timer, and finishChannelLeave then marks the
 * channel as left and stops the engine. m_nChannelState ties the two paths together, going to 3
 * when the leave is requested and to 0 when it is done.
 */
#include "ClassWindow/CCourvaleClassWindow.h"

#include "Agora/AgoraEngine.h"
#include "BaseWindow/CCommonPopup.h"
#include "ClassWindow/CClassEvaluateView.h"
#include "ClassWindow/CClassMuteGuideView.h"
#include "ClassWindow/CClassTipsView.h"
#include "ClassWindow/CClassTokenInvalidView.h"
#include "ClassWindow/CCorrectWords.h"
#include "ClassWindow/CRoleIconView.h"
#include "ClassWindow/CRoleView.h"
#include "common/CGlobalLanguage.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "common/CorvaleAppBase.h"

#include <malloc.h>

namespace {
constexpr int kManyTimeoutsCode = 11000;
const char *const kManyTimeoutsText = "enter class failed 11000 many time";

// Without an application object or a language table the key itself is returned, so the user still
// sees some text.
QString translated(const QString &key)
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    CGlobalLanguage *language = app ? app->globalLanguage() : nullptr;
    return language ? language->GetTranslationStr(key) : key;
}
} // namespace

void CCourvaleClassWindow::DoorKeeperOfflineClass()
{
    OfflineClass(Offline_Cancel);
}

void CCourvaleClassWindow::onLeaveClassRoom()
{
    OfflineClass(Offline_Taskbar);
}

void CCourvaleClassWindow::OfflineClass(int nModel)
{
    LOG_INFO("[CLIENT] offline class: \n\tmodel:%d", nModel);
    AgoraEngine *engine = AgoraEngine::GetInstance();
    if (engine)
        engine->disableAllBundles();
    // Stays empty for a reason that has no entry in the table; the error and popup text are then
    // empty too.
    QString key;
    if (m_offlineInfoKeys.contains(nModel)) {
        key = m_offlineInfoKeys.value(nModel);
        LOG_INFO("[CLIENT] offline class: \n\tmodel:%d, \n\tinfo:%s", nModel, key.toUtf8().constData());
    }
    if (m_pCorrectWords)
        m_pCorrectWords->hideCorrectWords();
    // A preview does not leave a channel here. Clearing the login flag keeps a second call from
    // leaving the same channel again.
    if (!m_bPreview && m_bLoginClassRoom) {
        if (engine)
            engine->leaveChannel();
        m_nChannelState = 3;
        m_bLoginClassRoom = false;
        LOG_INFO("Change agora channel state to AGORA_CHANNEL_STATE_DISCONNECTING");
    }
    CommonFunc::stopTimer(&m_netMachineTimer);
    CommonFunc::stopTimer(&m_videoQualityTimer);
    // Leaving only the channel ends here: the page, the tiles, the course and the other timers
    // stay as they are.
    if (nModel == Offline_LeaveChannel)
        return;

    // Recorded before the next steps reset the class state.
    recordOfflineClass(nModel);
    stopDetectClassState();
    SetServerClassStateImpl(0);
    removeTeacherTiles();
    removeStudentTiles();
    removeMuteTipView();
    hidePopups();
    ReleaseBrowser();
    // m_leaveChannelTimer is left out on purpose of this list's effect: it must still fire for
    // finishChannelLeave to run.
    for (QTimer *timer :
         { &m_noticeTimer, &m_muteGuideTimer, &m_joinTimer, &m_joinQuitTimer, &m_channelStateTimer,
           &m_recorderTimer, &m_voicelessTimer, &m_noMicVoicelessTimer, &m_loadTimer })
        CommonFunc::stopTimer(timer);
    onStopNoticeSound(QVariantList());

    const QString text = key.isEmpty() ? QString() : translated(key);
    // A course held here means that a join still waits for its answer. Leaving by taskbar,
    // normally or by cancel answers 0 with no error; other reasons answer 1 with the translated
    // text, or the special timeout code.
    if (m_pJoinCourse) {
        int code = 1;
        QString error = text;
        if (nModel == Offline_Taskbar || nModel == Offline_Normal || nModel == Offline_Cancel) {
            code = 0;
            error.clear();
        } else if (nModel == Offline_InitTimeout || nModel == Offline_ClientInitFailed) {
            // The first two timeouts raise the count to 1 and 2 and answer with code 1; from the
            // third on the answer is 11000.
            if (m_nJoinTimeoutCount < 2) {
                ++m_nJoinTimeoutCount;
            } else {
                code = kManyTimeoutsCode;
                error = QString::fromLatin1(kManyTimeoutsText);
                LOG_INFO("[CLIENT] enter class failed 11000 many time");
            }
        }
        // The member is cleared before the signal goes out, so a slot that starts another join
        // does not have its course wiped afterwards, and this one is not answered twice.
        const QSharedPointer<ZorvanCourse> course = m_pJoinCourse;
        m_pJoinCourse.reset();
        emit signalDoorKeeperJoinFinished(course, code, error);
    } else if (nModel == Offline_ClassOver || nModel == Offline_WebInitFailed || nModel == Offline_WsFailed
               || nModel == Offline_Render) {
        m_pLeavePopup->setPosition(position());
        m_pLeavePopup->resize(size());
        m_pLeavePopup->showView(text);
    }

    // The signal needs m_zorvanCourse and m_bPreview, which resetClassState clears below, so it
    // has to be sent first.
    if ((nModel == Offline_Taskbar || nModel == Offline_Normal || nModel == Offline_Cancel) && isVisible()) {
        emit signalShowClass(false, m_bPreview, m_zorvanCourse);
        safe_hide();
    }
    // While the leave popup is up over a visible window, the class state is kept.
    if (!isVisible()) {
        resetClassState();
        releaseHiddenViews();
    }
}

void CCourvaleClassWindow::onLeavedChannelSuccess(agora::rtc::RtcStats stats)
{
    recordLeaveChannel(stats);
    LOG_INFO("Receive leave channel success signal");
    // The channel counts as left a moment later: a join asked for before
    // then waits for it.
    m_leaveChannelTimer.setSingleShot(true);
    // A repeated callback before the timer fires must not connect the slot twice, or the leave
    // would be finished twice.
    connect(&m_leaveChannelTimer, &QTimer::timeout, this, &CCourvaleClassWindow::finishChannelLeave,
            Qt::UniqueConnection);
    CommonFunc::restartTimer(&m_leaveChannelTimer, m_intervals.leaveChannel);
}

void CCourvaleClassWindow::finishChannelLeave()
{
    m_nChannelState = 0;
    LOG_INFO("Change agora channel state to AGORA_CHANNEL_STATE_DISCONNECTED");
    stopAgoraEngine();
    // Drops the timer's connections; the next leave makes them anew.
    disconnect(&m_leaveChannelTimer, nullptr, nullptr, nullptr);
    // The class's page, tiles and media buffers are freed by now, but glibc
    // keeps freed heap inside its arenas: without this the lobby would carry
    // the class's peak memory on.
    malloc_trim(0);
}

void CCourvaleClassWindow::onClassOver(const QVariantList &)
{
    // The page ends the class itself, with Close.
    LOG_INFO("[CLIENT] onClassOver \neCourseType=%d \neClassState=%d", m_zorvanCourse.courseType,
             int(m_eClassState));
}

// The list uses the common base class so that one loop serves all popups; null ones are passed
// over.
void CCourvaleClassWindow::hidePopups()
{
    for (CBaseZoomWindow *popup : std::initializer_list<CBaseZoomWindow *> {
             m_pLeavePopup.data(), m_pReloadPopup.data(), m_pClosePopup.data(), m_pMuteConfirmPopup.data(),
             m_pOperateVideoPopup.data(), m_pMuteGuideView.data(), m_pClassTipsView.data(),
             m_pTokenInvalidView.data(), m_pEvaluateView.data() }) {
        if (popup && popup->isVisible())
            popup->safe_hide();
    }
}

// Puts the fields back to a student outside any class. The channel state is not touched, as
// finishChannelLeave may still have to set it.
void CCourvaleClassWindow::resetClassState()
{
    m_bInClassRoom = false;
    m_bLoginClassRoom = false;
    m_bPreview = false;
    m_bNoticeSoundPlaying = false;
    m_bWebLogged = false;
    m_bInitClass = false;
    m_zorvanCourse.Reset();
    m_sIssueList.clear();
    m_sTagList.clear();
    m_sRole = QStringLiteral("student");
    m_eRoleType = Role_Student;
    m_studentList = QJsonValue();
    m_sTeacherName.clear();
    m_nCurrentPage = 0;
    m_nTotalPage = 0;
    m_bStageStatus = false;
    m_firstRemoteFrame.clear();
    clearMuteReasons();
}
