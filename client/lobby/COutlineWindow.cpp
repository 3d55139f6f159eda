/*
 * Runs the preview and review of one lesson: it fetches the materials, records the student's
 * voice, sends recordings off for scoring and reports each stage to analytics. Requests leave as
 * signals connected to AsyncTask, and the answers come back through slots that pass them on to the
 * listeners. JoinOutline stores the lesson that later requests and events name, so it has to run
 * before them, and Offline clears it. Two things outlast single calls: the microphone level, saved
 * on joining and put back on leaving, and the recorded files, which are deleted once the outline
 * is closed and no upload is running.
 */
#include "lobby/COutlineWindow.h"

#include "Agora/AgoraEngine.h"
#include "PrivateFolder.h"
#include "common/CConfigManager.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanServerTriggers.h"
#include "services/ZorvanUser.h"
#include "services/analytics/KXActionRecordEndExercise.h"
#include "services/analytics/KXActionRecordEnterOutline.h"
#include "services/analytics/KXActionRecordErrorInExercise.h"
#include "services/analytics/KXActionRecordLeavePreview.h"
#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordReviewQuestionFinished.h"
#include "services/analytics/KXActionRecordStartExercise.h"
#include "services/analytics/KXActionRecordStartPreview.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>

namespace {
// A minimum, not a fixed level: raiseVolume lifts a quieter microphone to it and leaves a louder
// one alone.
constexpr int kOutlineVolume = 80;
constexpr const char *kReviewModel = "Review";

// Codes 1 to 93 select the reason ending in "_out" where a caller makes the split: 28 gives
// "API_Get_ReviewScore_out", while 94 or 10008 gives "API_Get_ReviewScore". Zero lies outside the
// range.
bool isTransferError(int code)
{
    return code >= 1 && code <= 93;
}

QString enterOutlineReason(int code)
{
    if (code == 0)
        return QString();
    return isTransferError(code) ? QStringLiteral("API_Get_PreviewsInfo_out")
                                 : QStringLiteral("API_Get_PreviewsInfo");
}

// Only 10008 has a named reason. Any other code yields an empty string, and the number itself
// still reaches the event through fail_reason.
QString leavePreviewReason(int code)
{
    return code == 10008 ? QStringLiteral("local_reason") : QString();
}

QString enterReviewReason(int code)
{
    return code == 0 ? QString() : QStringLiteral("API_Get_ReviewInfo_out");
}

// The order matters: 0 and 10008 are both outside the transfer range, so without the first two
// checks they would be reported as a failed API_Add_Review_RecordId call.
QString leaveReviewReason(int code)
{
    if (code == 0)
        return QString();
    if (code == 10008)
        return QStringLiteral("local_reason");
    return isTransferError(code) ? QStringLiteral("API_Add_Review_RecordId_out")
                                 : QStringLiteral("API_Add_Review_RecordId");
}

// Call it with a failure code only; unlike the other helpers it has no empty answer for 0.
QString answerErrorReason(int code)
{
    return isTransferError(code) ? QStringLiteral("API_Get_ReviewScore_out")
                                 : QStringLiteral("API_Get_ReviewScore");
}

// Hands one event to the analytics pipeline, which copies it.
void send(KXActionRecordModelBase &event)
{
    KXActionRecordManager::instance()->addRecord(&event);
}

// Each step may be missing (no application object, no data centre, nobody signed in), and any gap
// ends in user id 0 rather than a null access.
long signedInUserId()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    const QSharedPointer<ZorvanDataCenter> center = app ? app->dataCenter() : nullptr;
    const QSharedPointer<ZorvanUser> user = center ? center->GetUser() : nullptr;
    return user ? user->userId : 0;
}
} // namespace

int AgoraOutlineMicVolume::getRecordingDeviceVolume()
{
    return AgoraEngine::GetInstance()->getRecordingDeviceVolume();
}

int AgoraOutlineMicVolume::setRecordingDeviceVolume(int volume)
{
    return AgoraEngine::GetInstance()->setRecordingDeviceVolume(volume);
}

// A null volume selects the Agora microphone, so another implementation can be passed in its
// place. A null task leaves the request signals unconnected: recording still works, but no request
// gets an answer. There is no QObject parent because the lobby holds the window in a scoped
// pointer, which deletes it.
COutlineWindow::COutlineWindow(QObject *mainWindow, AsyncTask *task,
                               std::unique_ptr<IOutlineMicVolume> volume)
    : QObject(nullptr)
    , m_mainWindow(mainWindow)
    , m_volume(volume ? std::move(volume) : std::make_unique<AgoraOutlineMicVolume>())
{
    // Signals carry this enum as an argument, and a queued connection can deliver it only if the
    // type is registered.
    qRegisterMetaType<eOutlineType>("eOutlineType");
    m_recorder = CreateKXAudioObject();
    if (m_recorder)
        m_recorder->setEventHandler(this);
    if (!task)
        return;
    connect(this, &COutlineWindow::signalGetCourswareMaterials, task, &AsyncTask::GetCourswareMaterials);
    connect(task, &AsyncTask::responseGetCourswareMaterials, this, &COutlineWindow::onJoinOutline);
    connect(this, &COutlineWindow::signalGetPreviewRecord, task, &AsyncTask::GetPreviewRecord);
    connect(task, &AsyncTask::responseGetPreviewRecord, this, &COutlineWindow::responseGetPreviewRecord);
    connect(this, &COutlineWindow::signalSubmitPreviewVoice, task, &AsyncTask::SubmitPreviewVoice);
    connect(task, &AsyncTask::responseSubmitPreviewVoice, this,
            [this](int code, QString error, QString result) {
                // Listeners get the answer before the upload is counted as ended, because
                // uploadEnded may delete the recording at once.
                emit responseSubmitPreviewVoice(code, error, result);
                uploadEnded();
            });
    connect(this, &COutlineWindow::signalGetPreviewScore, task, &AsyncTask::GetPreviewScore);
    connect(task, &AsyncTask::responseGetPreviewScore, this, &COutlineWindow::responseGetPreviewScore);
    connect(this, &COutlineWindow::signalGetReviewRecord, task, &AsyncTask::GetReviewRecord);
    connect(task, &AsyncTask::responseGetReviewRecord, this, &COutlineWindow::slotResultGetReviewRecord);
    connect(this, &COutlineWindow::signalReviewScore, task, &AsyncTask::ReviewScore);
    connect(task, &AsyncTask::responseReviewScore, this, &COutlineWindow::slotResultReviewScore);
    connect(this, &COutlineWindow::signalSaveReviewRecord, task, &AsyncTask::SaveReviewRecord);
    connect(task, &AsyncTask::responseSaveReviewRecord, this, &COutlineWindow::slotResultSaveReviewRecord);
}

COutlineWindow::~COutlineWindow()
{
    // The recorder has this object as its event handler, so it goes before the state its callbacks
    // use.
    DeleteKXAudioObject(m_recorder);
    m_recorder = nullptr;
    restoreVolume();
    // At exit nothing waits for an upload any more.
    m_closedRecordings += m_recordings;
    m_recordings.clear();
    // Zeroing the count lifts the guard in removeClosedRecordings, which would otherwise keep the
    // files while an upload is still counted.
    m_uploadsRunning = 0;
    removeClosedRecordings();
}

void COutlineWindow::SetServerTriggers(const ZorvanServerTriggers &triggers)
{
    // The signal goes out only on a real change, so applying the same configuration again does not
    // disturb the listeners.
    if (m_previewEnable == triggers.previewShow)
        return;
    m_previewEnable = triggers.previewShow;
    emit previewEnableChanged();
}

QString COutlineWindow::recordingFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(cache);
    const QString folder = cache + QStringLiteral("/recordings");
    if (!winapi::EnsurePrivateFolder(QFile::encodeName(folder).toStdString()))
        LOG_ERROR("[CLIENT] outline recordings folder is not private: %s", folder.toUtf8().constData());
    return folder;
}

void COutlineWindow::RetryJoinOutline()
{
    // Closed is the state left by a failed join. While the outline is open or paused a retry is
    // ignored, so it cannot send a second request for the same lesson.
    if (m_status != eOutlineStatus_Closed)
        return;
    JoinOutline(m_courseType, m_level, m_unit, m_lesson, m_startTime, m_classroomId, m_topic, m_type);
}

// Stores the lesson first, since the retry, the later requests and the analytics events all read
// these fields instead of taking their own arguments. The outline counts as open from here on,
// before the answer; onJoinOutline closes it again on failure.
void COutlineWindow::JoinOutline(uint nCourseType, uint nLevel, uint nUnit, uint nLesson,
                                 qlonglong nStartTime, QString sClassRoomId, QString sTopic, int type)
{
    m_status = eOutlineStatus_Open;
    m_courseType = nCourseType;
    m_level = nLevel;
    m_unit = nUnit;
    m_lesson = nLesson;
    m_startTime = nStartTime;
    m_classroomId = sClassRoomId;
    m_topic = sTopic;
    m_type = eOutlineType(type);
    // The level is raised before the materials arrive, so a failed join has to restore it, which
    // onJoinOutline does.
    raiseVolume();
    emit signalStartLoading();
    emit signalGetCourswareMaterials(0, nStartTime, nCourseType, nLevel, nUnit, nLesson, sClassRoomId, sTopic,
                                     m_type);
}

void COutlineWindow::onJoinOutline(int code, QString error, eOutlineType type, QString result)
{
    if (code != 0) {
        m_status = eOutlineStatus_Closed;
        restoreVolume();
    } else {
        emit signalShowOutline(true);
        const QJsonObject answer = CommonFunc::jsonObjectFromString(result);
        // Kept for the preview events, which report it as their courseware version.
        m_previewCoursewareVersion = answer.value(QLatin1String("tag")).toString();
        // A review opened directly carries its own record: its events must
        // not name an earlier review's.
        if (type == eOutlineType_Review)
            takeReviewAnswer(answer);
    }
    // Success and failure both reach this point: the attempt is recorded, and signalStopLoading
    // ends what signalStartLoading began.
    doEnterOutlineActionRecord(code);
    emit signalStopLoading(code, error, type, result);
}

// Leaves the outline and forgets the lesson, so lul() reads "0-0-0" until the next join. With
// `silence` everything is still reset and signalled as offline; only the request to hide the
// outline is left out.
void COutlineWindow::Offline(bool silence)
{
    m_status = eOutlineStatus_Closed;
    m_courseType = 0;
    m_level = 0;
    m_unit = 0;
    m_lesson = 0;
    m_startTime = 0;
    m_classroomId.clear();
    m_topic.clear();
    restoreVolume();
    // The files move to the closed list instead of being deleted here, because an upload may still
    // be reading one. If any upload is running, the last uploadEnded removes them.
    m_closedRecordings += m_recordings;
    m_recordings.clear();
    removeClosedRecordings();
    emit signalOffline();
    if (!silence)
        emit signalShowOutline(false);
}

// Lesson, volume and recordings stay as they are, so Revert only has to set the status back.
void COutlineWindow::Pause()
{
    m_status = eOutlineStatus_Pause;
    emit signalPause();
}

void COutlineWindow::Revert()
{
    m_status = eOutlineStatus_Open;
}

QString COutlineWindow::StartRecord(QString key, int type, int curtime, bool bLevelAndAutoStop)
{
    // The hash turns any key into 32 hex digits, so characters that are not allowed in a file name
    // cannot reach the path.
    Q_UNUSED(bLevelAndAutoStop) // every recording runs to its time or to a stop
    const QString name
        = QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex());
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("-yyyy-MM-dd-hh-mm-ss"));
    const QString path = recordingFolder() + QLatin1Char('/') + name + stamp + QStringLiteral(".wav");
    // The stamp counts whole seconds, so two starts with the same key within one second share a
    // path, which is then listed once.
    if (!m_recordings.contains(path))
        m_recordings << path;
    AudioRecordInfo info;
    info.strAudioFilePath = path.toStdString();
    info.uSampleRate = 16000;
    info.uBitRate = 16;
    info.uChannelCount = 1;
    // The limit is the given time plus a margin, and a negative time counts as 0. For example,
    // 20000 gives 30000 for type 10 and 25000 for other types, and -1 gives 5000 for those.
    info.uMaxRecordTime = uint32_t(qMax(0, curtime) + (type == 10 ? 10000 : 5000));
    info.uCheckTimeOnLowlevel = 3000;
    info.uCheckTimeOnAutoStop = 1500;
    info.dMinThresholdValue = 0.1;
    info.bLevelAndAutoStop = false;
    if (m_recorder)
        m_recorder->startRecord(info); // a failure arrives as onStopRecord inside this call
    else
        emit signalStopRecord(kxAudio::Audio_ErrorCode_ResourceError);
    return path;
}

void COutlineWindow::StopRecord()
{
    if (m_recorder)
        m_recorder->stopRecord();
}

void COutlineWindow::UserStopRecord()
{
    if (m_recorder)
        m_recorder->userStopRecord();
}

void COutlineWindow::GetPreviewRecord()
{
    emit signalGetPreviewRecord(0, m_startTime, m_courseType, m_level, m_unit, m_lesson);
}

void COutlineWindow::SubmitPreviewVoice(long courseMapId, QString voiceFile)
{
    // Counted before the request goes out, so that the answer always finds its upload in the
    // count.
    uploadStarted(voiceFile);
    emit signalSubmitPreviewVoice(courseMapId, voiceFile);
}

void COutlineWindow::GetPreviewScore(int previewCourseId)
{
    emit signalGetPreviewScore(signedInUserId(), previewCourseId);
}

void COutlineWindow::GetReviewRecord()
{
    emit signalGetReviewRecord(m_courseType, m_level, m_unit, m_lesson, m_classroomId);
    // Starts the time that doEnterReviewActionRecord reports as the duration once the answer is
    // in.
    m_reviewTimer.restart();
}

void COutlineWindow::ReviewScore(QString reviewRecordId, long questionId, long answerId, QString file)
{
    uploadStarted(file);
    emit signalReviewScore(reviewRecordId, questionId, answerId, file);
    // The answer brings only a code, an error and a result, so the question has to be remembered
    // here for the failure event.
    m_scoredQuestionId = int(questionId);
}

void COutlineWindow::SaveReviewRecord(QString reviewData)
{
    emit signalSaveReviewRecord(reviewData);
}

void COutlineWindow::slotResultGetReviewRecord(int code, QString error, QString result)
{
    emit responseGetReviewRecord(code, error, result);
    // The start event has no record id or courseware version, so it can be sent before
    // takeReviewAnswer reads them.
    doEnterReviewActionRecord(code);
    if (code == 0)
        takeReviewAnswer(CommonFunc::jsonObjectFromString(result));
}

void COutlineWindow::slotResultReviewScore(int code, QString error, QString result)
{
    emit responseReviewScore(code, error, result);
    // Runs for failed answers too; otherwise the count would never return to zero and closed
    // recordings would stay on disk.
    uploadEnded();
    if (code == 0)
        return;
    KXActionRecordErrorInExercise event;
    event.room_id = m_classroomId;
    event.record_id = m_reviewRecordId;
    event.question_id = QString::number(m_scoredQuestionId);
    event.question_type = questionType(m_scoredQuestionId);
    event.lul = lul();
    event.course_type = int(m_courseType);
    event.model = QLatin1String(kReviewModel);
    event.success = false;
    event.fail_reason = QString::number(code);
    event.courseware_version = m_reviewCoursewareVersion;
    event.fail_reason_type = answerErrorReason(code);
    send(event);
}

void COutlineWindow::slotResultSaveReviewRecord(int code, QString error, QString result)
{
    emit responseSaveReviewRecord(code, error, result);
    // An answer to the save ends the review whether it succeeded or not; the code decides which of
    // the two the event reports.
    doLeaveReviewActionRecord(code);
}

bool COutlineWindow::IsFirstReviewNavbar()
{
    return CConfigManager::GetInstance()->IsFirstReviewNavbar();
}

void COutlineWindow::SetFirstReviewNavbar(bool bFirst)
{
    CConfigManager::GetInstance()->SetFirstReviewNavbar(bFirst);
}

void COutlineWindow::doEnterOutlineActionRecord(int code)
{
    KXActionRecordEnterOutline event;
    event.fail_reason_type = enterOutlineReason(code);
    event.fail_reason = QString::number(code);
    event.success = code == 0;
    event.lul = lul();
    send(event);
}

void COutlineWindow::doEnterPreviewActionRecord()
{
    KXActionRecordStartPreview event;
    event.lul = lul();
    event.course_type = int(m_courseType);
    event.courseware_version = m_previewCoursewareVersion;
    send(event);
}

void COutlineWindow::doLeavePreviewActionRecord(int code)
{
    if (!m_inPreview)
        return;
    // Cleared before sending, so each preview gives at most one leave event however often this is
    // called.
    m_inPreview = false;
    KXActionRecordLeavePreview event;
    event.lul = lul();
    event.course_type = int(m_courseType);
    event.courseware_version = m_previewCoursewareVersion;
    event.prepare_map_id = m_currentPreviewPrepareMapId;
    event.prepare_index = m_currentPreviewPrepareIndex;
    event.question_type = m_currentPreviewQuestionType;
    event.success = code == 0;
    event.fail_reason = QString::number(code);
    event.fail_reason_type = leavePreviewReason(code);
    send(event);
}

void COutlineWindow::doEnterReviewActionRecord(int code)
{
    KXActionRecordStartExercise event;
    event.room_id = m_classroomId;
    event.lul = lul();
    event.course_type = int(m_courseType);
    event.model = QLatin1String(kReviewModel);
    event.success = code == 0;
    event.fail_reason = QString::number(code);
    // The timer is invalid until the first GetReviewRecord, and its elapsed time would mean
    // nothing before that.
    event.duration = m_reviewTimer.isValid() ? m_reviewTimer.elapsed() : 0;
    event.fail_reason_type = enterReviewReason(code);
    send(event);
}

void COutlineWindow::doLeaveReviewActionRecord(int code)
{
    if (!m_inReview)
        return;
    // As with the preview, the flag allows one end event per review. It also stops
    // doReviewQuestionFinishedActionRecord from reporting questions after the end.
    m_inReview = false;
    KXActionRecordEndExercise event;
    event.room_id = m_classroomId;
    event.record_id = m_reviewRecordId;
    event.lul = lul();
    event.course_type = int(m_courseType);
    event.model = QLatin1String(kReviewModel);
    event.success = code == 0;
    event.fail_reason = QString::number(code);
    event.fail_reason_type = leaveReviewReason(code);
    event.courseware_version = m_reviewCoursewareVersion;
    event.question_id = m_currentQuestionId;
    event.question_type = questionType(m_currentQuestionId);
    send(event);
}

// Leaves m_inReview set, since a review can finish many questions. The question is the current
// one, not an argument, so it must be up to date before the call.
void COutlineWindow::doReviewQuestionFinishedActionRecord(int count)
{
    if (!m_inReview)
        return;
    KXActionRecordReviewQuestionFinished event;
    event.room_id = m_classroomId;
    event.record_id = m_reviewRecordId;
    event.lul = lul();
    event.course_type = int(m_courseType);
    event.model = QLatin1String(kReviewModel);
    event.question_id = m_currentQuestionId;
    event.question_type = questionType(m_currentQuestionId);
    event.courseware_version = m_reviewCoursewareVersion;
    event.count = count;
    send(event);
}

void COutlineWindow::onStartRecord(unsigned int maxRecordTime)
{
    emit signalStartRecord(maxRecordTime);
}

// May run inside StartRecord when recording fails to start, so a listener can hear of the stop
// before the caller has the file path.
void COutlineWindow::onStopRecord(kxAudio::ErrorCode code, unsigned int)
{
    emit signalStopRecord(int(code));
}

void COutlineWindow::onAudioLogging(const std::string &text)
{
    LOG_INFO("[CLIENT] %s", text.c_str());
}

void COutlineWindow::onVolumePercentValue(double dValue)
{
    emit signalRecordVolume(dValue);
}

// Joins level, unit and lesson with dashes: level 3, unit 2, lesson 5 gives "3-2-5".
QString COutlineWindow::lul() const
{
    return QStringLiteral("%1-%2-%3").arg(m_level).arg(m_unit).arg(m_lesson);
}

// A question that no review answer has listed gets type 0.
int COutlineWindow::questionType(int questionId) const
{
    return m_questionTypes.value(questionId, 0);
}

// Reads a review's record id, courseware version and question types, for the events sent later.
// Missing objects and fields do not fail: they read as empty or zero, so an answer without a
// record gives the id "0".
void COutlineWindow::takeReviewAnswer(const QJsonObject &answer)
{
    const QJsonObject record = answer.value(QLatin1String("reviewRecord")).toObject();
    // JSON numbers arrive as doubles. The step through qint64 prints all digits, where a large
    // double would turn into exponent form such as "1.23457e+06".
    m_reviewRecordId = QString::number(qint64(record.value(QLatin1String("recordId")).toDouble()));
    const QJsonObject data = answer.value(QLatin1String("reviewData")).toObject();
    m_reviewCoursewareVersion = data.value(QLatin1String("tag")).toString();
    for (const QJsonValue &material : data.value(QLatin1String("materials")).toArray()) {
        const QJsonObject m = material.toObject();
        const int id
            = int(m.value(QLatin1String("content")).toObject().value(QLatin1String("id")).toDouble());
        m_questionTypes.insert(id, m.value(QLatin1String("type")).toInt());
    }
}

void COutlineWindow::raiseVolume()
{
    // Only the first call saves the level. A second join without a restore between would otherwise
    // save the raised 80 as the user's own setting.
    if (!m_volumeSaved) {
        m_savedVolume = qBound(0, m_volume->getRecordingDeviceVolume(), 100);
        m_volumeSaved = true;
    }
    // A saved 50 is raised to 80 and later put back to 50; a saved 90 is left as it is.
    if (m_savedVolume < kOutlineVolume)
        m_volume->setRecordingDeviceVolume(kOutlineVolume);
}

void COutlineWindow::restoreVolume()
{
    // Failed joins, Offline and the destructor all call this, so it does nothing unless a level is
    // saved. Clearing the flag lets the next join save afresh.
    if (!m_volumeSaved)
        return;
    m_volume->setRecordingDeviceVolume(m_savedVolume);
    m_volumeSaved = false;
}

void COutlineWindow::uploadStarted(const QString &)
{
    ++m_uploadsRunning;
}

void COutlineWindow::uploadEnded()
{
    // The count stops at zero, as a negative value would hide the next upload from the check in
    // removeClosedRecordings.
    if (m_uploadsRunning > 0)
        --m_uploadsRunning;
    removeClosedRecordings();
}

void COutlineWindow::removeClosedRecordings()
{
    // Waits for all uploads, not just those of the closed files, since the count does not tell
    // which file is in use. With two running, the first answer deletes nothing and the second
    // clears the list.
    if (m_uploadsRunning > 0)
        return;
    // A recording that never produced a file does no harm here: remove just returns false.
    for (const QString &file : qAsConst(m_closedRecordings))
        QFile::remove(file);
    m_closedRecordings.clear();
}
