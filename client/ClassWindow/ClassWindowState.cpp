// The class state exchange of the class window: the page's requests for the
// server's class state, the state it passes in itself, applying a state to
// the tiles and members, the page's own lesson progress, the class clock's
// changes and the one-time mute guide.
#include "ClassWindow/CCourvaleClassWindow.h"

#include "Agora/AgoraEngine.h"
#include "Agora/StreamTypePolicy.h"
#include "ClassWindow/CClassMuteGuideView.h"
#include "ClassWindow/CCorrectWords.h"
#include "ClassWindow/CRoleIconView.h"
#include "ClassWindow/CRoleView.h"
#include "DownloadManager/DownloadManager.h"
#include "DownloadManager/DownloadTask.h"
#include "common/CConfigManager.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "common/CorvaleAppBase.h"
#include "services/LastErrorTag.h"
#include "services/ZorvanDataCenter.h"
#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordStreamType.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>

namespace {
// Fetches the class state for the page and brings the window in line with it. The page's requests
// go out as signals to a worker, whose answers return through onResponseGetClassState; a state
// supplied by the page itself enters at the same point. That method stores the text, applies
// teacher, students and word correction in turn, and finally hands the text to the page. Counters
// of pending and stale answers keep a previous class's replies out of the current one, which
// relies on answers arriving in request order. Class clock changes and the mute guide run beside
// this path.
QSharedPointer<ZorvanDataCenter> dataCenter()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    return app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
}

// A JSON text as an object; false when it is no JSON at all. A text that is
// JSON but not an object reads as an empty object.
bool parseObject(const QString &text, QJsonObject *object)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    *object = doc.object();
    return true;
}

// State fields are wrapped one level deep, as in "trophy": {"value": 3}, which valueInt reads as
// 3. If either level is missing or has another type, these helpers give an empty object, false or
// 0.
QJsonObject valueObject(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toObject().value(QLatin1String("value")).toObject();
}

bool valueBool(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toObject().value(QLatin1String("value")).toBool();
}

int valueInt(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toObject().value(QLatin1String("value")).toInt();
}

QRect videoPos(const QJsonObject &participant)
{
    // A participant without a videoPos gets position 0,0 and size 0 by 0.
    const QJsonObject pos = valueObject(participant, "videoPos");
    return QRect(pos.value(QLatin1String("x")).toInt(), pos.value(QLatin1String("y")).toInt(),
                 pos.value(QLatin1String("width")).toInt(), pos.value(QLatin1String("height")).toInt());
}
} // namespace

// Must run only once per window. A second call would connect the handlers again, and each answer
// would then lower the counters twice.
void CCourvaleClassWindow::initClassState()
{
    connect(&m_muteGuideTimer, &QTimer::timeout, this, &CCourvaleClassWindow::onMuteGuide);
    connect(this, &QWindow::windowStateChanged, this, &CCourvaleClassWindow::onWindowStateChanged);
    // Without a worker the guide timer and the window state handler are still connected, but no
    // class state answers reach the window.
    AsyncTask *worker = ClassroomDoorKeeper::GetInstance()->worker();
    if (!worker)
        return;
    // Answers in the order of the requests: those made before the last
    // hand-over belong to the previous class and are dropped.
    connect(worker, &AsyncTask::responseGetUserClassRoomStatus, this,
            [this](bool bGet, int code, QString error, QString result) {
                // The floor at 0 covers an answer to a request this window did not count.
                m_nPendingStatusAnswers = qMax(0, m_nPendingStatusAnswers - 1);
                // Suppose two requests are pending at the hand-over, so two are stale, and the new
                // class sends a third. The first two answers are dropped here and the third is
                // applied, leaving both counters at 0.
                if (m_nStaleStatusAnswers > 0) {
                    --m_nStaleStatusAnswers;
                    LOG_INFO("[CLIENT] class state answer of an earlier class dropped");
                    return;
                }
                onResponseGetClassState(bGet, code, error, result);
            });
    connect(worker, &AsyncTask::responseGetUserTagList, this,
            [this](bool inClass, int code, QString error, QString result) {
                // Only the window's own requests are in class; the lobby's are not counted.
                if (inClass) {
                    m_nPendingTagAnswers = qMax(0, m_nPendingTagAnswers - 1);
                    if (m_nStaleTagAnswers > 0) {
                        --m_nStaleTagAnswers;
                        LOG_INFO("[CLIENT] tag list answer of an earlier class dropped");
                        return;
                    }
                }
                onResponseGetUserTagList(inClass, code, error, result);
            });
}

void CCourvaleClassWindow::markClassAnswersStale()
{
    // Assigned, not added, because the pending count already includes older stale answers. With 2
    // pending, 1 of them stale from before, the result is 2 and not 3.
    m_nStaleStatusAnswers = m_nPendingStatusAnswers;
    m_nStaleTagAnswers = m_nPendingTagAnswers;
}

void CCourvaleClassWindow::setLocalUser(int nUserId, RoleType role)
{
    m_nUserId = nUserId;
    m_eRoleType = role;
    // Any role other than teacher or observer is named student.
    m_sRole = role == Role_Teacher
        ? QStringLiteral("teacher")
        : (role == Role_Observer ? QStringLiteral("observer") : QStringLiteral("student"));
}

void CCourvaleClassWindow::setPreClassDownloadTasks(DownloadTask *game, DownloadTask *stage)
{
    m_pGameDownloadTask = game;
    m_pStageDownloadTask = stage;
}

// Shared gate of the page's three class state calls: in a classroom, with a course, and not in
// preview. The method name is used only for the log.
bool CCourvaleClassWindow::classStateCallAllowed(const char *method)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call %s: m_bInClassRoom=%d", method, int(m_bInClassRoom));
        return false;
    }
    if (m_zorvanCourse.courseId.isEmpty()) {
        LOG_ERROR("[CLIENT] Error call %s: m_zorvanCourse.sCourseId.isEmpty", method);
        return false;
    }
    if (m_bPreview) {
        LOG_ERROR("[CLIENT] Error preview call %s", method);
        return false;
    }
    return true;
}

void CCourvaleClassWindow::onGetClassState(const QVariantList &)
{
    if (!classStateCallAllowed("onGetClassState"))
        return;
    LOG_INFO("[CLIENT] onGetClassState");
    const int courseType = m_zorvanCourse.courseType;
    // Counted only when somebody is connected, since an unanswered request would stay pending and
    // make markClassAnswersStale drop a real answer later. Counted before the emit because a
    // direct connection may answer inside it.
    if (isSignalConnected(QMetaMethod::fromSignal(&CCourvaleClassWindow::signalGetUserClassRoomStatus)))
        ++m_nPendingStatusAnswers;
    emit signalGetUserClassRoomStatus(true, m_zorvanCourse.courseId, courseType);
    emit signalGetUserIssueList();
    if (isSignalConnected(QMetaMethod::fromSignal(&CCourvaleClassWindow::signalGetUserTagList)))
        ++m_nPendingTagAnswers;
    emit signalGetUserTagList(true, uint(courseType), m_zorvanCourse.startTime);
    // Opens the timing of the class state step; applyDeviceConfig closes it when the answer to a
    // get request arrives.
    if (m_pEnterClassSteps)
        EnterClassSteps::open(m_pEnterClassSteps->classState, enterClassElapsed());
}

void CCourvaleClassWindow::onUpdateClassState(const QVariantList &)
{
    if (!classStateCallAllowed("onUpdateClassState"))
        return;
    LOG_INFO("[CLIENT] onUpdateClassState");
    // Uses the same counter as onGetClassState, as both kinds of request are answered by the same
    // worker signal.
    if (isSignalConnected(QMetaMethod::fromSignal(&CCourvaleClassWindow::signalGetUserClassRoomStatus)))
        ++m_nPendingStatusAnswers;
    emit signalGetUserClassRoomStatus(false, m_zorvanCourse.courseId, m_zorvanCourse.courseType);
}

void CCourvaleClassWindow::onWsClassState(const QVariantList &arguments)
{
    if (!classStateCallAllowed("onWsClassState"))
        return;
    QStringList texts;
    // An argument that cannot be converted becomes an empty text, which later fails to parse and
    // takes the failure path.
    for (const QVariant &argument : arguments)
        texts << argument.toString();
    if (texts.size() != 1) {
        LOG_ERROR("[CLIENT] params size error. Length:%d, WsClassState failed. Details", int(texts.size()));
        return;
    }
    LOG_INFO("[CLIENT] onWsClassState, params:%s", texts.first().toUtf8().constData());
    // Passed on as a successful update, so the device configuration is not applied again and the
    // page hears UpdateClassState. No request was made, so the pending counters stay as they are.
    onResponseGetClassState(false, 0, QString(), texts.first());
}

void CCourvaleClassWindow::onResponseGetClassState(bool bGet, int code, QString, QString result)
{
    // Checked again here because an answer may arrive after the class was left.
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onResponseGetClassState: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    if (m_zorvanCourse.courseId.isEmpty()) {
        LOG_ERROR("[CLIENT] Error call onResponseGetClassState: m_zorvanCourse.sCourseId.isEmpty");
        return;
    }
    // Each answer restarts the wait until the guide has been shown once. It comes before parsing,
    // so a failed answer starts the wait as well.
    if (CConfigManager::GetInstance()->GetShowMuteGuide() == 0)
        CommonFunc::restartTimer(&m_muteGuideTimer, m_intervals.muteGuide);
    // Kept for SendClassStateToWeb, which uses the flag to choose the event name and sends this
    // text unchanged.
    m_bLastClassStateGet = bGet;
    m_sLastClassState = result;

    QJsonObject state;
    // A nonzero code or unreadable text changes no tile. The page still gets the event it waits
    // for, with success false and an empty object as value.
    if (code != 0 || !parseObject(result, &state)) {
        LastErrorTag::instance().set(LastErrorTag::step3(code));
        if (!m_bPreview && m_pCefWindow) {
            const char *name = bGet ? "GetClassState" : "UpdateClassState";
            QCefEvent event(name);
            event.setBoolProperty(QStringLiteral("success"), false);
            event.setStringProperty(QStringLiteral("value"), QStringLiteral("{}"));
            m_pCefWindow->broadcastEvent(QString::fromLatin1(name), event);
        }
        return;
    }

    const QJsonObject stage = valueObject(state.value(QLatin1String("classroom")).toObject(), "stageState");
    // Has to be set before applyWordCorrection, which reads it.
    m_bStageStatus = stage.value(QLatin1String("open")).toBool();
    if (bGet) {
        applyDeviceConfig();
    }
    applyTeacher(state);
    m_studentList = applyStudents(state);
    applyWordCorrection(state);
    // Comes last because it derives the stage flags from the tile positions set by the steps
    // above.
    SendClassStateToWeb();
}

void CCourvaleClassWindow::applyDeviceConfig()
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    const QString deviceConfig = center ? center->GetAppHostConfig().deviceConfig : QString();
    LOG_INFO("[CLIENT] applyed deviceConfig. deviceConfig:%s", deviceConfig.toUtf8().constData());
    // The step is closed before the configuration is examined, so a missing or unsuitable one does
    // not leave it open.
    if (!m_bPreview && m_pEnterClassSteps)
        EnterClassSteps::close(m_pEnterClassSteps->classState, enterClassElapsed());
    QJsonObject config;
    // Only a configuration that names this engine's platform goes further. Getting past this test
    // also proves that the data center exists, since without one the text would be empty.
    if (deviceConfig.isEmpty() || !parseObject(deviceConfig, &config)
        || config.value(QLatin1String("platform")).toString() != QLatin1String("Agora"))
        return;
    const QSharedPointer<StreamTypePolicy> policy = center->GetStreamPolicy();
    if (!policy)
        return;
    // A policy without a video profile leaves the encoder as it is, but the stream choice below is
    // still recorded.
    if (const QSharedPointer<StreamVideoProfile> profile = policy->GetVideoProfile()) {
        agora::rtc::VideoEncoderConfiguration encoder;
        encoder.dimensions.width = profile->width;
        encoder.dimensions.height = profile->height;
        encoder.frameRate = profile->frameRate;
        encoder.bitrate = profile->bitRate;
        if (AgoraEngine *engine = AgoraEngine::GetInstance())
            engine->setVideoEncoderConfiguration(encoder);
    }
    KXActionRecordStreamType record;
    record.room_id = m_sClassroomId;
    record.stream_type_teacher = policy->IsTeacherHigh();
    record.stream_type_student = policy->IsStudentHigh();
    record.stream_type_teacher_reason = policy->GetTeacherReason();
    record.stream_type_student_reason = policy->GetStudentReason();
    KXActionRecordManager::instance()->addRecord(&record);
}

void CCourvaleClassWindow::applyTeacher(const QJsonObject &state)
{
    // A teacher that is no object is a missing one.
    if (!state.value(QLatin1String("teacher")).isObject())
        return;
    const QJsonObject teacher = state.value(QLatin1String("teacher")).toObject();
    m_sTeacherName = teacher.value(QLatin1String("teacherName")).toString();
    RoleBaseInfo base;
    base.client_type = m_eRoleType;
    base.role_type = eTeacher;
    base.classroom = m_zorvanCourse.courseId;
    base.name = m_sTeacherName;
    base.preview = m_bPreview;
    base.uid = teacher.value(QLatin1String("teacherId")).toInt();
    base.is_self = base.uid == m_nUserId;
    RoleFuncInfo func;
    func.index = teacher.value(QLatin1String("index")).toInt();
    func.online = teacher.value(QLatin1String("online")).toBool();
    func.audio_enable = valueBool(teacher, "audioEnable");
    func.video_enable = valueBool(teacher, "videoEnable");
    // These three values are fixed for a teacher and not read from the state: no violation, pen
    // allowed, no trophies.
    func.bViolatedVideo = false;
    func.pen_able = true;
    func.trophy = 0;
    createOrUpdateTeacher(base, func);
    if (!m_pTeacherView)
        return;
    const QRect pos = videoPos(teacher);
    m_pTeacherView->SetVideoPos(pos.x(), pos.y(), pos.width(), pos.height());
    if (m_pTeacherIconView)
        m_pTeacherIconView->resetVideoPos();
    // The first frame may have arrived before this tile existed, and the engine reports it only
    // once, so it is replayed here. onUserOffline clears the flag, so someone who has left gets no
    // replay.
    if (m_firstRemoteFrame.value(uint(base.uid), false)) {
        LOG_INFO("[CLIENT] onResponseGetClassState update %d's video frame", base.uid);
        m_pTeacherView->onVideoFrame();
    }
}

QJsonArray CCourvaleClassWindow::applyStudents(const QJsonObject &state)
{
    QJsonArray list;
    const QJsonArray students = state.value(QLatin1String("students")).toArray();
    for (const QJsonValue &entry : students) {
        // An entry that is no object names no student.
        if (!entry.isObject())
            continue;
        const QJsonObject student = entry.toObject();
        RoleBaseInfo base;
        base.client_type = m_eRoleType;
        base.role_type = eStudent;
        base.classroom = m_zorvanCourse.courseId;
        base.name = student.value(QLatin1String("studentName")).toString();
        base.preview = m_bPreview;
        base.uid = student.value(QLatin1String("studentId")).toInt();
        base.is_self = base.uid == m_nUserId;
        RoleFuncInfo func;
        func.index = student.value(QLatin1String("index")).toInt();
        func.online = student.value(QLatin1String("online")).toBool();
        func.audio_enable = valueBool(student, "audioEnable");
        func.video_enable = valueBool(student, "videoEnable");
        func.bViolatedVideo = student.value(QLatin1String("violationVideo")).toBool();
        func.pen_able = valueBool(student, "penEnable");
        func.trophy = valueInt(student, "trophy");
        // Added before the tiles are looked up, so the returned list also contains students for
        // whom no tile pair is found.
        list.append(QJsonObject { { QStringLiteral("studentIndex"), func.index },
                                  { QStringLiteral("studentId"), base.uid },
                                  { QStringLiteral("studentName"), base.name } });
        createOrUpdateStudent(base, func);
        CRoleView *view = studentView(base.uid);
        CRoleIconView *icon = studentIconView(base.uid);
        // Position and frame replay need both the tile and its icon; otherwise only this student
        // is skipped and the loop goes on.
        if (!view || !icon)
            continue;
        const QRect pos = videoPos(student);
        view->SetVideoPos(pos.x(), pos.y(), pos.width(), pos.height());
        icon->resetVideoPos();
        if (m_firstRemoteFrame.value(uint(base.uid), false)) {
            LOG_INFO("[CLIENT] onResponseGetClassState update %d's video frame", base.uid);
            view->onVideoFrame();
        }
    }
    return list;
}

void CCourvaleClassWindow::applyWordCorrection(const QJsonObject &state)
{
    if (!m_pCorrectWords)
        return;
    QJsonObject words;
    // The correction is JSON stored as text inside the state, so it is parsed a second time. The
    // words appear only with the stage open and show true; a closed stage, unreadable text or a
    // missing flag hides them.
    if (m_bStageStatus && parseObject(state.value(QLatin1String("wordCorrection")).toString(), &words)
        && words.value(QLatin1String("show")).toBool())
        m_pCorrectWords->showCorrectWords(words.value(QLatin1String("words")).toString());
    else
        m_pCorrectWords->hideCorrectWords();
}

void CCourvaleClassWindow::SetServerClassState(const QVariantList &arguments)
{
    LOG_INFO("[CLIENT] SetServerClassState");
    // Only an integer variant is accepted; a text "2" or a floating 2.0 is ignored without a log
    // line.
    if (arguments.size() != 1 || arguments.at(0).type() != QVariant::Int)
        return;
    SetServerClassStateImpl(arguments.at(0).toInt());
}

void CCourvaleClassWindow::SetServerClassStateImpl(int state)
{
    LOG_INFO("[CLIENT] m_eServerClassState=%d", state);
    m_eServerClassState = static_cast<ServerClassState>(state);
    cancelPreClassDownloads(state);
}

void CCourvaleClassWindow::onClassStateChanged(ClassState state)
{
    m_eClassState = state;
    if (m_pTeacherView) {
        m_pTeacherView->setClassState(state);
        if (m_pTeacherIconView)
            m_pTeacherIconView->setClassState(state);
    }
    // The icon at the same position belongs to the same student. The bounds check allows for an
    // icon list shorter than the tile list.
    for (int i = 0; i < m_studentViews.size(); ++i) {
        m_studentViews.at(i)->setClassState(state);
        if (i < m_studentIconViews.size())
            m_studentIconViews.at(i)->setClassState(state);
    }
    // The detection timer starts once the state reaches 2. If state 3 follows while it is running,
    // it is left alone, because a restart would begin the interval anew.
    if (int(state) >= 2 && m_eRoleType == Role_Teacher && m_lowMicConfig.lowMicDetectEnable
        && !m_noMicVoicelessTimer.isActive()) {
        LOG_INFO("onClassStateChanged start VoicelessTimer current state:%d", int(state));
        CommonFunc::restartTimer(&m_noMicVoicelessTimer, m_lowMicConfig.nonMicInterval);
    }
}

void CCourvaleClassWindow::onMuteGuide()
{
    // Stopped first, so a repeating timer does not bring the guide up again.
    CommonFunc::stopTimer(&m_muteGuideTimer);
    if (m_pMuteGuideView) {
        m_pMuteGuideView->setGeometry(geometry());
        m_pMuteGuideView->showView();
    }
    // Set even when there is no guide view. From then on onResponseGetClassState no longer starts
    // the timer.
    CConfigManager::GetInstance()->SetShowMuteGuide(1);
}
