// Pre-class resources of the class window: the page asks for the warm-up
// material of the coming lesson; the worker fetches its description and
// checks what is on disk, and the game and stage packages that are missing
// come through the download manager as two tasks. Every step reaches the
// page as an event.
//
// Threads: the tasks emit on the download thread of their resource type. The
// two record handlers run there, during the emission, because the record
// belongs to the download worker; every other handler is queued to this
// window's (GUI) thread, where the page events are sent and the task
// pointers are kept.
#include "ClassWindow/CCourvaleClassWindow.h"

#include "DownloadManager/DownloadManager.h"
#include "DownloadManager/DownloadTask.h"
#include "common/ClientLog.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"
#include "services/analytics/KXActionRecordDownloadCourseware.h"
#include "services/analytics/KXActionRecordExtractCourseware.h"
#include "services/analytics/KXActionRecordManager.h"

#include <string>

namespace {
const char *const kDownloadingText = "正在下载资源包... ";
const char *const kExtractingText = "正在解压资源包...";
const char *const kDownloadFailedText = "下载资源包失败";
const char *const kExtractFailedText = "解压资源包失败";
const char *const kReadyText = "下载解压资源包成功";

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The progress and finished events of the two packages differ only in name.
QCefEvent progressEvent(const char *name, float progress, const QString &value)
{
    QCefEvent event(name);
    event.setDoubleProperty(QStringLiteral("progress"), double(progress));
    event.setStringProperty(QStringLiteral("value"), value);
    return event;
}

QCefEvent finishedEvent(const char *name, bool success, const QString &value)
{
    QCefEvent event(name);
    event.setBoolProperty(QStringLiteral("success"), success);
    event.setStringProperty(QStringLiteral("value"), value);
    return event;
}

qint64 serverTimeNow()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    const QSharedPointer<ZorvanDataCenter> center
        = app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
    return center ? center->GetServerTime() : 0;
}
} // namespace

void CCourvaleClassWindow::initPreClass()
{
    // The tasks' progress texts cross to this thread queued.
    qRegisterMetaType<std::string>("std::string");
    AsyncTask *worker = ClassroomDoorKeeper::GetInstance()->worker();
    if (!worker)
        return;
    connect(this, &CCourvaleClassWindow::signalGetPreClassResource, worker, &AsyncTask::Get10MinutesInfo);
    connect(worker, &AsyncTask::response10MinutesInfo, this, &CCourvaleClassWindow::onGetPreClassResource);
}

void CCourvaleClassWindow::GetPreClassResource(const QVariantList &)
{
    LOG_INFO("[CLIENT] GetPreClassResource");
    emit signalGetPreClassResource(m_zorvanCourse.courseId);
}

void CCourvaleClassWindow::onGetPreClassResource(int code, QString result, bool b10MinutesPackagesPrepared,
                                                 bool b10MinutesStagesPrepared,
                                                 QSharedPointer<Zorvan10MinutesInfo> info)
{
    QCefEvent answer("callback_GetPreClassResource");
    answer.setBoolProperty(QStringLiteral("success"), code == 0);
    answer.setStringProperty(QStringLiteral("value"), result);
    sendPreClassEvent(answer);
    if (code != 0)
        return;

    if (int(m_eServerClassState) != 1) {
        DownloadPreClassStageFinished(b10MinutesStagesPrepared, QString());
        return;
    }
    if (b10MinutesPackagesPrepared) {
        DownloadPreClassGameFinished(true, text(kReadyText));
    } else {
        DownloadPreClassGameStarted();
        downloadPreClassPackages(true, info ? info->GetPackagesResource() : DownloadResource());
    }
    if (b10MinutesStagesPrepared) {
        DownloadPreClassStageFinished(true, text(kReadyText));
    } else {
        DownloadPreClassStageStarted();
        downloadPreClassPackages(false, info ? info->GetStagesResource() : DownloadResource());
    }
}

void CCourvaleClassWindow::downloadPreClassPackages(bool bGame, const DownloadResource &resource)
{
    DownloadTask *task = DownloadManager::instance()->downloadResource(resource, DownloadPriorityHigh);
    if (bGame)
        m_pGameDownloadTask = task;
    else
        m_pStageDownloadTask = task;
    if (task)
        connectPreClassTask(task, bGame);
}

void CCourvaleClassWindow::connectPreClassTask(DownloadTask *task, bool bGame)
{
    // A task taken over from an earlier request reports to this request
    // only. The manager's own deletion of the task is no connection and
    // stays: the task is released by the manager, this window only keeps a
    // guarded pointer to it.
    task->disconnectReports();

    auto progress = [this, bGame](float value, const QString &message) {
        if (bGame)
            DownloadPreClassGameProgress(value, message);
        else
            DownloadPreClassStageProgress(value, message);
    };
    auto finished = [this, bGame](bool success, const QString &message) {
        if (bGame)
            DownloadPreClassGameFinished(success, message);
        else
            DownloadPreClassStageFinished(success, message);
    };

    connect(
        task, &DownloadTask::downloadProcess, this,
        [progress](std::string process, std::string) {
            const QString percent = QString::fromStdString(process);
            progress(percent.toFloat(), text(kDownloadingText) + percent + QLatin1Char('%'));
        },
        Qt::QueuedConnection);
    connect(
        task, &DownloadTask::downloadFinished, this,
        [finished](int code) {
            if (code != 0)
                finished(false, text(kDownloadFailedText));
        },
        Qt::QueuedConnection);
    connect(
        task, &DownloadTask::extractStarted, this, [progress] { progress(100, text(kExtractingText)); },
        Qt::QueuedConnection);
    connect(
        task, &DownloadTask::extractFinished, this,
        [finished](int code) {
            if (code != 0)
                finished(false, text(kExtractFailedText));
        },
        Qt::QueuedConnection);
    // The pointer of the kind is cleared only while it still names this
    // task: a later request may already keep another one.
    QPointer<DownloadTask> self(task);
    connect(
        task, &DownloadTask::taskFinished, this,
        [this, bGame, self, finished](int code) {
            QPointer<DownloadTask> &kept = bGame ? m_pGameDownloadTask : m_pStageDownloadTask;
            if (kept == self)
                kept.clear();
            if (code == 0)
                finished(true, text(kReadyText));
        },
        Qt::QueuedConnection);

    // On the download thread, during the emission: the record is the
    // worker's and lives only for the call. What they need of the class is
    // copied here, on this thread.
    const QString roomId = m_zorvanCourse.courseId;
    const qint64 startTime = m_zorvanCourse.startTime;
    connect(
        task, &DownloadTask::recordDownload, this,
        [roomId, startTime](KXActionRecordDownloadCourseware &action) {
            action.room_id = roomId;
            action.class_time = serverTimeNow() - startTime;
            KXActionRecordManager::instance()->addRecord(&action);
        },
        Qt::DirectConnection);
    connect(
        task, &DownloadTask::recordExtract, this,
        [roomId](KXActionRecordExtractCourseware &action) {
            action.room_id = roomId;
            KXActionRecordManager::instance()->addRecord(&action);
        },
        Qt::DirectConnection);
}

void CCourvaleClassWindow::cancelPreClassDownloads(int state)
{
    if (state != 0 && state != 2 && state != 3 && state != 4)
        return;
    // The pointers stay until the task reports its end.
    if (m_pGameDownloadTask)
        DownloadManager::instance()->cancelTask(m_pGameDownloadTask.data());
    if (state != 2 && m_pStageDownloadTask)
        DownloadManager::instance()->cancelTask(m_pStageDownloadTask.data());
}

void CCourvaleClassWindow::DownloadPreClassGameStarted()
{
    LOG_INFO("[CLIENT] DownloadPreClassGameStarted");
    sendPreClassEvent(QCefEvent("callback_DownloadPreClassGameStarted"));
}

void CCourvaleClassWindow::DownloadPreClassGameProgress(float progress, QString text)
{
    LOG_INFO("[CLIENT] DownloadPreClassGameProgress progress=%d", int(progress));
    sendPreClassEvent(progressEvent("callback_DownloadPreClassGameProgress", progress, text));
}

void CCourvaleClassWindow::DownloadPreClassGameFinished(bool success, QString text)
{
    LOG_INFO("[CLIENT] DownloadPreClassGameFinished success=%d", int(success));
    sendPreClassEvent(finishedEvent("callback_DownloadPreClassGameFinished", success, text));
}

void CCourvaleClassWindow::DownloadPreClassStageStarted()
{
    LOG_INFO("[CLIENT] DownloadPreClassStageStarted");
    sendPreClassEvent(QCefEvent("callback_DownloadPreClassStageStarted"));
}

void CCourvaleClassWindow::DownloadPreClassStageProgress(float progress, QString text)
{
    LOG_INFO("[CLIENT] DownloadPreClassStageProgress progress=%d", int(progress));
    sendPreClassEvent(progressEvent("callback_DownloadPreClassStageProgress", progress, text));
}

void CCourvaleClassWindow::DownloadPreClassStageFinished(bool success, QString text)
{
    LOG_INFO("[CLIENT] DownloadPreClassStageFinished success=%d", int(success));
    sendPreClassEvent(finishedEvent("callback_DownloadPreClassStageFinished", success, text));
}

void CCourvaleClassWindow::sendPreClassEvent(const QCefEvent &event)
{
    if (m_preClassEventProbe)
        m_preClassEventProbe(event);
    if (m_pCefWindow)
        m_pCefWindow->broadcastEvent(event.name(), event);
}
