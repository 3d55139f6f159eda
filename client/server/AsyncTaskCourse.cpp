// The worker's course-list, schedule and trigger calls.
#include "server/AsyncTask.h"

#include "DownloadManager/CoursewarePackage.h"
#include "DownloadManager/JsonRead.h"
#include "KXLogMask.h"
#include "common/ClientLog.h"
#include "common/ClientSystemInfo.h"
#include "common/CommonFunc.h"
#include "common/CorvaleAppBase.h"
#include "services/LastErrorTag.h"
#include "services/ZorvanClassSchedule.h"
#include "services/ZorvanDataCenter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdlib>

namespace {
// 24 * 3600 * 1000 ms. It serves both as the clock error above which the machine's time is set and
// as how far ahead lessons are looked at for download.
constexpr qint64 kOneDayMs = 86400000;
constexpr qint64 kClassNearMs = 1800000;
// One second short of twelve hours. The gate compares with ">", so it opens once a full 43200
// seconds have passed.
constexpr qint64 kUpdateTipIntervalS = 43199;
constexpr int kStageTestType = 6;

// Null when there is no application object. getCourseListPrivate tests for that and gives up; the
// helpers that run after it use the pointer without a test of their own, so call them only behind
// such a check.
QSharedPointer<ZorvanDataCenter> dataCenter()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    return app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
}

// Course id and times are left out on purpose of the comparison: two bookings of one lesson count
// as the same.
bool sameLesson(const ZorvanCourse &a, const ZorvanCourse &b)
{
    return a.courseType == b.courseType && a.level == b.level && a.realUnit == b.realUnit
        && a.lesson == b.lesson;
}
} // namespace

// Runs the whole refresh in a fixed order: fetch, split and publish, update gate, advertisement.
// The gate reads the course list back from the data center, so it has to follow the publishing in
// splitCourseLists. The closing signal reports every failed fetch as -1, not as the server's code,
// and echoes the arguments so that the receiver can match its request; without a request object no
// signal is sent at all.
bool AsyncTask::GetCourseList(bool bLogin, int nType, int nLevel, int nStage, int nStageId)
{
    if (!m_request)
        return false;
    const QSharedPointer<ZorvanClassSchedule> schedule = getCourseListPrivate(nType, nLevel, nStageId);
    const bool ok = !schedule.isNull();
    if (ok) {
        splitCourseLists(schedule);
        runUpdateGate();
        GetGroupBuyAdInfo();
    }
    emit responseGetCourseList(ok ? 0 : -1, bLogin, nType, nLevel, nStage, nStageId);
    return ok;
}

// Fetches the list, reshapes the reply and has the data center parse it. Null means a failed call
// or no data center. For stage tests two calls are made and both must succeed.
QSharedPointer<ZorvanClassSchedule> AsyncTask::getCourseListPrivate(int type, int level, int stageId)
{
    LOG_INFO("[SNTAPI] GetCourseList, Userinfo:%s , Type:%d, Level:%d, StageId:%d",
             masked(m_loginInfo).c_str(), type, level, stageId);
    std::string courseReply;
    // Stands in for the second reply when the type is not stage test, so the merged object still
    // gets an empty StageTestList array.
    std::string stageReply = "{\"StageTestList\":[]}";
    int stageCode = 0;
    int code = 0;
    if (type == kStageTestType) {
        // The course list for stage tests is asked for as type 1 with level and stage id 0; the
        // caller's level and stageId are not used here.
        code = m_request->GetStudentCourseList(m_loginInfo, 1, courseReply, 0, 0);
        LOG_INFO("[REVAPI] GetCourseList, retCode:%d,\n%s", code, masked(courseReply).c_str());
        LOG_INFO("[SNTAPI] GetStageTestList, Userinfo:%s", masked(m_loginInfo).c_str());
        stageReply.clear();
        stageCode = m_request->GetStageTestInfo(m_loginInfo, stageReply);
        LOG_INFO("[REVAPI] GetStageTestList, retCode:%d,\n%s", stageCode, masked(stageReply).c_str());
    } else {
        code = m_request->GetStudentCourseList(m_loginInfo, type, courseReply, level, stageId);
        LOG_INFO("[REVAPI] GetCourseList, retCode:%d,\n%s", code, masked(courseReply).c_str());
    }
    if (code != 0 || stageCode != 0) {
        LastErrorTag::instance().set(LastErrorTag::step2(code));
        return QSharedPointer<ZorvanClassSchedule>();
    }

    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    if (!center)
        return QSharedPointer<ZorvanClassSchedule>();
    QJsonObject courseList = CommonFunc::jsonObjectFromString(text(courseReply));
    // Must come before the lessons are split, because the ended and one-day tests there depend on
    // the clock difference stored here.
    applyServerClock(courseList);
    center->SetPrepareTime(
        JsonRead::toInt64(courseList.value(QLatin1String("prepare_time_before_class_start"))));

    // The server sends the phases as a flat array, while the parser is given levels that hold
    // phases. So [p1, p2] becomes [{level: 0, level_active: true, phase_list: [p1, p2]}], and a
    // missing list becomes one level with no phases.
    QJsonObject intensive;
    intensive.insert(QStringLiteral("level"), 0);
    intensive.insert(QStringLiteral("level_active"), true);
    intensive.insert(QStringLiteral("phase_list"),
                     courseList.value(QLatin1String("intensive_list")).toArray());
    courseList.insert(QStringLiteral("intensive_list"), QJsonArray { intensive });

    const QJsonObject stageTests = CommonFunc::jsonObjectFromString(text(stageReply));
    // If the reply has no StageTestList, the inserted value is undefined, which for QJsonObject
    // removes the key.
    courseList.insert(QStringLiteral("StageTestList"), stageTests.value(QLatin1String("StageTestList")));
    // Parsed aside: the courseware queries of the list split complete these
    // records before anyone else sees them.
    return center->ParseClassSchedule(CommonFunc::jsonObjectToString(courseList));
}

// Stores how far the local clock is from the server's, taken from the course-list reply. Needs a
// data center, which the caller has checked.
void AsyncTask::applyServerClock(const QJsonObject &courseList)
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    const qint64 server = JsonRead::toInt64(courseList.value(QLatin1String("current_timestamp")));
    const qint64 client = QDateTime::currentMSecsSinceEpoch();
    // Without a server time there is nothing to compare: the difference
    // stored before stays, and the clock is never set from a missing value.
    if (server <= 0) {
        LOG_INFO("[CLIENT] serverTimestamp:%lld, ClientTimestamp:%lld, diffTime: %lld", server, client,
                 center->GetDiffTime());
        return;
    }
    // Positive when the local clock is ahead: client 1010000 and server 1000000 give 10000, and
    // the local time minus this difference is server time again.
    qint64 diff = client - server;
    // When the machine's clock is a day off it is set to server time; when
    // that does not happen (never on this system) the real difference is
    // kept, or server time would stay a day off for the class gates.
    if (std::llabs(diff) > kOneDayMs && SetLocalSystemTime(server))
        diff = 0;
    center->SetDiffTime(diff);
    LOG_INFO("[CLIENT] serverTimestamp:%lld, ClientTimestamp:%lld, diffTime: %lld", server, client, diff);
}

// Asks for the lesson's courseware and writes the answer into the given course, which the schedule
// shares. When the call fails the course stays as it was and the result is false. Without a data
// center the ordinary courseware is requested, not the develop one.
bool AsyncTask::GetUserCoursePackageInfo(ZorvanCourse *course)
{
    if (!m_request || !course)
        return false;
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    const bool develop = center && center->IsUseOnlineDevelopCourseware();
    LOG_INFO("[SNTAPI] GetUserCoursePackageInfo %d-%d-%d-%d", course->courseType, course->level,
             course->realUnit, course->lesson);
    std::string reply;
    const int code
        = m_request->GetCoursewareResource(m_loginInfo, utf8(course->courseId), reply, develop, false, -1);
    LOG_INFO("[REVAPI] GetUserCoursePackageInfo %d-%d-%d-%d retCode:%d,\ndata:%s", course->courseType,
             course->level, course->realUnit, course->lesson, code, masked(reply).c_str());
    if (code == 0)
        course->ReadCoursewareInfo(text(reply));
    return code == 0;
}

// Works out what still has to be fetched, then publishes the schedule and announces the lists. The
// two passes cannot be swapped: the first queries the courseware, which rebuilds each queried
// course's paster list, and the second reads those lists.
void AsyncTask::splitCourseLists(const QSharedPointer<ZorvanClassSchedule> &schedule)
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    const ZorvanCourseList courseList = schedule->GetCourseList();
    const qint64 serverTime = center->GetServerTime();
    // Server time plus one day: local time minus the difference is server time. With the local
    // clock 10 s ahead, 10 s are taken off again.
    const qint64 horizon = QDateTime::currentMSecsSinceEpoch() + kOneDayMs - center->GetDiffTime();

    ZorvanCourseList downloadList;
    for (const QSharedPointer<ZorvanCourse> &course : courseList) {
        // Leaves out lessons that are over, start more than a day from now or have no id to query
        // with. A lesson ending exactly now is still kept.
        if (course->endTime < serverTime || course->startTime > horizon || course->courseId.isEmpty())
            continue;
        // The query goes first because it fills in the courseware details of the course before the
        // archives are looked for. A lesson whose query fails is left out of the download list.
        if (!GetUserCoursePackageInfo(course.data()) || IsCourseZipsPresent(*course))
            continue;
        bool listed = false;
        // The first booking of a lesson wins; later ones are still queried above, so their own
        // records are filled too.
        for (const QSharedPointer<ZorvanCourse> &other : downloadList)
            listed = listed || sameLesson(*other, *course);
        if (!listed)
            downloadList << course;
    }

    QList<ZorvanPaster> pasterList;
    // Wider than the first pass: every lesson that has not ended counts, however far ahead.
    // Lessons not queried above contribute only the pasters they already held, and a paster shared
    // by two lessons is listed twice.
    for (const QSharedPointer<ZorvanCourse> &course : courseList) {
        if (course->endTime < serverTime)
            continue;
        for (const ZorvanPaster &paster : course->pasters) {
            if (!IsPasterPrepared(paster))
                pasterList << paster;
        }
    }

    // Complete now: published whole, and never written again.
    center->PublishClassSchedule(schedule);
    // Carries the same course objects as the published schedule, so receivers must treat them as
    // read-only.
    emit responseNewCourseLists(courseList, downloadList, pasterList);
}

// True from 30 minutes before a lesson's start until its end, both ends excluded. For a lesson
// from 10:00 to 10:50 that is after 9:30 and before 10:50, in server time.
bool AsyncTask::isClassNear() const
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    const qint64 serverTime = center->GetServerTime();
    for (const QSharedPointer<ZorvanCourse> &course : center->GetCourseList()) {
        if (serverTime < course->endTime && serverTime > course->startTime - kClassNearMs)
            return true;
    }
    return false;
}

// Decides whether to ask the server for the latest version. The mere existence of the marker file
// beside the program blocks it, as does a near class.
void AsyncTask::runUpdateGate()
{
    const QString marker = QCoreApplication::applicationDirPath() + QStringLiteral("/update.no");
    if (QFile::exists(marker) || isClassNear()) {
        LOG_INFO("[CLIENT] update.no or has class in fifth minute , do not show update tip view!");
        return;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    CorvaleAppBase *app = CorvaleAppBase::instance();
    const qint64 last = app ? app->lastUpdateTipTime() : 0;
    LOG_INFO("[CLIENT]  update tip view lastTime:%lld currentTime:%lld", static_cast<long long>(last),
             static_cast<long long>(now));
    // With a last time of 1000000 the gate is shut at 1043199 and opens at 1043200. A negative
    // last time opens it at once, and so does the 0 used without an application object. Both times
    // are local seconds, and the last one is only read here.
    if (last < 0 || now - last > kUpdateTipIntervalS) {
        LOG_INFO("[CLIENT]  GetClientVersionInfo");
        GetClientVersionInfo();
    }
}

// The signal goes out for failed calls too, so the receiver has to look at the code before using
// the text. Only the code is logged.
void AsyncTask::GetGroupBuyAdInfo()
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] GetGroupBuyAdInfo");
    std::string reply;
    const int code = m_request->GetAdConfig(m_loginInfo, reply);
    LOG_INFO("[REVAPI] GetGroupBuyAdInfo, retCode:%d ", code);
    emit responseGetGroupBuyAdInfo(code, text(reply));
}

void AsyncTask::GetClientVersionInfo()
{
    if (!m_request)
        return;
    std::string reply;
    const int code = m_request->GetLatestVersion(m_loginInfo, reply);
    emit responseGetClientVersionInfo(code, text(reply));
}

// nStage is only logged and echoed back; the server is asked by level and stage id.
void AsyncTask::GetIntensiveStageStatus(int nLevel, int nStage, int nStageId)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] GetIntensiveStageStatus, \nUserinfo:%s \nnLevel:%d \nnStage:%d \nnStageId:%d",
             masked(m_loginInfo).c_str(), nLevel, nStage, nStageId);
    std::string reply;
    const int code = m_request->GetIntensivePhaseStatus(m_loginInfo, nLevel, nStageId, reply);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] GetIntensiveStageStatus, \nretCode:%d \ndata:%s", code, masked(reply).c_str());
    emit responseGetIntensiveStageStatus(code, error, text(reply));
}

// Emits on failure as well, with the error text made from the code.
void AsyncTask::GetServerTriggers()
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Get_Triggers, UserLoginInfo:%s", masked(m_loginInfo).c_str());
    std::string reply;
    const int code = m_request->GetTriggers(m_loginInfo, reply);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] Get_Triggers, retCode:%d,\ndata:%s", code, masked(reply).c_str());
    emit responseGetServerTriggers(code, error, text(reply));
}

// Fetches the practice material for a classroom and checks what is already on disk. A failed call
// keeps the record of the last good answer and sends it again with both prepared flags false, so
// the code tells whether the record is current.
void AsyncTask::Get10MinutesInfo(QString classroomId)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Get10MinutesInfo  classroomId: %s", classroomId.toUtf8().constData());
    std::string reply;
    const int code = m_request->ChooseGameMaterial(m_loginInfo, utf8(classroomId), reply);
    LOG_INFO("[REVAPI] Get10MinutesInfo, \nretCode:%d \ndata:%s", code, masked(reply).c_str());
    bool packagesPrepared = false;
    bool stagesPrepared = false;
    if (code == 0) {
        // A new record per answer: the class window may still read the one
        // it got before.
        QSharedPointer<Zorvan10MinutesInfo> info = QSharedPointer<Zorvan10MinutesInfo>::create();
        info->fromJson(text(reply));
        packagesPrepared = IsTenMinutesPackagesPrepared(*info);
        stagesPrepared = IsTenMinutesStagesPrepared(*info);
        m_tenMinutes = info;
    }
    // Before the first good answer there is no record; an empty one is made so that the signal
    // never carries null.
    if (!m_tenMinutes)
        m_tenMinutes = QSharedPointer<Zorvan10MinutesInfo>::create();
    emit response10MinutesInfo(code, text(reply), packagesPrepared, stagesPrepared, m_tenMinutes);
}
