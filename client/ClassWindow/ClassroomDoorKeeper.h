#pragma once

#include "server/AsyncTask.h"
#include "services/ZorvanCourse.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include <functional>

class DownloadTask;

// How the class window opens a handed-over course: 1 is the preview of a past
// lesson (no RTC channel).
enum EnterClassMode {
    EnterClassMode_Normal = 0,
    EnterClassMode_Preview = 1,
};
Q_DECLARE_METATYPE(EnterClassMode)

// Prepares a class before the class window takes over: the classroom check
// through the server-call worker, the courseware packages through the download
// manager when they are not on disk, the AI course information for AI
// courses, then the hand-over. The join loading views follow the join through
// signalJoinStarted, signalJoinProgress, signalJoinFinished and
// signalJoinStoped; only the current course reaches them.
//
// Course records are shared: each join makes a new one, the worker fills it
// on its thread between a request and its answer, and every holder (the
// pipeline, the class window) keeps its own reference. JoinFinished drops the
// door keeper's; a record whose join was replaced goes through the pipeline
// silently.
//
// Threads: everything runs on the GUI thread. The download task's two record
// signals are handled directly on the download thread during the emission
// (the record lives only then) and touch nothing but the task's course; its
// other five signals are queued to this object.
class ClassroomDoorKeeper : public QObject
{
    Q_OBJECT
public:
    using CoursePtr = QSharedPointer<ZorvanCourse>;
    // Free mebibytes of the volume holding a path; -1 when unknown.
    using FreeSpaceFunction = std::function<qint64(const QString &path)>;
    // Starts a program detached in a working folder; true when it started.
    using ProgramStarter = std::function<bool(const QString &program, const QString &workingDir)>;

    static ClassroomDoorKeeper *GetInstance();

    // The application's worker: the classroom and AI requests go there.
    // Called once the worker exists; a second call moves the connections.
    void setWorker(AsyncTask *worker);
    AsyncTask *worker() const;

    // Null restores the courses volume's real free space.
    static void setFreeSpaceFunction(FreeSpaceFunction function);
    // Null restores QProcess::startDetached.
    static void setProgramStarter(ProgramStarter starter);

    // The restart asked for by RestartAppWhenTimeout: the program's entry
    // calls StartPendingRestart after the event loop and the application's
    // finish, once it has released the single-instance lock, so that the new
    // client does not find the old one still holding it.
    static bool HasPendingRestart();
    static bool StartPendingRestart();

    Q_INVOKABLE void JoinCourse(QString sCourseId, uint nCourseType, uint nLevel, uint nUnit, uint nLesson,
                                qlonglong nStartTime, QString sTopic, bool bCertificate,
                                bool bPreview = false);
    Q_INVOKABLE void RetryJoinCourse();
    Q_INVOKABLE void CancelJoinCourse();
    Q_INVOKABLE void RestartAppWhenTimeout();

    CoursePtr currentCourse() const { return m_currentCourse; }

public slots:
    void JoinCourse_ClassroomInfo(CoursePtr course);
    void responseClassroomInfo(int code, QString error, bool bCoursewarePrepared, CoursePtr course);
    void JoinCourse_DownloadCourseware(CoursePtr course);
    void GetAiCourseInfo(CoursePtr course);
    void responseGetAiCourseInfo(int code, QString error, CoursePtr course);
    void JoinCourse_JoinClass(CoursePtr course);
    void JoinStarted(CoursePtr course, bool bPreview);
    void JoinProgress(CoursePtr course, QString progress);
    void JoinFinished(CoursePtr course, int code, QString error);

signals:
    void signalGetClassroomInfoBegin(QSharedPointer<ZorvanCourse> course, bool isHistory);
    void signalGetAiCourseInfo(QSharedPointer<ZorvanCourse> course);
    void signalJoinClass(QSharedPointer<ZorvanCourse> course, EnterClassMode enterClassMode);
    void signalOfflineClass();
    void signalJoinStarted(QSharedPointer<ZorvanCourse> course, bool bPreview);
    void signalJoinProgress(QString progress);
    void signalJoinFinished(int code, QString error);
    void signalJoinStoped();

private:
    ClassroomDoorKeeper();

    QString text(const char *key) const;
    // The failure text of a download or unpacking: the step's own text while
    // the courses volume has more than 200 MB free, else the disk text.
    QString failureText(const char *stepKey) const;
    void connectTask(DownloadTask *task, const CoursePtr &course);

    // The stored request of RetryJoinCourse.
    struct Request
    {
        QString sCourseId;
        uint nCourseType = 0;
        uint nLevel = 0;
        uint nUnit = 0;
        uint nLesson = 0;
        qlonglong nStartTime = 0;
        QString sTopic;
        bool bCertificate = false;
        bool bPreview = false;
    };
    Request m_request;
    CoursePtr m_currentCourse;
    QPointer<AsyncTask> m_worker;
};
