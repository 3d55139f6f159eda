// The class window's two background duties after the RTC channel is joined:
// the teacher's microphone watch (low voice, silence, no level reports) and
// the quality reports the page asks for ("dataCollection").
#include "ClassWindow/CCourvaleClassWindow.h"

#include "ClassWindow/CLowAudioPromptWidget.h"
#include "ClassWindow/CRoleView.h"
#include "DownloadManager/JsonRead.h"
#include "common/ClientLog.h"
#include "common/ClientSystemInfo.h"
#include "common/CommonFunc.h"
#include "common/CorvaleAppBase.h"
#include "services/WsDataAVQuality.h"
#include "services/WsDataLocalVideo.h"
#include "services/WsDataNetworkMachine.h"
#include "services/WsDataRemoteVideo.h"
#include "services/ZorvanDataCenter.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Null when there is no application object, so callers must check the result.
QSharedPointer<ZorvanDataCenter> center()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    return app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
}

QString indented(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
} // namespace

// Returns a reference to one static function object shared by all windows. Assigning through it
// replaces the source of the RAM text for every later report.
std::function<QString()> &CCourvaleClassWindow::ramUsageSource()
{
    static std::function<QString()> source = [] { return GetRamUsage(); };
    return source;
}

// Sets up the timers without starting them. They repeat, so a warning comes again after each
// interval while the condition lasts. Call it once per window: these are plain connections, and a
// second call would run each slot twice per tick. The two voiceless timers share one slot.
void CCourvaleClassWindow::initMicWatch()
{
    for (QTimer *timer : { &m_recorderTimer, &m_voicelessTimer, &m_noMicVoicelessTimer, &m_netMachineTimer,
                           &m_videoQualityTimer })
        timer->setSingleShot(false);
    connect(&m_recorderTimer, &QTimer::timeout, this, &CCourvaleClassWindow::onRecorderTimerTrigger);
    connect(&m_voicelessTimer, &QTimer::timeout, this, &CCourvaleClassWindow::onVoicelessTimerTrigger);
    connect(&m_noMicVoicelessTimer, &QTimer::timeout, this, &CCourvaleClassWindow::onVoicelessTimerTrigger);
    connect(&m_netMachineTimer, &QTimer::timeout, this, &CCourvaleClassWindow::onCollectDataNetMachine);
    connect(&m_videoQualityTimer, &QTimer::timeout, this, &CCourvaleClassWindow::onCollectDataVideoQuality);
}

// Must run after m_nUserId is set and before statistics are to be kept, as the handlers below drop
// them while the records are null. The flags start as "loud enough" and "not silent", so a first
// quiet report already counts as a change and starts its timer.
void CCourvaleClassWindow::createQualityRecords()
{
    m_pNetMachineData.reset(new WsDataNetworkMachine(m_nUserId));
    m_pAVQualityData.reset(new WsDataAVQuality);
    m_bAboveLowMicThreshold = true;
    m_bBelowNonMicThreshold = false;
}

// The intervals are multiplied by 1000 for the timers, so 10 becomes 10000. An interval of 0 or
// less leaves its timer unstarted; a zero QTimer would fire without pause.
void CCourvaleClassWindow::startDataCollectionTimers()
{
    const ClassDataCollectionConfig &c = m_dataCollectionConfig;
    if (c.netMachine && c.netMachineInterval > 0)
        CommonFunc::restartTimer(&m_netMachineTimer, JsonRead::toInteger<int>(c.netMachineInterval * 1000));
    if (c.videoQuality && c.videoQualityInterval > 0)
        CommonFunc::restartTimer(&m_videoQualityTimer,
                                 JsonRead::toInteger<int>(c.videoQualityInterval * 1000));
}

// ---- the microphone watch --------------------------------------------------

void CCourvaleClassWindow::onLocalRecorderStateChanged(int volume)
{
    // Only the teacher's client watches its microphone.
    if (m_eRoleType != Role_Teacher || !m_lowMicConfig.lowMicDetectEnable)
        return;
    // Only a crossing of the threshold touches the timer. With a threshold of 20, the volumes 30,
    // 15, 10, 25 start it at 15, leave it running at 10 and stop it at 25. A volume equal to the
    // threshold counts as loud enough.
    const bool above = volume >= m_lowMicConfig.lowMicThreshold;
    if (m_bAboveLowMicThreshold && !above) {
        LOG_INFO("onLocalRecorderStateChanged start RecorderTimer");
        CommonFunc::restartTimer(&m_recorderTimer, m_lowMicConfig.lowMicInterval);
    } else if (!m_bAboveLowMicThreshold && above) {
        LOG_INFO("onLocalRecorderStateChanged reset RecorderTimer");
        CommonFunc::stopTimer(&m_recorderTimer);
    }
    m_bAboveLowMicThreshold = above;
    // The low voice check above runs before class as well, the silence check below only from
    // ClassState_InClass on.
    if (m_eClassState < ClassState_InClass)
        return;

    // Here a volume equal to the threshold counts as silent, unlike in the low voice check.
    const bool silent = volume <= m_lowMicConfig.nonMicThreshold;
    if (!m_bBelowNonMicThreshold && silent) {
        LOG_INFO("onLocalRecorderStateChanged start VoicelessTimer");
        CommonFunc::restartTimer(&m_voicelessTimer, m_lowMicConfig.nonMicInterval);
    } else if (m_bBelowNonMicThreshold && !silent) {
        LOG_INFO("onLocalRecorderStateChanged reset VoicelessTimer");
        CommonFunc::stopTimer(&m_voicelessTimer);
        // Sent whenever a silence ends, even if it was too short for a warning to have gone out.
        SendVoicelessWarning(false);
    }
    // Every report pushes the no-report timer back; it is idle while a
    // silence is timed.
    CommonFunc::restartTimer(&m_noMicVoicelessTimer, m_lowMicConfig.nonMicInterval);
    // Both timers lead to the same slot, so with both running one silence would be reported twice.
    // If the reports stop during a silence, the voiceless timer goes on and still gives the
    // warning.
    if (m_voicelessTimer.isActive()) {
        LOG_INFO("onLocalRecorderStateChanged reset NoMicVoicelessTimer");
        CommonFunc::stopTimer(&m_noMicVoicelessTimer);
    }
    // Stored last, because the comparisons above need the value from the previous report.
    m_bBelowNonMicThreshold = silent;
}

// Asked when a timer fires, not when it starts, so audio switched off in the meantime raises no
// warning.
bool CCourvaleClassWindow::teacherAudioWatched() const
{
    return m_eRoleType == Role_Teacher && m_pTeacherView && m_pTeacherView->funcInfo().audio_enable;
}

// Reached when no report has brought the volume back to the threshold for a whole interval. The
// event is recorded even if there is no prompt widget to show.
void CCourvaleClassWindow::onRecorderTimerTrigger()
{
    if (!teacherAudioWatched())
        return;
    recordLowMicDetected();
    LOG_INFO("[CLIENT] Low Mic Sound Detected");
    if (m_pLowAudioPrompt)
        m_pLowAudioPrompt->showPrompt();
}

// Serves both the timed silence and the lack of level reports; the page gets the same warning for
// either.
void CCourvaleClassWindow::onVoicelessTimerTrigger()
{
    if (!teacherAudioWatched())
        return;
    LOG_WARN("[CLIENT] Teacher voiceless Detected");
    SendVoicelessWarning(true);
}

// The page is told true by the timers and false when the volume rises again.
void CCourvaleClassWindow::SendVoicelessWarning(bool voiceless)
{
    sendPageEvent("soundDetect",
                  CommonFunc::jsonObjectToString({ { QStringLiteral("voiceless"), voiceless } }));
}

// ---- statistics --------------------------------------------------------------

void CCourvaleClassWindow::onRtcStats(double cpuAppUsage, double cpuTotalUsage)
{
    // The handlers for statistics only overwrite the latest figures; sending is left to the
    // collection timers. Figures for a report that is switched off are dropped.
    if (!m_pNetMachineData || !m_dataCollectionConfig.netMachine)
        return;
    m_pNetMachineData->cpuA = cpuAppUsage;
    m_pNetMachineData->cpuT = cpuTotalUsage;
}

void CCourvaleClassWindow::onLocalVideoStats(const agora::rtc::LocalVideoStats &stats)
{
    if (!m_pAVQualityData || !m_dataCollectionConfig.videoQuality)
        return;
    // The record is asked for by user id here, while onCollectDataVideoQuality uses the call
    // without an id and takes null to mean there is nothing to send.
    WsDataLocalVideo *record = m_pAVQualityData->localVideo(m_nUserId);
    record->bit = stats.sentBitrate;
    record->frame = stats.sentFrameRate;
    record->eFrame = stats.encoderOutputFrameRate;
    record->rFrame = stats.rendererOutputFrameRate;
    record->tBit = stats.targetBitrate;
    record->tFrame = stats.targetFrameRate;
    record->quality = stats.qualityAdaptIndication;
    record->eBit = stats.encodedBitrate;
    record->eFrameW = stats.encodedFrameWidth;
    record->eFrameH = stats.encodedFrameHeight;
    record->eFrameC = stats.encodedFrameCount;
    record->codecType = stats.codecType;
}

// Callers must have checked m_pAVQualityData, which is used here without a test. The second
// argument is 1 for a user with a student tile and 0 for anyone else.
WsDataRemoteVideo *CCourvaleClassWindow::remoteQualityRecord(int uid)
{
    return m_pAVQualityData->remoteVideo(uid, studentView(uid) ? 1 : 0, int(m_eRoleType), m_nUserId);
}

void CCourvaleClassWindow::onRemoteAudioStats(const agora::rtc::RemoteAudioStats &stats)
{
    if (!m_pAVQualityData || !m_dataCollectionConfig.videoQuality)
        return;
    // Audio and video statistics of one user ask for the record with the same arguments and fill
    // separate fields, those with "a" here and those with "v" in onRemoteVideoStats.
    WsDataRemoteVideo *record = remoteQualityRecord(int(stats.uid));
    record->aQuality = stats.quality;
    record->aNetDelay = stats.networkTransportDelay;
    record->aJitterDelay = stats.jitterBufferDelay;
    record->aLoss = stats.audioLossRate;
    record->aChannels = stats.numChannels;
    record->aSample = stats.receivedSampleRate;
    record->aRxBit = stats.receivedBitrate;
    record->aTFrozen = stats.totalFrozenTime;
    record->aFrozen = stats.frozenRate;
}

void CCourvaleClassWindow::onRemoteVideoStats(const agora::rtc::RemoteVideoStats &stats)
{
    if (!m_pAVQualityData || !m_dataCollectionConfig.videoQuality)
        return;
    WsDataRemoteVideo *record = remoteQualityRecord(int(stats.uid));
    record->vWidth = stats.width;
    record->vHeight = stats.height;
    record->vRxBit = stats.receivedBitrate;
    record->vDFrame = stats.decoderOutputFrameRate;
    record->vRFrame = stats.rendererOutputFrameRate;
    record->vLoss = stats.packetLossRate;
    record->vStream = stats.rxStreamType;
    record->vTFrozen = stats.totalFrozenTime;
    record->vFrozen = stats.frozenRate;
}

// ---- the reports ---------------------------------------------------------------

void CCourvaleClassWindow::sendDataCollection(const char *type, const QJsonObject &data)
{
    // Without a page there is nobody to report to, so the data is dropped, not queued.
    if (!m_pCefWindow)
        return;
    const QSharedPointer<ZorvanDataCenter> dc = center();
    QCefEvent event("dataCollection");
    // The send time is the server's clock as text, or "0" when there is no data center.
    event.setStringProperty(QStringLiteral("clientSendTime"), QString::number(dc ? dc->GetServerTime() : 0));
    event.setStringProperty(QStringLiteral("type"), QString::fromLatin1(type));
    // The data travels as JSON text inside a string property, so the page has to parse it
    // separately from the event.
    event.setStringProperty(QStringLiteral("data"), compact(data));
    m_pCefWindow->broadcastEvent(QStringLiteral("dataCollection"), event);
}

void CCourvaleClassWindow::onCollectDataNetMachine()
{
    if (!m_pNetMachineData || !m_dataCollectionConfig.netMachine)
        return;
    // "Unknown RAM" leaves the figures as they were.
    m_pNetMachineData->setRamUsage(ramUsageSource()());
    const QJsonObject data = m_pNetMachineData->toJson();
    LOG_INFO("[CLIENT] Data Collection Network Machine:%s", indented(data).toUtf8().constData());
    sendDataCollection("netMachine", data);
}

void CCourvaleClassWindow::onCollectDataVideoQuality()
{
    // Remote records wait for the local one as well: until localVideo() gives a record, nothing is
    // sent at all.
    if (!m_pAVQualityData || !m_dataCollectionConfig.videoQuality || !m_pAVQualityData->localVideo())
        return;
    const auto send = [this](const char *type, const QJsonObject &data) {
        LOG_INFO("[CLIENT] Data Collection Video Quality type:%s data:%s", type,
                 indented(data).toUtf8().constData());
        sendDataCollection(type, data);
    };
    send("localVideoStats", m_pAVQualityData->localVideo()->toJson());
    // Each remote user gets an event of its own. The records are not cleared after sending, so a
    // user without new statistics is reported again with the last figures.
    const QMap<int, WsDataRemoteVideo *> &remotes = m_pAVQualityData->remoteVideos();
    for (auto it = remotes.cbegin(); it != remotes.cend(); ++it)
        send("remoteVideoStats", it.value()->toJson());
}

// ---- the class state clock -------------------------------------------------------

void CCourvaleClassWindow::startDetectClassState()
{
    // Reset before the thread starts, so that a state it finds is not overwritten by this line.
    m_eClassState = ClassState_None;
    m_classStateThread.startDetect(m_zorvanCourse.startTime, m_zorvanCourse.endTime);
}

// The clock is stopped before the state is cleared, so the reset is the last step.
void CCourvaleClassWindow::stopDetectClassState()
{
    m_classStateThread.stopDetect();
    m_eClassState = ClassState_None;
}
