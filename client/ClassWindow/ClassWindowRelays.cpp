// The media engine's events relayed to the participants' tiles and to the
// page while the class window is connected to the engine: speaking volumes,
// the local network quality, first video frames, and participants joining
// and leaving the channel. A uid without a tile is ignored.
#include "ClassWindow/CCourvaleClassWindow.h"

#include "ClassWindow/CRoleIconView.h"
#include "ClassWindow/CRoleView.h"
#include "common/ClientLog.h"
#include "services/WsDataAVQuality.h"
#include "services/WsDataNetworkMachine.h"

#include <json/json.h>

// Turns engine callbacks into calls on the participants' tiles. Each callback resolves a uid to
// the teacher's tile or to a student's, and volume and quality also go to the matching icon tile.
// Network readings pass a time limit first, are then reduced to one good-or-bad flag, and that
// flag goes to the local user's tiles and to the page as JSON. First-frame flags are kept by uid,
// so applying a class state later can replay a frame to a tile created after it arrived.
bool CCourvaleClassWindow::networkQualityGood(const ClassNetworkConfig &config, int txQuality, int rxQuality)
{
    // A zero quality (unknown) counts as bad unless the server says otherwise.
    const bool known = !config.zeroBad || txQuality * rxQuality >= 1;
    // Larger readings mean worse quality. With both factors 0.5 and factorQ 3, readings 2 and 3
    // give 2.5 and pass, while 3 and 3 give 3.0 and fail, since the limit itself is not good.
    const float weighted = float(txQuality) * config.factorA + float(rxQuality) * config.factorB;
    return known && weighted < config.factorQ;
}

QString CCourvaleClassWindow::networkQualityValue(int uid, bool good)
{
    Json::Value value(Json::objectValue);
    value["uid"] = uid;
    value["quality"] = good;
    return QString::fromStdString(Json::StyledWriter().write(value));
}

void CCourvaleClassWindow::onAudioVolumeIndication(uint uid, int volume)
{
    // The engine reports the local user as uid 0 in volume callbacks, so it is replaced before any
    // lookup or the microphone check below.
    if (uid == 0)
        uid = uint(m_nUserId);
    const int id = int(uid);
    if (m_pTeacherView && m_pTeacherView->getUid() == id) {
        m_pTeacherView->setVolume(volume);
        if (m_pTeacherIconView)
            m_pTeacherIconView->setVolume(volume);
    } else {
        CRoleView *view = studentView(id);
        CRoleIconView *icon = studentIconView(id);
        if (view && icon) {
            view->setVolume(volume);
            icon->setVolume(volume);
        }
    }
    if (id == m_nUserId && m_eRoleType == Role_Teacher && m_lowMicConfig.lowMicDetectEnable)
        onLocalRecorderStateChanged(volume);
}

void CCourvaleClassWindow::onNetworkQuality(int txQuality, int rxQuality)
{
    if (m_pNetMachineData && m_dataCollectionConfig.netMachine) {
        m_pNetMachineData->tx = txQuality;
        m_pNetMachineData->rx = rxQuality;
    }
    // The period is in seconds and the clock in milliseconds: with a period of 2, a reading at
    // exactly 2000 ms is still skipped. Widening to 64 bits first keeps the product from
    // overflowing.
    if (m_networkQualityClock.elapsed() <= qint64(m_networkConfig.period) * 1000)
        return;
    // Restarting before the login check means a reading that arrives before login also uses up the
    // period.
    m_networkQualityClock.restart();
    if (!m_bLoginClassRoom)
        return;
    const bool good = networkQualityGood(m_networkConfig, txQuality, rxQuality);
    if (m_networkConfig.show && m_eRoleType != Role_Observer) {
        if (m_eRoleType == Role_Teacher && m_pTeacherView) {
            m_pTeacherView->setNetworkGood(good);
            if (m_pTeacherIconView)
                m_pTeacherIconView->setNetworkGood(good);
        } else {
            CRoleView *view = studentView(m_nUserId);
            CRoleIconView *icon = studentIconView(m_nUserId);
            if (view && icon) {
                view->setNetworkGood(good);
                icon->setNetworkGood(good);
            }
        }
    }
    if ((m_eRoleType == Role_Teacher || m_eRoleType == Role_Student) && m_networkConfig.upload
        && m_pCefWindow) {
        QCefEvent event("SendNetworkQuality");
        event.setStringProperty(QStringLiteral("value"), networkQualityValue(m_nUserId, good));
        m_pCefWindow->broadcastEvent(QStringLiteral("SendNetworkQuality"), event);
    }
}

void CCourvaleClassWindow::onFirstLocalVideoFrame(int, int, int)
{
    if (CRoleView *view = tileOfUid(m_nUserId))
        view->onVideoFrame();
}

void CCourvaleClassWindow::onFirstRemoteVideoFrame(uint uid, int, int, int)
{
    // Recorded even when no tile exists yet, because applyTeacher and applyStudents read it.
    m_firstRemoteFrame[uid] = true;
    LOG_INFO("[CLIENT] onFirstRemoteVideoFrame uid:%d", int(uid));
    if (CRoleView *view = tileOfUid(int(uid)))
        view->onVideoFrame();
}

void CCourvaleClassWindow::onUserJoined(uint uid, int)
{
    if (CRoleView *view = tileOfUid(int(uid)))
        view->onUserJoined();
}

void CCourvaleClassWindow::onUserOffline(uint uid, int)
{
    m_firstRemoteFrame[uid] = false;
    if (CRoleView *view = tileOfUid(int(uid)))
        view->onUserOffline();
    if (m_pAVQualityData && m_dataCollectionConfig.videoQuality)
        m_pAVQualityData->removeRemoteVideo(int(uid));
}
