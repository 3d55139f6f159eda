/*
 * Turns the class window's course, timer and step state into analytics records and hands each to
 * KXActionRecordManager. An attempt to enter a class is opened by startEnterClassRecord and closed
 * by stopEnterClassRecord, which reports the steps gathered in between. recordOfflineClass picks a
 * record by the reason for leaving, closes the attempt when entering failed, and then adds a
 * general offline record. The remaining methods report single events.
 */
#include "ClassWindow/CCourvaleClassWindow.h"

#include "common/ClientLog.h"
#include "common/CorvaleAppBase.h"
#include "services/LastErrorTag.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanUser.h"
#include "services/analytics/KXActionRecordCefError.h"
#include "services/analytics/KXActionRecordDroppedClass.h"
#include "services/analytics/KXActionRecordEnterClass.h"
#include "services/analytics/KXActionRecordLeaveChannel.h"
#include "services/analytics/KXActionRecordLeaveClass.h"
#include "services/analytics/KXActionRecordLowMicDetected.h"
#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordOfflineClass.h"
#include "services/analytics/KXActionRecordRestartClass.h"
#include "services/analytics/KXActionRecordStartEnterClass.h"

namespace {
// Null when there is no application object; the callers below turn that into 0.
QSharedPointer<ZorvanDataCenter> dataCenter()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    return app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
}

// Level 3, real unit 2 and lesson 5 give "3-2-5".
QString lulOf(const ZorvanCourse &course)
{
    return QStringLiteral("%1-%2-%3").arg(course.level).arg(course.realUnit).arg(course.lesson);
}

QString modeText(bool preview)
{
    return preview ? QStringLiteral("preview") : QStringLiteral("normal");
}

// The manager gets the address of a caller's local variable, which is valid only until that
// caller's scope ends.
void submit(KXActionRecordModelBase &record)
{
    KXActionRecordManager::instance()->addRecord(&record);
}
} // namespace

qint64 CCourvaleClassWindow::serverTime() const
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    return center ? center->GetServerTime() : 0;
}

// 0 stands for no data centre or no user, so a record can still be filled in when nobody is signed
// in.
int CCourvaleClassWindow::signedInUserId() const
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    const QSharedPointer<ZorvanUser> user = center ? center->GetUser() : QSharedPointer<ZorvanUser>();
    return user ? user->userId : 0;
}

QString CCourvaleClassWindow::courseLul() const
{
    return lulOf(m_zorvanCourse);
}

QString CCourvaleClassWindow::coursePage() const
{
    return QStringLiteral("%1/%2").arg(m_nCurrentPage).arg(m_nTotalPage);
}

// Negative before the start and positive after it: server time 1000 with start time 1600 gives
// -600. Without a data centre serverTime() is 0, and the result is the negated start time.
qint64 CCourvaleClassWindow::classTime() const
{
    return serverTime() - m_zorvanCourse.startTime;
}

// Works from the course passed in, whereas stopEnterClassRecord reads m_zorvanCourse. A null
// course skips only the start record; the timer, flag and steps are reset all the same. A second
// start before a stop discards the steps gathered so far.
void CCourvaleClassWindow::startEnterClassRecord(const QSharedPointer<ZorvanCourse> &course, bool bPreview)
{
    if (course) {
        KXActionRecordStartEnterClass record;
        record.mode = modeText(bPreview);
        record.room_id = course->courseId;
        record.lul = lulOf(*course);
        record.course_type = course->courseType;
        record.class_time = serverTime() - course->startTime;
        record.class_start_time = course->startTime;
        submit(record);
    }
    m_enterClassTimer.restart();
    m_bEnterClassRecording = true;
    m_pEnterClassSteps.reset(new EnterClassSteps);
}

void CCourvaleClassWindow::stopEnterClassRecord(QString reason)
{
    // Lets each start produce at most one enter record: the first stop clears the flag, and a
    // further one only logs.
    if (!m_bEnterClassRecording) {
        LOG_INFO("[CLIENT] enter class time invalid");
        return;
    }
    m_bEnterClassRecording = false;
    // Copied after the flag is cleared; any step still to be closed must be closed before this
    // method is called. Without a steps object the defaults are reported.
    const EnterClassSteps steps = m_pEnterClassSteps ? *m_pEnterClassSteps : EnterClassSteps();

    KXActionRecordEnterClass record;
    // The reason "0" is the mark of success; any other text counts as a failure.
    record.success = reason == QLatin1String("0");
    record.fail_reason = reason;
    record.mode = modeText(m_bPreview);
    // In milliseconds, counted from the restart in startEnterClassRecord.
    record.duration = m_enterClassTimer.isValid() ? m_enterClassTimer.elapsed() : 0;
    record.room_id = m_zorvanCourse.courseId;
    record.lul = courseLul();
    record.course_type = m_zorvanCourse.courseType;
    record.class_time = classTime();
    record.class_start_time = m_zorvanCourse.startTime;
    record.role = m_sRole;
    record.courseware_version = m_zorvanCourse.coursewareVersion;
    record.fail_reason_type = enterClassFailReasonType(reason);
    record.enter_class_classroominfo = steps.classroomInfo;
    record.enter_class_downloadcourseware = steps.downloadCourseware;
    record.enter_class_initbrowser = steps.initBrowser;
    record.enter_class_initcourseware = steps.initCourseware;
    record.enter_class_classtoken = steps.classToken;
    record.enter_class_classstate = steps.classState;
    record.enter_class_joinagorachannel = steps.joinAgoraChannel;
    record.timestamp_courseware_loaded = steps.coursewareLoadedTime;
    record.timestamp_join_agora = steps.joinAgoraTime;
    LOG_INFO("[CLIENT] enter class steps:\n\tclassroominfo:%d\n\tdownloadcourseware:%d\n\tinitbrowser:%d"
             "\n\tinitcourseware:%d\n\tclasstoken:%d\n\tclassstate:%d\n\tjoinagorachannel:%d\n\tduration:%lld"
             "\n\tcourseware_loaded:%lld\n\tjoin_agora:%lld",
             steps.classroomInfo, steps.downloadCourseware, steps.initBrowser, steps.initCourseware,
             steps.classToken, steps.classState, steps.joinAgoraChannel, record.duration,
             steps.coursewareLoadedTime, steps.joinAgoraTime);
    submit(record);
}

// Sorts a fail reason into a coarse type. "2_28" gives "API_Get_Classroom_Info_out", "2_500" gives
// "API_Get_Classroom_Info", and a text without an underscore gives "local_reason". Success has an
// empty type.
QString CCourvaleClassWindow::enterClassFailReasonType(QString reason)
{
    // Tested before the split, because a reason such as "11000_5" also has two parts and would
    // otherwise be taken for an API failure.
    if (reason.startsWith(QLatin1String("11000_")))
        return QStringLiteral("COR_60s");
    if (reason == QLatin1String("0"))
        return QString();
    const QStringList parts = reason.split(QLatin1Char('_'));
    if (parts.size() == 2) {
        QString step;
        if (parts.at(0) == QLatin1String("1"))
            step = QStringLiteral("Course_Check_Info");
        else if (parts.at(0) == QLatin1String("2"))
            step = QStringLiteral("Get_Classroom_Info");
        else if (parts.at(0) == QLatin1String("3"))
            step = QStringLiteral("Get_Classroom_Staus");
        bool number = false;
        const int code = parts.at(1).toInt(&number);
        // Both ends are included: 93 gets the "_out" suffix, 94 does not. A second part that is
        // not a number gets none either.
        const bool transport = number && code >= 1 && code <= 93;
        return QStringLiteral("API_") + step + (transport ? QStringLiteral("_out") : QString());
    }
    return QStringLiteral("local_reason");
}

// One call can submit two records: one specific to nModel, then the general offline record. The
// enter failures get their specific one through stopEnterClassRecord, which adds nothing if no
// attempt is open.
void CCourvaleClassWindow::recordOfflineClass(int nModel)
{
    // Leaving with no class and no join (the exit of a lobby that never
    // entered one) has nothing to report.
    if (!m_bInClassRoom && !m_pJoinCourse && !m_bDoorKeeperJoining)
        return;
    // Cleared only after the test above has read it, so that this join does not make a later call
    // report again.
    m_bDoorKeeperJoining = false;
    // Taken for every model, though only the failed-entry cases below use it.
    const QString tag = LastErrorTag::instance().take();
    switch (nModel) {
    case Offline_Restart: {
        KXActionRecordRestartClass record;
        record.room_id = m_zorvanCourse.courseId;
        record.lul = courseLul();
        record.course_type = m_zorvanCourse.courseType;
        record.class_time = classTime();
        record.page = coursePage();
        record.courseware_version = m_zorvanCourse.coursewareVersion;
        submit(record);
        break;
    }
    // These three share one record type; dropped_type keeps them apart.
    case Offline_Render:
    case Offline_ClassOver:
    case Offline_WsFailed: {
        KXActionRecordDroppedClass record;
        record.dropped_type = nModel;
        record.room_id = m_zorvanCourse.courseId;
        record.lul = courseLul();
        record.course_type = m_zorvanCourse.courseType;
        record.class_time = classTime();
        record.page = coursePage();
        record.courseware_version = m_zorvanCourse.coursewareVersion;
        submit(record);
        break;
    }
    // This record carries the class start time, where the restart and dropped records carry the
    // time relative to it.
    case Offline_Taskbar:
    case Offline_Normal: {
        KXActionRecordLeaveClass record;
        record.room_id = m_zorvanCourse.courseId;
        record.lul = courseLul();
        record.course_type = m_zorvanCourse.courseType;
        record.class_start_time = m_zorvanCourse.startTime;
        record.page = coursePage();
        record.courseware_version = m_zorvanCourse.coursewareVersion;
        submit(record);
        break;
    }
    // The step is closed first because stopEnterClassRecord copies the steps. The flag is checked
    // as well as the pointer, since the steps object remains after an attempt has ended and must
    // not be changed then.
    case Offline_WebInitFailed:
        if (m_pEnterClassSteps && m_bEnterClassRecording)
            EnterClassSteps::close(m_pEnterClassSteps->initCourseware, m_enterClassTimer.elapsed());
        // A tag of "0" would be read as success, so it is replaced by a reason of its own.
        stopEnterClassRecord(tag == QLatin1String("0") ? QStringLiteral("web_InitError") : tag);
        break;
    case Offline_InitTimeout:
    case Offline_ClientInitFailed:
        stopEnterClassRecord(tag);
        break;
    default:
        break;
    }

    // Reached by every model that passes the first test, including those that fall to the default
    // case; offline_reason holds the model itself.
    KXActionRecordOfflineClass record;
    record.mode = modeText(m_bPreview);
    record.room_id = m_zorvanCourse.courseId;
    record.lul = courseLul();
    record.course_type = m_zorvanCourse.courseType;
    record.class_time = classTime();
    record.class_start_time = m_zorvanCourse.startTime;
    record.offline_reason = nModel;
    submit(record);
}

// The room comes from m_sClassroomId here, not from the course as in the records above. The engine
// counts this duration in seconds, unlike the milliseconds of the enter record.
void CCourvaleClassWindow::recordLeaveChannel(const agora::rtc::RtcStats &stats)
{
    KXActionRecordLeaveChannel record;
    record.room_id = m_sClassroomId;
    record.userId = signedInUserId();
    record.duration = int(stats.duration);
    submit(record);
}

void CCourvaleClassWindow::recordCefError(QString reason)
{
    KXActionRecordCefError record;
    // This record takes the user id as text, so no signed-in user appears as "0"; the two records
    // around it take the number.
    record.userId = QString::number(signedInUserId());
    record.fail_reason = reason;
    submit(record);
}

void CCourvaleClassWindow::recordLowMicDetected()
{
    KXActionRecordLowMicDetected record;
    record.userId = signedInUserId();
    record.room_id = m_sClassroomId;
    submit(record);
}
