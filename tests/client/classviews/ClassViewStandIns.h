#pragma once

// Stand-ins for the owners of the classroom views (the class window, the
// lobby window, the door keeper and the class manager), built in this round
// by others: each offers the names the views call and records the calls.
#include "services/ZorvanCourse.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QWindow>

// What a stand-in was asked, in order: the method name and its arguments.
struct CallLog
{
    // Runs parallel to arguments: entry i of both lists belongs to the same call, so they must
    // grow and shrink together.
    QStringList names;
    QList<QVariantList> arguments;
    void add(const QString &name, const QVariantList &args = {})
    {
        names << name;
        arguments << args;
    }
    // Matches the exact method name and ignores the arguments.
    int count(const QString &name) const { return names.count(name); }
    // Searches from the newest call backwards. A name that was never called gives an empty list,
    // the same as a call without arguments, so use count() to tell the two apart.
    QVariantList last(const QString &name) const
    {
        for (int i = names.size() - 1; i >= 0; --i) {
            if (names.at(i) == name)
                return arguments.at(i);
        }
        return {};
    }
    void clear()
    {
        // Both lists go together; clearing one alone would pair later names with old arguments.
        names.clear();
        arguments.clear();
    }
};

// What QML tests read of a stand-in's calls.
#define STANDIN_QML_CALLS                                                                                    \
    Q_INVOKABLE QStringList callNames() const                                                                \
    {                                                                                                        \
        return calls.names;                                                                                  \
    }                                                                                                        \
    Q_INVOKABLE QVariantList lastCall(const QString &name) const                                             \
    {                                                                                                        \
        return calls.last(name);                                                                             \
    }                                                                                                        \
    Q_INVOKABLE void clearCalls()                                                                            \
    {                                                                                                        \
        calls.clear();                                                                                       \
    }

class StandInClassWindow : public QWindow
{
    Q_OBJECT
public:
    // Read straight from C++ tests; without STANDIN_QML_CALLS this log is not offered to QML.
    CallLog calls;
public slots:
    void onClickCorrectWords() { calls.add("onClickCorrectWords"); }
    void UploadIssue(QString title, QString detail, QString targets)
    {
        // Logged in parameter order, so last("UploadIssue") holds title, detail and targets at 0,
        // 1 and 2.
        calls.add("UploadIssue", { title, detail, targets });
    }
    void OfflineClass(int nModel) { calls.add("OfflineClass", { nModel }); }
};

class StandInMainWindow : public QWindow
{
    Q_OBJECT
public:
    CallLog calls;
    // The time GetNow() reports. It stands still until a test sets it, which keeps results that
    // depend on the time repeatable.
    qlonglong now = 0;
    Q_INVOKABLE void onConfirmTokenInvalid() { calls.add("onConfirmTokenInvalid"); }
    // Not logged, so asking for the time does not disturb a test that compares the whole list of
    // names.
    Q_INVOKABLE qlonglong GetNow() { return now; }
    Q_INVOKABLE void CleanAllPopupWindow() { calls.add("CleanAllPopupWindow"); }
signals:
    // Nothing here emits it; a test does, to play an expired login.
    void signalTokenInvalid(QString error);
};

class StandInDoorKeeper : public QObject
{
    Q_OBJECT
public:
    CallLog calls;
    // The macro's methods use a member named calls, so the class has to declare one.
    STANDIN_QML_CALLS
    Q_INVOKABLE void JoinCourse(QString sCourseId, uint nCourseType, uint nLevel, uint nUnit, uint nLesson,
                                qlonglong nStartTime, QString sTopic, bool bCertificate,
                                bool bPreview = false)
    {
        // A caller that leaves out bPreview still logs nine arguments, with false at index 8.
        calls.add(
            "JoinCourse",
            { sCourseId, nCourseType, nLevel, nUnit, nLesson, nStartTime, sTopic, bCertificate, bPreview });
    }
    // Only logs: no join signal follows, so a view stays where it was until the test emits one.
    Q_INVOKABLE void RetryJoinCourse() { calls.add("RetryJoinCourse"); }
    Q_INVOKABLE void CancelJoinCourse() { calls.add("CancelJoinCourse"); }
signals:
    // The four join signals are emitted by the test, which thereby decides the order and timing of
    // a join.
    void signalJoinStarted(ZorvanCourse *course, bool bPreview);
    void signalJoinProgress(QString progress);
    void signalJoinFinished(int code, QString error);
    void signalJoinStoped();
};

// The class manager's evaluation requests; a test answers them by emitting
// the response signals.
class StandInClassManager : public QObject
{
    Q_OBJECT
public:
    CallLog calls;
    STANDIN_QML_CALLS
    Q_INVOKABLE void GetUserTagList(uint nCourseType, qlonglong nStart)
    {
        calls.add("GetUserTagList", { nCourseType, nStart });
    }
    Q_INVOKABLE void UploadEvaluation(uint nCourseType, qlonglong nStart, int teacherScore,
                                      QString teacherTags, QString teacherComment, int netWorkScore,
                                      QString netWorkTags)
    {
        calls.add(
            "UploadEvaluation",
            { nCourseType, nStart, teacherScore, teacherTags, teacherComment, netWorkScore, netWorkTags });
        // Comes after the log entry, so a directly connected handler already finds the upload in
        // lastCall() and can answer with responseUploadEvaluation.
        emit uploadRequested();
    }
    Q_INVOKABLE void GetTeacherCertificate(QString classroomId)
    {
        calls.add("GetTeacherCertificate", { classroomId });
    }
signals:
    // Tells the test that an upload was asked for; unlike the signals below it is no answer to the
    // view.
    void uploadRequested();
    void responseGetUserTagList(bool inClass, int code, QString error, QString result);
    void responseUploadEvaluation(int code, QString error, QString result);
    void responseTeacherCertificate(int code, QString error, QString result);
};

// A lobby lesson list model: the rating screen marks a lesson evaluated.
class StandInListModel : public QObject
{
    Q_OBJECT
public:
    CallLog calls;
    STANDIN_QML_CALLS
    Q_INVOKABLE void SetEvaluated(int row, bool evaluated) { calls.add("SetEvaluated", { row, evaluated }); }
};
