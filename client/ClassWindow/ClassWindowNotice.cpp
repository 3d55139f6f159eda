// Notice sounds for the student, the page's position in the lesson, the
// reload and leave confirmations the page asks for, and the class restart.
#include "ClassWindow/CCourvaleClassWindow.h"

#include "BaseWindow/CCommonPopup.h"
#include "ClassWindow/CRoleView.h"
#include "common/CGlobalLanguage.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "common/CorvaleAppBase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {
// Plays one numbered sound at a time for a student and tells the page through a single event name
// when it is over, with success true after playback and false when the file was missing and a
// timer stood in for it. Playback holds its own mute reason on the microphone, and a new sound
// stops the previous one first. Page positions arrive as JSON and change both numbers or neither.
// A close request picks a popup, or leaves at once, by its code, the class state and the teacher's
// presence. A reload leaves the class before joining the same course again.
const char *const kAfterClassLeaveText = "离开教室后不可以继续上课啦，确认要离开么？";

std::unique_ptr<NoticePlayer> mediaNoticePlayer()
{
    return std::make_unique<MediaNoticePlayer>();
}

// A function-local static: one factory is shared by all class windows and is set up on first use.
NoticePlayerFactory &noticePlayerFactory()
{
    static NoticePlayerFactory factory = mediaNoticePlayer;
    return factory;
}

// Without an application or language object the key itself is returned, so a popup then shows
// IDS_CLASSTIPS_EXIT instead of an empty text.
QString translated(const char *key)
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    CGlobalLanguage *language = app ? app->globalLanguage() : nullptr;
    const QString name = QString::fromLatin1(key);
    return language ? language->GetTranslationStr(name) : name;
}
} // namespace

// An empty function restores the media player. playSound asks the factory only while the window
// has no player, so a change here does not replace a player that already exists.
void CCourvaleClassWindow::setNoticePlayerFactory(NoticePlayerFactory factory)
{
    noticePlayerFactory() = factory ? std::move(factory) : NoticePlayerFactory(mediaNoticePlayer);
}

QString CCourvaleClassWindow::noticeSoundPath(int index)
{
    // Index 3 gives sound/notice_3.mp3 beside the executable. An index without a sound is caught
    // later, by the file check in playSound.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/sound/notice_%1.mp3").arg(index);
}

void CCourvaleClassWindow::onPlayNoticeSound(const QVariantList &arguments)
{
    LOG_DEBUG("[CLIENT] onPlayNoticeSound");
    // The type must be exactly Int: a double 3.0 or the string "3" is dropped without conversion,
    // and no end event follows.
    if (m_eRoleType != Role_Student || arguments.isEmpty() || arguments.at(0).type() != QVariant::Int)
        return;
    const int index = arguments.at(0).toInt();
    LOG_INFO("[CLIENT] onPlayNoticeSound index: %d", index);
    playSound(index);
}

void CCourvaleClassWindow::onStopNoticeSound(const QVariantList &)
{
    LOG_DEBUG("[CLIENT] onStopNoticeSound");
    if (m_eRoleType == Role_Student)
        stopSound();
}

void CCourvaleClassWindow::playSound(int index)
{
    // Besides ending the previous sound, this withdraws a missing-file timer still running, so the
    // page gets no late end event from the earlier notice.
    stopSound();
    const QString path = noticeSoundPath(index);
    if (!QFileInfo(path).isFile()) {
        // No sound: the page hears of the end once the notice time is up.
        LOG_ERROR("[CLIENT] playSound no file: %s", path.toUtf8().constData());
        CommonFunc::restartTimer(&m_noticeTimer, m_intervals.notice);
        return;
    }
    // Made for the first sound and kept for later ones, so stateChanged is connected once and one
    // end is not reported twice.
    if (!m_pNoticePlayer) {
        LOG_DEBUG("[CLIENT] playSound create QMediaPlayer");
        m_pNoticePlayer = noticePlayerFactory()();
        connect(m_pNoticePlayer.get(), &NoticePlayer::stateChanged, this,
                &CCourvaleClassWindow::SendNoticeSoundOver);
    }
    LOG_INFO("[CLIENT] playSound mp3Path:%s", path.toUtf8().constData());
    m_pNoticePlayer->setMedia(QUrl::fromLocalFile(path));
    // Set before play(), because SendNoticeSoundOver ignores state changes while the flag is
    // false.
    m_bNoticeSoundPlaying = true;
    m_pNoticePlayer->play();
    setMuteReason(MuteReason::NoticeSound, true);
}

// A silent end: the page gets no event. The cleared flag makes SendNoticeSoundOver return before
// its own unmuting, so the mute reason has to be removed here too.
void CCourvaleClassWindow::stopSound()
{
    CommonFunc::stopTimer(&m_noticeTimer);
    if (!m_pNoticePlayer || m_pNoticePlayer->state() != QMediaPlayer::PlayingState)
        return;
    LOG_INFO("[CLIENT] stopSound");
    // Cleared first: the stop's own state change sends no end event.
    m_bNoticeSoundPlaying = false;
    m_pNoticePlayer->stop();
    setMuteReason(MuteReason::NoticeSound, false);
}

void CCourvaleClassWindow::SendNoticeSoundOver(QMediaPlayer::State state)
{
    LOG_INFO("[CLIENT] SendNoticeSoundOver current state: %d", int(state));
    if (m_bPreview)
        return;
    // Only a change to stopped while the flag is set counts as the end; the change to playing and
    // a stop made by stopSound are passed over.
    if (!m_bNoticeSoundPlaying || state != QMediaPlayer::StoppedState)
        return;
    if (m_pCefWindow) {
        QCefEvent event("SendNoticeSoundOver");
        event.setBoolProperty(QStringLiteral("success"), true);
        m_pCefWindow->broadcastEvent(QStringLiteral("SendNoticeSoundOver"), event);
    }
    setMuteReason(MuteReason::NoticeSound, false);
    LOG_INFO("[CLIENT] SendNoticeSoundOver success");
}

void CCourvaleClassWindow::onSetCurrentPage(const QVariantList &arguments)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onSetCurrentPage: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    LOG_DEBUG("[CLIENT] onSetCurrentPage");
    if (arguments.isEmpty() || arguments.at(0).type() != QVariant::String)
        return;
    const QString text = arguments.at(0).toString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        LOG_ERROR("[CLIENT] onSetCurrentPage parse error failed. \n\tinfo:%s", text.toUtf8().constData());
        return;
    }
    // Whole numbers only: 2.5 or "2" leave the page where it was.
    auto wholeNumber = [](const QJsonValue &value, int *out) {
        const double number = value.toDouble();
        if (!value.isDouble() || number != double(int(number)))
            return false;
        *out = int(number);
        return true;
    };
    const QJsonObject page = document.object();
    int current = 0;
    int total = 0;
    // Both numbers must pass before either is stored: {"current":3,"total":12} sets 3 and 12,
    // while {"current":3} keeps the old pair.
    if (wholeNumber(page.value(QStringLiteral("current")), &current)
        && wholeNumber(page.value(QStringLiteral("total")), &total)) {
        m_nCurrentPage = current;
        m_nTotalPage = total;
    }
}

void CCourvaleClassWindow::onCloseConfirmModal(const QVariantList &arguments)
{
    if (arguments.isEmpty() || arguments.at(0).type() != QVariant::String)
        return;
    // A missing or non-numeric code reads as 0.
    const int code
        = CommonFunc::jsonObjectFromString(arguments.at(0).toString()).value(QStringLiteral("code")).toInt();
    LOG_INFO("[CLIENT] onCloseConfirmModal close code: %d", code);
    if (code == Offline_Restart) {
        // Place and size are taken at each request, so the popup covers the class window even
        // after that was moved or resized.
        m_pReloadPopup->setPosition(position());
        m_pReloadPopup->resize(size());
        m_pReloadPopup->showView(translated("IDS_CLASSTIPS_RELOAD"));
    } else if (code == Offline_Normal) {
        m_pClosePopup->setPosition(position());
        m_pClosePopup->resize(size());
        m_pClosePopup->SetBtnOkPath(QStringLiteral("ClassWindow/CommonPopup/common_button_ok1.png"));
        m_pClosePopup->SetBtnCancelPath(QStringLiteral("ClassWindow/CommonPopup/common_button_cancel1.png"));
        // Before and during class the translated exit question is asked. In other states a
        // question comes only while the teacher is online; otherwise the window goes straight to
        // onClickClose without a popup.
        if (m_eClassState == ClassState_Before || m_eClassState == ClassState_InClass)
            m_pClosePopup->showView(translated("IDS_CLASSTIPS_EXIT"));
        else if (m_pTeacherView && m_pTeacherView->isOnline())
            m_pClosePopup->showView(QString::fromUtf8(kAfterClassLeaveText));
        else
            onClickClose();
    }
}

void CCourvaleClassWindow::onReloadClass()
{
    LOG_INFO("[CLIENT] onReloadClass");
    // A copy, because OfflineClass runs before the join, which must use the course as it was
    // before leaving.
    const ZorvanCourse course = m_zorvanCourse;
    OfflineClass(Offline_Restart);
    ClassroomDoorKeeper::GetInstance()->JoinCourse(
        course.courseId, uint(course.courseType), uint(course.level), uint(course.realUnit),
        uint(course.lesson), course.startTime, course.topic, course.certificate, false);
}
