// The class window's tile controls: trophies for everyone and the trophy
// animation, all students' sound, the local microphone during background
// audio, and the page's network marks on the tiles.
#include "ClassWindow/CCourvaleClassWindow.h"

#include "common/ClientLog.h"

#include <QJsonDocument>
#include <QJsonObject>

void CCourvaleClassWindow::slotStartTrophyAnimation()
{
    LOG_INFO("[CLIENT] start trophy animation.");
    // The student's voice is off while the celebration plays.
    if (m_eRoleType != Role_Teacher)
        setMuteReason(MuteReason::TrophyAnimation, true);
}

void CCourvaleClassWindow::slotEndTrophyAnimation()
{
    LOG_INFO("[CLIENT] end trophy animation.");
    if (m_eRoleType != Role_Teacher)
        setMuteReason(MuteReason::TrophyAnimation, false);
}

void CCourvaleClassWindow::onBackgroundPlayMuteAll(const QVariantList &arguments)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onBackgroundPlayMuteAll: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    if (m_bPreview) {
        LOG_ERROR("[CLIENT] Error preview call onBackgroundPlayMuteAll");
        return;
    }
    if (arguments.size() != 1 || arguments.at(0).type() != QVariant::String) {
        LOG_ERROR("[CLIENT] arguments error onBackgroundPlayMuteAll size:%d", int(arguments.size()));
        return;
    }
    const QString text = arguments.at(0).toString();
    LOG_INFO("[CLIENT] onBackgroundPlayMuteAll: \n\tinfo:%s", text.toUtf8().constData());
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return;
    const QJsonObject info = doc.object();
    const QJsonValue target = info.value(QStringLiteral("targetid"));
    // Only the page's background audio for the local user mutes it.
    if (!target.isDouble() || target.toDouble() != double(m_nUserId))
        return;
    setMuteReason(MuteReason::BackgroundPlay, info.value(QStringLiteral("enable")).toBool());
}
