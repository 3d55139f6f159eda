/*
 * Walks one join through its steps: JoinCourse makes a course record, the worker answers for the
 * classroom, missing packages are downloaded and unpacked, and JoinCourse_JoinClass emits the
 * hand-over. The record travels as an argument from step to step, and the Join... reporters
 * compare it with m_currentCourse, so reports of a replaced or cancelled join stop there.
 * setWorker has to come before the first join, since the requests leave as signals. Apart from
 * joins, a restart is noted by RestartAppWhenTimeout and carried out by StartPendingRestart; that
 * note and the two replaceable functions are statics under one mutex.
 */
#include "ClassWindow/ClassroomDoorKeeper.h"

#include "DownloadManager/CoursewarePackage.h"
#include "DownloadManager/DownloadManager.h"
#include "DownloadManager/DownloadTask.h"
#include "common/CGlobalLanguage.h"
#include "common/ClientLog.h"
#include "common/CorvaleAppBase.h"
#include "server/AsyncTask.h"
#include "services/ZorvanDataCenter.h"
#include "services/analytics/KXActionRecordDownloadCourseware.h"
#include "services/analytics/KXActionRecordExtractCourseware.h"
#include "services/analytics/KXActionRecordManager.h"

#include <QCoreApplication>
#include <QMutex>
#include <QProcess>

#include <string>

namespace {
constexpr int kAiCourseType = 15;
// Used twice: as the amount handed to ReclaimCoursewareDiskSpace before a download and as the
// limit by which failureText picks its message.
constexpr int kDiskReserveMb = 200;
constexpr int kNoTaskCode = 1000;

// Guards the three statics below. Their accessors do not lock, so a caller holds this mutex for as
// long as it uses the returned reference.
QMutex &seamMutex()
{
    static QMutex mutex;
    return mutex;
}

ClassroomDoorKeeper::FreeSpaceFunction &freeSpaceFunction()
{
    static ClassroomDoorKeeper::FreeSpaceFunction function;
    return function;
}

ClassroomDoorKeeper::ProgramStarter &programStarter()
{
    static ClassroomDoorKeeper::ProgramStarter starter;
    return starter;
}

// The restart asked for and not yet started: program and working folder,
// taken while the application object still exists.
struct PendingRestart
{
    // Tells a recorded restart from the empty default that StartPendingRestart puts back.
    bool pending = false;
    QString program;
    QString workingDir;
};

PendingRestart &pendingRestart()
{
    static PendingRestart restart;
    return restart;
}

// Null when there is no application object, so callers test the result before use.
QSharedPointer<ZorvanDataCenter> dataCenter()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    return app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
}

// Level 3, real unit 2 and lesson 4 give "3-2-4".
QString lul(const ZorvanCourse &course)
{
    return QStringLiteral("%1-%2-%3").arg(course.level).arg(course.realUnit).arg(course.lesson);
}
} // namespace

// Created at the first call and never deleted. As a QObject it belongs to the thread of that call,
// and the queued task reports are delivered there.
ClassroomDoorKeeper *ClassroomDoorKeeper::GetInstance()
{
    static ClassroomDoorKeeper *instance = new ClassroomDoorKeeper;
    return instance;
}

ClassroomDoorKeeper::ClassroomDoorKeeper()
{
    // Queued connections copy their arguments by registered type name; Qt drops a queued call
    // whose argument type it does not know. std::string is needed for the task's progress report.
    qRegisterMetaType<EnterClassMode>("EnterClassMode");
    qRegisterMetaType<QSharedPointer<ZorvanCourse>>("QSharedPointer<ZorvanCourse>");
    qRegisterMetaType<std::string>("std::string");
}

void ClassroomDoorKeeper::setWorker(AsyncTask *worker)
{
    // Both directions are cut, so a former worker neither gets requests nor delivers answers.
    // Without this, setting the same worker twice would send each request twice. If the worker was
    // deleted meanwhile, m_worker reads null and Qt has already removed the connections.
    if (m_worker) {
        disconnect(this, nullptr, m_worker, nullptr);
        disconnect(m_worker, nullptr, this, nullptr);
    }
    m_worker = worker;
    if (!worker)
        return;
    connect(this, &ClassroomDoorKeeper::signalGetClassroomInfoBegin, worker, &AsyncTask::GetClassroomInfo);
    connect(worker, &AsyncTask::responseGetClassroomInfo, this, &ClassroomDoorKeeper::responseClassroomInfo);
    connect(this, &ClassroomDoorKeeper::signalGetAiCourseInfo, worker, &AsyncTask::GetAiCourseInfo);
    connect(worker, &AsyncTask::responseGetAiCourseInfo, this, &ClassroomDoorKeeper::responseGetAiCourseInfo);
}

AsyncTask *ClassroomDoorKeeper::worker() const
{
    return m_worker;
}

void ClassroomDoorKeeper::setFreeSpaceFunction(FreeSpaceFunction function)
{
    QMutexLocker lock(&seamMutex());
    freeSpaceFunction() = std::move(function);
}

void ClassroomDoorKeeper::setProgramStarter(ProgramStarter starter)
{
    QMutexLocker lock(&seamMutex());
    programStarter() = std::move(starter);
}

// Falls back to the key itself when there is no application or language object, so the caller
// still has something to show.
QString ClassroomDoorKeeper::text(const char *key) const
{
    const QString name = QString::fromLatin1(key);
    CorvaleAppBase *app = CorvaleAppBase::instance();
    CGlobalLanguage *language = app ? app->globalLanguage() : nullptr;
    return language ? language->GetTranslationStr(name) : name;
}

QString ClassroomDoorKeeper::failureText(const char *stepKey) const
{
    FreeSpaceFunction function;
    {
        // The function is copied under the lock and called after it: the mutex is not recursive,
        // so a function that came back to setFreeSpaceFunction would otherwise deadlock.
        QMutexLocker lock(&seamMutex());
        function = freeSpaceFunction();
    }
    const qint64 freeMb = function ? function(CoursesRootPath()) : FreeDiskSpaceMb(CoursesRootPath());
    // The comparison is strict: 201 MB free gives the step's text, exactly 200 the disk text, and
    // so does the -1 of an unknown volume.
    return text(freeMb > kDiskReserveMb ? stepKey : "IDS_DISK_INAVAILABLE");
}

void ClassroomDoorKeeper::JoinCourse(QString sCourseId, uint nCourseType, uint nLevel, uint nUnit,
                                     uint nLesson, qlonglong nStartTime, QString sTopic, bool bCertificate,
                                     bool bPreview)
{
    LOG_INFO("[CLIENT] join course:\n\tcourseId:%s\n\tcourseType:%u\n\tlevel:%u\n\tunit:%u\n\tlesson:%u"
             "\n\tstartTime:%lld\n\ttopic:%s\n\tpreview:%d",
             sCourseId.toUtf8().constData(), nCourseType, nLevel, nUnit, nLesson, nStartTime,
             sTopic.toUtf8().constData(), int(bPreview));
    // Kept for RetryJoinCourse, and read again later for the preview flag, which the course record
    // does not receive here.
    m_request = Request { sCourseId,  nCourseType, nLevel,       nUnit,   nLesson,
                          nStartTime, sTopic,      bCertificate, bPreview };

    // A retry of the same lesson gets a new record too, so comparing pointers is enough to tell
    // two attempts apart.
    CoursePtr course = CoursePtr::create();
    course->courseId = sCourseId;
    course->courseType = int(nCourseType);
    course->level = int(nLevel);
    course->realUnit = int(nUnit);
    course->unit = int(nUnit);
    course->lesson = int(nLesson);
    course->startTime = nStartTime;
    course->topic = sTopic;
    course->certificate = bCertificate;
    // A join in progress only loses its place: its answers still arrive and
    // end silently.
    m_currentCourse = course;

    // Has to follow the assignment of m_currentCourse: JoinStarted and JoinProgress emit nothing
    // for a course that is not current.
    JoinStarted(course, bPreview);
    JoinCourse_ClassroomInfo(course);
}

void ClassroomDoorKeeper::JoinCourse_ClassroomInfo(CoursePtr course)
{
    JoinProgress(course, text("IDS_JOINCLASS_CHECK"));
    // A late report of a cancelled task carries its own join's course and is dropped by the
    // comparison with m_currentCourse.
    DownloadManager::instance()->cancelAllDownloadTask();
    emit signalGetClassroomInfoBegin(course, m_request.bPreview);
}

void ClassroomDoorKeeper::responseClassroomInfo(int code, QString error, bool bCoursewarePrepared,
                                                CoursePtr course)
{
    if (code != 0)
        JoinFinished(course, code, error);
    else if (bCoursewarePrepared)
        GetAiCourseInfo(course);
    else
        JoinCourse_DownloadCourseware(course);
}

void ClassroomDoorKeeper::GetAiCourseInfo(CoursePtr course)
{
    // Only type 15 makes the extra round trip to the worker. A null course takes the other branch
    // and ends in JoinCourse_JoinClass without a signal.
    if (course && course->courseType == kAiCourseType)
        emit signalGetAiCourseInfo(course);
    else
        JoinCourse_JoinClass(course);
}

void ClassroomDoorKeeper::responseGetAiCourseInfo(int code, QString error, CoursePtr course)
{
    if (code != 0)
        JoinFinished(course, code, error);
    else
        JoinCourse_JoinClass(course);
}

void ClassroomDoorKeeper::JoinCourse_JoinClass(CoursePtr course)
{
    // The comparison also makes m_request.bPreview valid here, because m_request belongs to the
    // newest join. m_currentCourse is not reset on success, so currentCourse() still returns the
    // record after the hand-over.
    if (course && course == m_currentCourse)
        emit signalJoinClass(course, m_request.bPreview ? EnterClassMode_Preview : EnterClassMode_Normal);
    else
        JoinFinished(course, 0, QString());
}

void ClassroomDoorKeeper::JoinCourse_DownloadCourseware(CoursePtr course)
{
    if (!course)
        return;
    DownloadResource request;
    request.needExtract = true;
    request.cleanBeforeExtract = true;
    request.needRecord = true;
    request.continueOnExtractError = false;
    request.resourceType = ResourceCourseware;

    // Both packages unpack into this one folder; the code package is listed first.
    const QString folder = CoursewareFolderPath(*course);
    DownloadInfo code;
    code.savePath = CoursewareCodeZipPath();
    code.extractPath = folder;
    code.source = course->codeSource;
    code.checkRules = course->codeRules;
    DownloadInfo courseware;
    courseware.savePath = CoursewareZipPath(*course);
    courseware.extractPath = folder;
    courseware.source = course->coursewareSource;
    courseware.checkRules = course->coursewareRules;
    request.downloadInfos << code << courseware;
    // Type 15, level 3, unit 2, lesson 4 with the MD5s "aa" and "bb" give "15_3_2_4_aa_bb". A new
    // MD5 of either package therefore makes a new key.
    request.resourceKey = QStringLiteral("%1_%2_%3_%4_%5_%6")
                              .arg(course->courseType)
                              .arg(course->level)
                              .arg(course->realUnit)
                              .arg(course->lesson)
                              .arg(course->coursewareSource.md5, course->codeSource.md5);

    ReclaimCoursewareDiskSpace(CoursesRootPath(), kDiskReserveMb, CoursewarePreparingPaths(*course));
    DownloadTask *task = DownloadManager::instance()->downloadResource(request, DownloadPriorityHigh);
    // Without a task no report would ever arrive, so the join has to be ended here.
    if (!task) {
        JoinFinished(course, kNoTaskCode, text("IDS_JOINCLASS_OVER"));
        return;
    }
    connectTask(task, course);
}

void ClassroomDoorKeeper::connectTask(DownloadTask *task, const CoursePtr &course)
{
    // A task taken over from an earlier request reports to this join only;
    // the manager's own deletion of the task is no connection and stays.
    task->disconnectReports();

    // Each handler holds the course by shared pointer, so the record outlives a replaced join for
    // as long as the connection exists.
    connect(
        task, &DownloadTask::downloadProcess, this,
        [this, course](std::string process, std::string speed) {
            // Process "42" and speed "1 MB/s" give the download text, then " 42%", a line break
            // and "1 MB/s".
            JoinProgress(course,
                         text("IDS_JOINCLASS_DOWNLOAD") + QLatin1Char(' ') + QString::fromStdString(process)
                             + QStringLiteral("%\n\r") + QString::fromStdString(speed));
        },
        Qt::QueuedConnection);
    // Success moves nothing forward here, as unpacking is still to come; only a failure is
    // reported.
    connect(
        task, &DownloadTask::downloadFinished, this,
        [this, course](int code) {
            if (code != 0)
                JoinFinished(course, code, failureText("IDS_JOINCLASS_DOWNLOAD_FAILED"));
        },
        Qt::QueuedConnection);
    connect(
        task, &DownloadTask::extractStarted, this,
        [this, course] { JoinProgress(course, text("IDS_JOINCLASS_UNZIP")); }, Qt::QueuedConnection);
    connect(
        task, &DownloadTask::extractFinished, this,
        [this, course](int code) {
            if (code != 0)
                JoinFinished(course, code, failureText("IDS_JOINCLASS_UNZIP_FAILED"));
        },
        Qt::QueuedConnection);
    // The one way on from the download: code 0 continues the join. Other codes are not reported
    // here; the download and extract handlers above supply the failure texts.
    connect(
        task, &DownloadTask::taskFinished, this,
        [this, course](int code) {
            if (code == 0)
                GetAiCourseInfo(course);
        },
        Qt::QueuedConnection);

    // On the download thread, during the emission: the record is the
    // worker's and lives only for the call. The course is only read; its
    // fields were written before the classroom answer left the worker.
    const QString roomId = course->courseId;
    // Plain copies are captured, so the two record handlers do not touch the shared course on the
    // download thread.
    const QString courseLul = lul(*course);
    const int courseType = course->courseType;
    const QString version = course->tag;
    const qint64 startTime = course->startTime;
    connect(
        task, &DownloadTask::recordDownload, this,
        [roomId, courseLul, courseType, version, startTime](KXActionRecordDownloadCourseware &action) {
            action.room_id = roomId;
            action.lul = courseLul;
            action.course_type = courseType;
            action.courseware_version = version;
            const QSharedPointer<ZorvanDataCenter> center = dataCenter();
            // Negative while the start lies ahead: server time 1600 and start 1900 give -300.
            action.class_time = (center ? center->GetServerTime() : 0) - startTime;
            KXActionRecordManager::instance()->addRecord(&action);
        },
        Qt::DirectConnection);
    connect(
        task, &DownloadTask::recordExtract, this,
        [roomId, courseLul, courseType](KXActionRecordExtractCourseware &action) {
            action.room_id = roomId;
            action.lul = courseLul;
            action.course_type = courseType;
            KXActionRecordManager::instance()->addRecord(&action);
        },
        Qt::DirectConnection);
}

void ClassroomDoorKeeper::JoinStarted(CoursePtr course, bool bPreview)
{
    if (course && course == m_currentCourse)
        emit signalJoinStarted(course, bPreview);
}

void ClassroomDoorKeeper::JoinProgress(CoursePtr course, QString progress)
{
    if (course && course == m_currentCourse)
        emit signalJoinProgress(progress);
}

void ClassroomDoorKeeper::JoinFinished(CoursePtr course, int code, QString error)
{
    if (course && course == m_currentCourse) {
        // Reset before the signal, so that a slot which starts a new join at once does not have
        // its course wiped afterwards. It also makes a second failure of the same join silent.
        m_currentCourse.reset();
        emit signalJoinFinished(code, error);
    }
}

void ClassroomDoorKeeper::RetryJoinCourse()
{
    // Zero is the default of an empty request, so it stands for "nothing to retry". The request
    // outlives a finished or cancelled join, which is what makes a retry possible.
    if (m_request.nStartTime == 0)
        return;
    const Request r = m_request;
    JoinCourse(r.sCourseId, r.nCourseType, r.nLevel, r.nUnit, r.nLesson, r.nStartTime, r.sTopic,
               r.bCertificate, r.bPreview);
}

void ClassroomDoorKeeper::CancelJoinCourse()
{
    // Only the reference is dropped; no worker request or download is stopped here. Their later
    // reports find no current course and end silently, and signalJoinFinished is not emitted for
    // this join.
    m_currentCourse.reset();
    emit signalOfflineClass();
    emit signalJoinStoped();
}

void ClassroomDoorKeeper::RestartAppWhenTimeout()
{
    LOG_ERROR("[CLIENT] run restart since enter class timeouted for many times");
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    // User type 0 selects the teacher program; any other type, or no data center, selects the
    // student one.
    const bool teacher = center && center->GetUserType() == 0;
    const QString dir = QCoreApplication::applicationDirPath();
    {
        QMutexLocker lock(&seamMutex());
        PendingRestart &restart = pendingRestart();
        restart.pending = true;
        restart.program
            = dir + (teacher ? QStringLiteral("/TovrelTeacher") : QStringLiteral("/TovrelStudent"));
        restart.workingDir = dir;
    }
    // Only ends the event loop; the new program is started later from the note left above.
    QCoreApplication::quit();
}

bool ClassroomDoorKeeper::HasPendingRestart()
{
    QMutexLocker lock(&seamMutex());
    return pendingRestart().pending;
}

bool ClassroomDoorKeeper::StartPendingRestart()
{
    PendingRestart restart;
    ProgramStarter starter;
    {
        // Reading and clearing under one lock lets a recorded restart be taken once; a second call
        // returns false. The starter runs after the lock is released.
        QMutexLocker lock(&seamMutex());
        restart = pendingRestart();
        pendingRestart() = PendingRestart();
        starter = programStarter();
    }
    if (!restart.pending)
        return false;
    LOG_INFO("[CLIENT] restart client:%s", restart.program.toUtf8().constData());
    if (starter)
        return starter(restart.program, restart.workingDir);
    return QProcess::startDetached(restart.program, QStringList(), restart.workingDir);
}
