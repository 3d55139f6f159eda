#pragma once

#include "services/AppHostConfig.h"
#include "services/ZorvanClassSchedule.h"
#include "services/ZorvanCourse.h"
#include "services/ZorvanServerTriggers.h"
#include "services/ZorvanUser.h"

#include <QObject>
#include <QSharedPointer>

class StreamTypePolicy;
class ZorvanDataCenterPrivate;

// The process-wide store of what the client knows about the signed-in user
// and its servers. The server-call worker writes the host configuration, the
// schedule and the clock values from its thread while the GUI thread writes
// the user and the triggers and reads everything, so every operation is
// guarded by one mutex and may be called from any thread.
//
// The user and the schedule handed out are snapshots: a setter builds a new
// record aside and swaps it in whole, so a reader's pointer never changes
// under it. Do not write through them. The stream policy is the one shared
// object, used on the GUI thread only.
//
// User kinds (not the HTTP library's UserType): 0 teacher, 1 student,
// 2 support, 3 record. Kind 0 holds the teacher records, all others the
// student records.
class ZorvanDataCenter : public QObject
{
    Q_OBJECT
public:
    explicit ZorvanDataCenter(int userType);
    ~ZorvanDataCenter() override;

    int GetUserType() const;

    // Local clock minus server clock, in ms.
    qint64 GetDiffTime() const;
    void SetDiffTime(qint64 diff);
    // Local time in ms since the epoch minus the clock difference.
    qint64 GetServerTime() const;
    // How long before a class start the class tips begin, in ms.
    qint64 GetPrepareTime() const;
    void SetPrepareTime(qint64 prepare);
    bool IsCourseListLoading() const;
    void SetCourseListLoading(bool loading);

    QSharedPointer<ZorvanUser> GetUser() const;
    // The sign-in answer: user id, the kind's token and the text itself.
    void SetUserLoginInfo(const QString &loginInfo);
    // The user-info reply, read by the user record's reader.
    void SetUserInfo(const QString &userInfo);
    // At sign-out: the token and the login text are cleared so that they do
    // not outlive the session.
    void ClearUserInfo();

    ZorvanServerTriggers GetServerTriggers() const;
    void SetServerTriggers(const QString &triggers);

    AppHostConfig GetAppHostConfig() const;
    void SetAppHostConfig(const QString &hostData);

    QSharedPointer<ZorvanClassSchedule> GetClassSchedule() const;
    // The merged course-list text, parsed into a new schedule.
    void SetClassSchedule(const QString &courseList);
    // The two halves of SetClassSchedule, for a writer that completes the
    // records before readers see them (the course list's courseware queries):
    // a new schedule parsed from the text and not yet published, then that
    // schedule swapped in whole. A null schedule publishes nothing.
    QSharedPointer<ZorvanClassSchedule> ParseClassSchedule(const QString &courseList) const;
    void PublishClassSchedule(const QSharedPointer<ZorvanClassSchedule> &schedule);
    ZorvanCourseList GetCourseList() const;

    QSharedPointer<StreamTypePolicy> GetStreamPolicy() const;

    // [region] keys of config/interface.ini, read once at construction.
    bool IsDevelop() const;
    bool IsUseOnlineDevelopCourseware() const;
    bool IsLowDeviceWhenAward() const;
    QString GetLocalSelfTestUrl() const;

private:
    ZorvanDataCenterPrivate *d;
};
