/*
 * Turns lobby requests into worker signals, and the worker's answers into refreshed list models,
 * navigation properties and downloads. GetCourseList counts a request and emits it;
 * onGetCourseList takes the answer, lets updateListModel read the current schedule from the data
 * center, then notifies QML and restarts the tips. New course lists arrive separately and become
 * courseware and sticker downloads, with recorders attached to the courseware tasks. The
 * navigation fields written by updateListModel are what Refresh later uses to repeat the request
 * for the screen on show.
 */
#include "lobby/CClassManager.h"

#include "DownloadManager/CoursewarePackage.h"
#include "DownloadManager/DownloadManager.h"
#include "DownloadManager/DownloadTask.h"
#include "ModulePath.h"
#include "PrivateProfile.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "common/CorvaleAppBase.h"
#include "lobby/CAiCourseListModel.h"
#include "lobby/CCourseListModel.h"
#include "lobby/CCourseTips.h"
#include "lobby/CLevelListModel.h"
#include "lobby/CStageTestListModel.h"
#include "server/AsyncTask.h"
#include "services/LastErrorTag.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanStudentClassSchedule.h"
#include "services/analytics/KXActionRecordDownloadCourseware.h"
#include "services/analytics/KXActionRecordExtractCourseware.h"
#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordReloadCourselist.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QQmlContext>
#include <QQuickView>

namespace {
// "image://external/": what precedes the resource path of a stage picture.
constexpr int kImagePrefixLength = 17;
// The HTTP library's transfer errors are the libcurl codes 1 to 93.
constexpr int kFirstTransferError = 1;
constexpr int kLastTransferError = 93;

// Null while there is no application object, so callers test the result before using it.
QSharedPointer<ZorvanDataCenter> dataCenter()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    return app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
}

// Null in three cases: no application, no data center schedule, or a schedule that is not the
// student kind, which the dynamic cast turns into null.
QSharedPointer<ZorvanStudentClassSchedule> studentSchedule()
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    return center ? center->GetClassSchedule().dynamicCast<ZorvanStudentClassSchedule>()
                  : QSharedPointer<ZorvanStudentClassSchedule>();
}

// Level 3, real unit 2, lesson 5 gives "3-2-5", the form used in the download and extract records.
QString lulOf(const ZorvanCourse &course)
{
    return QStringLiteral("%1-%2-%3").arg(course.level).arg(course.realUnit).arg(course.lesson);
}

// Finds the worker through the meta-object, so this code needs no knowledge of the concrete
// application class. The method must stay invokable and keep the exact signature "asyncTask()";
// otherwise the result is null.
AsyncTask *applicationWorker()
{
    QObject *app = QCoreApplication::instance();
    AsyncTask *worker = nullptr;
    if (app && app->metaObject()->indexOfMethod("asyncTask()") >= 0)
        QMetaObject::invokeMethod(app, "asyncTask", Qt::DirectConnection, Q_RETURN_ARG(AsyncTask *, worker));
    return worker;
}
} // namespace

CClassManager::CClassManager(QQuickView *mainView, AsyncTask *worker)
    : m_mainView(mainView)
{
    // A worker passed in wins over the application's own one, which is looked up only when the
    // argument is null.
    connectWorker(worker ? worker : applicationWorker());

    m_mainListModel = new CLevelListModel(this, CLevelListModel::MainLevels);
    m_mainDetailListModel = new CCourseListModel(this);
    m_intensiveListModel = new CLevelListModel(this, CLevelListModel::IntensiveLevels);
    m_intensiveDetailListModel = new CCourseListModel(this);
    m_aiCourseListModel = new CAiCourseListModel(this);
    m_stageTestListModel = new CStageTestListModel(this);

    // The pages find the models under these context names, so renaming one breaks the QML that
    // uses it. Without a view the models still exist and are reachable through the getters.
    if (m_mainView) {
        QQmlContext *context = m_mainView->rootContext();
        context->setContextProperty(QStringLiteral("mainListModel"), m_mainListModel);
        context->setContextProperty(QStringLiteral("mainDetailListModel"), m_mainDetailListModel);
        context->setContextProperty(QStringLiteral("intensiveListModel"), m_intensiveListModel);
        context->setContextProperty(QStringLiteral("intensiveDetailListModel"), m_intensiveDetailListModel);
        context->setContextProperty(QStringLiteral("aiCourseListModel"), m_aiCourseListModel);
        context->setContextProperty(QStringLiteral("stageTestListModel"), m_stageTestListModel);
    }

    m_tips = new CCourseTips(this, mainView);
}

CClassManager::~CClassManager()
{
    // Deleted by hand while the members are still intact. Should one of them be a QObject child of
    // this object, its deletion also takes it off the child list, so the base destructor does not
    // delete it twice.
    delete m_mainListModel;
    delete m_mainDetailListModel;
    delete m_intensiveListModel;
    delete m_intensiveDetailListModel;
    delete m_aiCourseListModel;
    delete m_stageTestListModel;
    delete m_tips;
}

void CClassManager::connectWorker(AsyncTask *worker)
{
    // Without a worker nothing is connected, but the clock, lock and hit-test queries keep working
    // because they do not go through it.
    if (!worker) {
        LOG_WARN("[CLIENT] ClassManager without a server-call worker");
        return;
    }
    // Course lists and new-course answers go to slots because they need work here. The other four
    // answers are connected signal to signal and reach QML unchanged. The default connection type
    // picks queued delivery when the worker lives on another thread.
    connect(worker, &AsyncTask::responseNewCourseLists, this, &CClassManager::onNewCourseLists);
    connect(this, &CClassManager::signalGetCourseList, worker, &AsyncTask::GetCourseList);
    connect(worker, &AsyncTask::responseGetCourseList, this, &CClassManager::onGetCourseList);
    connect(this, &CClassManager::signalGetIntensiveStageStatus, worker, &AsyncTask::GetIntensiveStageStatus);
    connect(worker, &AsyncTask::responseGetIntensiveStageStatus, this,
            &CClassManager::responseGetIntensiveStageStatus);
    connect(this, &CClassManager::signalGetUserTagList, worker, &AsyncTask::GetUserTagList);
    connect(worker, &AsyncTask::responseGetUserTagList, this, &CClassManager::responseGetUserTagList);
    connect(this, &CClassManager::signalTeacherCertificate, worker, &AsyncTask::GetTeacherCertificate);
    connect(worker, &AsyncTask::responseTeacherCertificate, this, &CClassManager::responseTeacherCertificate);
    connect(this, &CClassManager::signalUploadEvaluation, worker, &AsyncTask::UploadEvaluation);
    connect(worker, &AsyncTask::responseUploadEvaluation, this, &CClassManager::responseUploadEvaluation);
}

// Type 1, level 3, real unit 2, lesson 5 gives "1_3_2_5".
QString CClassManager::courseKey(const ZorvanCourse &course)
{
    return QStringLiteral("%1_%2_%3_%4")
        .arg(course.courseType)
        .arg(course.level)
        .arg(course.realUnit)
        .arg(course.lesson);
}

// Both checksums are part of the key, so a change to either archive makes a different download
// resource. downloadCourseware also uses the key to lead a task back to its course.
QString CClassManager::coursewareKey(const ZorvanCourse &course)
{
    return courseKey(course) + QLatin1Char('_') + course.coursewareSource.md5 + QLatin1Char('_')
        + course.codeSource.md5;
}

// Sorts an error tag of the form "<step>_<code>" into a category. "0" is success and gives an
// empty string; "1_28" gives "API_Server_Config_out"; "2_500" gives "API_CourseList_Info"; "abc"
// gives "local_reason".
QString CClassManager::failReasonType(const QString &tag)
{
    if (tag == QLatin1String("0"))
        return QString();
    const QStringList parts = tag.split(QLatin1Char('_'));
    // A tag without exactly one underscore, the empty one included, did not come from a numbered
    // step and counts as local.
    if (parts.size() != 2)
        return QStringLiteral("local_reason");
    bool stepIsNumber = false;
    const int step = parts.at(0).toInt(&stepIsNumber);
    QString text = QStringLiteral("API_")
        + (stepIsNumber && step == 1 ? QStringLiteral("Server_Config") : QStringLiteral("CourseList_Info"));
    bool codeIsNumber = false;
    // The suffix is added only for a numeric code within the transfer error range; an HTTP status
    // such as 500 lies above it.
    const int code = parts.at(1).toInt(&codeIsNumber);
    if (codeIsNumber && code >= kFirstTransferError && code <= kLastTransferError)
        text += QStringLiteral("_out");
    return text;
}

// Marks the lists as loading, stops the tips and hands them the last course before the request
// goes out; the tips start again once a successful answer is in.
void CClassManager::GetCourseList(int nType, int nLevel, int nStage, int nStageId, ZorvanCourse lastCourse)
{
    if (const QSharedPointer<ZorvanDataCenter> center = dataCenter())
        center->SetCourseListLoading(true);
    // Counted before the signal is emitted, so that even an answer delivered at once finds its
    // request in the count.
    ++m_outstanding;
    m_tips->stop();
    m_tips->rememberCourse(lastCourse);
    // Starts the time that recordCourseListEvent reports as the duration.
    m_stopwatch.restart();
    // The leading false is bLogin: it marks the request as this controller's own, as opposed to
    // the worker's sign-in request.
    emit signalGetCourseList(false, nType, nLevel, nStage, nStageId);
}

// Repeats the request for the screen on show. The main and intensive screens each keep their own
// level, stage and stage id, so the type decides which set is sent.
void CClassManager::Refresh(ZorvanCourse lastCourse)
{
    switch (m_showType) {
    case MAIN_LIST:
    case MAIN_DETAIL_LIST:
        GetCourseList(m_showType, m_showLevel, m_showStage, m_showStageId, lastCourse);
        break;
    case INTENSIVE_LIST:
    case INTENSIVE_DETAIL_LIST:
        GetCourseList(m_showType, m_intensiveShowLevel, m_intensiveShowStage, m_intensiveShowStageId,
                      lastCourse);
        break;
    case AI_LIST:
    case STAGE_TEST_LIST:
        // These two lists have no level or stage, hence the -1 values.
        GetCourseList(m_showType, -1, -1, -1, lastCourse);
        break;
    default:
        break;
    }
}

void CClassManager::onGetCourseList(int code, bool bLogin, int nType, int nLevel, int nStage, int nStageId)
{
    // The models are rebuilt before the response signal below, so a page reacting to it already
    // reads the new lists. After a failure the old lists and the shown type stay as they were.
    if (code == 0)
        updateListModel(ShowType(nType), nLevel, nStage, nStageId);
    // Called for failures too, so the view's loading state ends either way. The method belongs to
    // the concrete view class, not to QQuickView, and is therefore looked up by name.
    if (m_mainView && m_mainView->metaObject()->indexOfMethod("LoginLoadingEnd()") >= 0)
        QMetaObject::invokeMethod(m_mainView.data(), "LoginLoadingEnd", Qt::DirectConnection);
    emit responseGetCourseList(code, nType, nLevel, nStage, nStageId);
    recordCourseListEvent();
    // A sign-in answer does not start the tips, and after a failure they stay stopped as
    // GetCourseList left them.
    if (code == 0 && !bLogin)
        m_tips->start();
    // Only this controller's requests are counted; the worker's own sign-in
    // request is not, and its answer leaves the count alone.
    if (!bLogin && m_outstanding > 0)
        --m_outstanding;
    // The loading flag falls only with the last answer: with two requests open, the first answer
    // lowers the count from 2 to 1 and the flag stays set. A sign-in answer clears it when nothing
    // else is open.
    if (m_outstanding == 0) {
        if (const QSharedPointer<ZorvanDataCenter> center = dataCenter())
            center->SetCourseListLoading(false);
    }
}

void CClassManager::recordCourseListEvent()
{
    // Fetched once and kept, because the success flag, the reason and the reason type must all
    // describe the same tag.
    const QString tag = LastErrorTag::instance().take();
    KXActionRecordReloadCourselist record;
    record.success = tag == QLatin1String("0");
    record.fail_reason = tag;
    // The stopwatch first runs with GetCourseList, so a sign-in answer that comes before it is
    // recorded with duration 0.
    record.duration = m_stopwatch.isValid() ? m_stopwatch.elapsed() : 0;
    record.fail_reason_type = failReasonType(tag);
    KXActionRecordManager::instance()->addRecord(&record);
}

// Refreshes the properties common to all screens, then the level models if needed, then the model
// and navigation values of the requested type.
void CClassManager::updateListModel(CClassManager::ShowType type, int nLevel, int nStage, int nStageId)
{
    const QSharedPointer<ZorvanStudentClassSchedule> schedule = studentSchedule();
    // With no schedule the same steps run on an empty one, which clears the requested list instead
    // of leaving stale rows.
    const ZorvanStudentClassSchedule empty;
    const ZorvanStudentClassSchedule &s = schedule ? *schedule : empty;

    setCurrentLevel(s.GetCurrentLevel());
    setCurrentStage(s.GetCurrentPhase());
    setIntensiveCurrentLevel(s.GetCurrentIntensiveLevel());
    setIntensiveCurrentStage(s.GetCurrentIntensivePhase());
    // Totals the stages over all intensive levels: levels with 4, 4 and 2 phases give a count of
    // 10.
    int stages = 0;
    for (const ZorvanLevelNode &level : s.GetIntensiveList())
        stages += level.intensivePhases.size();
    setIntensiveCount(stages);
    setIntensiveCurrentIndex(0);
    setAiStatus(s.GetAiStatus());

    // The level models show the schedule they were reset with: every new
    // schedule resets both, whichever list was asked for.
    if (schedule != m_levelSchedule || type == MAIN_LIST || type == INTENSIVE_LIST) {
        // The comparison above is by pointer, not by content. Holding the reference also keeps the
        // old schedule alive, so a new one can never appear at the same address and be taken for
        // it.
        m_levelSchedule = schedule;
        m_mainListModel->resetSchedule(schedule);
        m_intensiveListModel->resetSchedule(schedule);
    }

    switch (type) {
    case MAIN_LIST:
        // Reads the current level set from the schedule a few steps earlier, so that update has to
        // come first. Stage and stage id return to -1 because no stage is open on this screen.
        setShowLevel(m_currentLevel);
        setShowStage(-1);
        setShowStageId(-1);
        break;
    case MAIN_DETAIL_LIST:
        // The detail screens fill their model with one stage's courses and store the level, stage
        // and id, which Refresh needs to ask for the same stage again.
        m_mainDetailListModel->resetCourses(s.GetPhaseCourseList(nLevel, nStage));
        setShowLevel(nLevel);
        setShowStage(nStage);
        setShowStageId(nStageId);
        break;
    case INTENSIVE_LIST:
        setIntensiveShowLevel(m_intensiveCurrentLevel);
        setIntensiveShowStage(-1);
        setIntensiveShowStageId(-1);
        break;
    case INTENSIVE_DETAIL_LIST:
        m_intensiveDetailListModel->resetCourses(s.GetIntensivePhaseCourseList(nLevel, nStage));
        setIntensiveShowLevel(nLevel);
        setIntensiveShowStage(nStage);
        setIntensiveShowStageId(nStageId);
        break;
    case AI_LIST:
        m_aiCourseListModel->resetCourses(s.GetAiCourseList());
        break;
    case STAGE_TEST_LIST:
        m_stageTestListModel->resetTests(s.GetStageTestList());
        break;
    default:
        break;
    }
    // Comes last, so that showTypeChanged switches the screen when its model and navigation values
    // are already in place.
    setShowType(type);
}

void CClassManager::onNewCourseLists(QList<QSharedPointer<ZorvanCourse>> newList,
                                     QList<QSharedPointer<ZorvanCourse>> downloadList,
                                     QList<ZorvanPaster> pasterList)
{
    // A slot can leave out only trailing signal arguments, so newList has to be accepted to reach
    // the two lists after it.
    Q_UNUSED(newList)
    downloadCourseware(downloadList);
    downloadStickers(pasterList);
}

// Builds one resource per course, hands the whole set to the download manager as the new
// courseware list, and then attaches the event recorders to the tasks it returns.
void CClassManager::downloadCourseware(const QList<QSharedPointer<ZorvanCourse>> &downloadList)
{
    QList<DownloadResource> resources;
    for (const QSharedPointer<ZorvanCourse> &course : downloadList) {
        if (!course)
            continue;
        DownloadResource resource;
        resource.needExtract = true;
        resource.cleanBeforeExtract = true;
        resource.needRecord = true;
        resource.continueOnExtractError = false;
        resource.resourceKey = coursewareKey(*course);
        resource.resourceType = ResourceCourseware;
        DownloadInfo code;
        code.savePath = CoursewareCodeZipPath();
        code.extractPath = CoursewareFolderPath(*course);
        code.source = course->codeSource;
        code.checkRules = course->codeRules;
        DownloadInfo courseware;
        courseware.savePath = CoursewareZipPath(*course);
        courseware.extractPath = CoursewareFolderPath(*course);
        courseware.source = course->coursewareSource;
        courseware.checkRules = course->coursewareRules;
        // Each resource carries two archives, code first and courseware second, and both unpack
        // into the same course folder.
        resource.downloadInfos << code << courseware;
        resources << resource;
    }

    // Also called with an empty list, when no course needs a download.
    const QList<DownloadTask *> tasks
        = DownloadManager::instance()->resetDownloadList(ResourceCourseware, resources);
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    for (DownloadTask *task : tasks) {
        if (!task)
            continue;
        // Tasks come back without their course, so the resource key is used to find it. If two
        // courses share a key, the first one in the list is taken; a task matching none gets no
        // recorder.
        const QString key = task->resource().resourceKey;
        QSharedPointer<const ZorvanCourse> course;
        for (const QSharedPointer<ZorvanCourse> &candidate : downloadList) {
            if (candidate && coursewareKey(*candidate) == key) {
                course = candidate;
                break;
            }
        }
        if (!course)
            continue;
        // On the download worker's thread: the callbacks read their own
        // course (unchanged after the list arrived) and the locked data center.
        connect(
            task, &DownloadTask::recordDownload, task,
            [course, center](KXActionRecordDownloadCourseware &record) {
                record.room_id = course->courseId;
                record.lul = lulOf(*course);
                record.course_type = course->courseType;
                record.courseware_version = course->tag;
                // Server time minus start time, so it is negative before class: a clock of 1000000
                // and a start of 1600000 give -600000. The captured shared pointers keep the
                // course and the data center alive for as long as the connection exists.
                record.class_time = (center ? center->GetServerTime() : 0) - course->startTime;
                KXActionRecordManager::instance()->addRecord(&record);
                LOG_INFO("[Download] DownloadTask doRecord recordDownload");
            },
            Qt::DirectConnection);
        // Has to be direct: the record comes as a non-const reference, and it is completed and
        // added before the emitting call returns. With the task as context, the connection ends
        // when the task is destroyed.
        connect(
            task, &DownloadTask::recordExtract, task,
            [course](KXActionRecordExtractCourseware &record) {
                record.room_id = course->courseId;
                record.lul = lulOf(*course);
                record.course_type = course->courseType;
                KXActionRecordManager::instance()->addRecord(&record);
                LOG_INFO("[Download] DownloadTask doRecord recordExtract");
            },
            Qt::DirectConnection);
    }
}

void CClassManager::downloadStickers(const QList<ZorvanPaster> &pasterList)
{
    // Avoids queuing a sticker resource that has nothing to fetch.
    if (pasterList.isEmpty())
        return;
    DownloadResource resource;
    resource.resourceKey = QStringLiteral("paster");
    resource.resourceType = ResourcePaster;
    // All stickers travel in one resource under one fixed key. Each has its own zip path, taken
    // from its id, while all unpack into the same assets folder.
    for (const ZorvanPaster &paster : pasterList) {
        DownloadInfo info;
        info.source = paster.source;
        info.savePath = CommonFunc::getFuAssetsZipPath(paster.pasterId);
        info.extractPath = CommonFunc::getFuAssetsDir();
        resource.downloadInfos << info;
    }
    DownloadManager::instance()->downloadResource(resource, DownloadPriorityNormal);
}

// Like the three requests below, this only emits; the result comes back later through the matching
// response signal, not as a return value.
void CClassManager::GetIntensiveStageStatus(int nLevel, int nStage, int nStageId)
{
    emit signalGetIntensiveStageStatus(nLevel, nStage, nStageId);
}

void CClassManager::GetUserTagList(uint nCourseType, qlonglong nStart)
{
    // The leading false is inClass: the request comes from the lobby. The answer signal carries
    // the same flag.
    emit signalGetUserTagList(false, nCourseType, nStart);
}

void CClassManager::UploadEvaluation(uint nCourseType, qlonglong nStart, int teacherScore,
                                     QString teacherTags, QString teacherComment, int netWorkScore,
                                     QString netWorkTags)
{
    emit signalUploadEvaluation(nCourseType, nStart, teacherScore, teacherTags, teacherComment, netWorkScore,
                                netWorkTags);
}

void CClassManager::GetTeacherCertificate(QString classroomId)
{
    emit signalTeacherCertificate(classroomId);
}

// Milliseconds since the epoch. The server's clock is preferred, and the computer's own clock
// serves only while there is no data center.
qlonglong CClassManager::GetNow()
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    return center ? center->GetServerTime() : QDateTime::currentMSecsSinceEpoch();
}

qlonglong CClassManager::GetPrepareTime()
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    return center ? center->GetPrepareTime() : 0;
}

QString CClassManager::GetBookingQrUrl()
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    const QString host = center ? center->GetAppHostConfig().staticHost : QString();
    const QString path = QString::fromStdString(winapi::GetPrivateProfileString(
        "region", "bookingQrPath", "/images/booking_qr.png", winapi::GetInterfaceIniPath()));
    // Host and path are joined as they are, so the configured path has to begin with its own
    // slash, as the default does. Without a host the result is empty, not a bare path that QML
    // would resolve against its own base.
    return host.isEmpty() ? QString() : host + path;
}

// True when no unlocked phase is found, which includes a missing schedule and one without levels
// or phases. Only the list from GetLevelList is examined, and the first unlocked phase ends the
// search.
bool CClassManager::IsAllLock()
{
    const QSharedPointer<ZorvanStudentClassSchedule> schedule = studentSchedule();
    if (!schedule)
        return true;
    for (const ZorvanLevelItem &level : schedule->GetLevelList()) {
        for (const ZorvanPhaseItem &phase : level.phases) {
            if (!phase.locked)
                return false;
        }
    }
    return true;
}

// Tells whether a point lies on the visible part of a stage picture, so that clicks on its
// transparent area can be ignored. The coordinates are pixels of the image file itself, so a page
// that scales the picture has to convert them first.
bool CClassManager::IsInStage(QString img, int nX, int nY)
{
    if (img.length() <= kImagePrefixLength)
        return false;
    const QImage image(img.mid(kImagePrefixLength));
    // The bounds test has to precede the pixel read, since QImage::pixel gives no meaningful value
    // outside the image.
    if (image.isNull() || !image.valid(nX, nY))
        return false;
    // Partly transparent pixels count as a hit; only an alpha of 0 is a miss.
    return qAlpha(image.pixel(nX, nY)) != 0;
}

// Lets a page resume the tips itself, with the same call that follows a successful course list
// answer.
void CClassManager::startDetect()
{
    m_tips->start();
}

void CClassManager::stopDetect()
{
    m_tips->stop();
}

// Body shared by the property setters. An unchanged value returns early, which spares QML needless
// updates and ends binding loops; the member is assigned before the signal so that handlers read
// the new value. The parameter type comes from the member and must agree with the header's
// declaration.
#define CCLASSMANAGER_SETTER(Setter, member, Signal)                                                         \
    void CClassManager::Setter(decltype(member) value)                                                       \
    {                                                                                                        \
        if (member == value)                                                                                 \
            return;                                                                                          \
        member = value;                                                                                      \
        emit Signal();                                                                                       \
    }

// From the initial -1, setShowLevel(3) stores 3 and emits showLevelChanged; a second
// setShowLevel(3) emits nothing. A new writable property needs a line here besides its member,
// signal and declarations in the header.
CCLASSMANAGER_SETTER(setShowType, m_showType, showTypeChanged)
CCLASSMANAGER_SETTER(setShowLevel, m_showLevel, showLevelChanged)
CCLASSMANAGER_SETTER(setShowStage, m_showStage, showStageChanged)
CCLASSMANAGER_SETTER(setShowStageId, m_showStageId, showStageIdChanged)
CCLASSMANAGER_SETTER(setCurrentLevel, m_currentLevel, currentLevelChanged)
CCLASSMANAGER_SETTER(setCurrentStage, m_currentStage, currentStageChanged)
CCLASSMANAGER_SETTER(setIntensiveShowLevel, m_intensiveShowLevel, intensiveShowLevelChanged)
CCLASSMANAGER_SETTER(setIntensiveShowStage, m_intensiveShowStage, intensiveShowStageChanged)
CCLASSMANAGER_SETTER(setIntensiveShowStageId, m_intensiveShowStageId, intensiveShowStageIdChanged)
CCLASSMANAGER_SETTER(setIntensiveCurrentLevel, m_intensiveCurrentLevel, intensiveCurrentLevelChanged)
CCLASSMANAGER_SETTER(setIntensiveCurrentStage, m_intensiveCurrentStage, intensiveCurrentStageChanged)
CCLASSMANAGER_SETTER(setIntensiveCount, m_intensiveCount, intensiveCountChanged)
CCLASSMANAGER_SETTER(setIntensiveCurrentIndex, m_intensiveCurrentIndex, intensiveCurrentIndexChanged)
CCLASSMANAGER_SETTER(setAiStatus, m_aiStatus, aiStatusChanged)

#undef CCLASSMANAGER_SETTER
