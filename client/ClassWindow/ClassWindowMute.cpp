// The reasons for which the class window keeps the local microphone stream
// muted: the trophy animation, the page's background audio and the notice
// sound each add and remove their own reason, and the stream is muted while
// any reason is left, so that one of them ending does not unmute during
// another.
#include "ClassWindow/CCourvaleClassWindow.h"

#include "Agora/AgoraEngine.h"
#include "common/ClientLog.h"

namespace {
const char *reasonName(CCourvaleClassWindow::MuteReason reason)
{
    switch (reason) {
    case CCourvaleClassWindow::MuteReason::TrophyAnimation:
        return "trophy animation";
    case CCourvaleClassWindow::MuteReason::BackgroundPlay:
        return "background play";
    case CCourvaleClassWindow::MuteReason::NoticeSound:
        return "notice sound";
    }
    return "";
}
} // namespace

void CCourvaleClassWindow::setMuteReason(MuteReason reason, bool on)
{
    const bool wasMuted = m_muteReasons != 0;
    if (on)
        m_muteReasons |= int(reason);
    else
        m_muteReasons &= ~int(reason);
    const bool muted = m_muteReasons != 0;
    LOG_INFO("[CLIENT] mute reason %s %s, microphone %s", reasonName(reason), on ? "on" : "off",
             muted ? "muted" : "open");
    if (muted != wasMuted)
        applyLocalAudioMute(muted);
}

void CCourvaleClassWindow::clearMuteReasons()
{
    if (m_muteReasons == 0)
        return;
    m_muteReasons = 0;
    applyLocalAudioMute(false);
}

void CCourvaleClassWindow::applyLocalAudioMute(bool muted)
{
    if (AgoraEngine *engine = AgoraEngine::GetInstance())
        engine->muteLocalAudioStream(muted);
}
