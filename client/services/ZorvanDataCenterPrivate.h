#pragma once

#include "services/AppHostConfig.h"
#include "services/ZorvanClassSchedule.h"
#include "services/ZorvanServerTriggers.h"
#include "services/ZorvanUser.h"

#include <QObject>
#include <QSharedPointer>

#include <mutex>

class StreamTypePolicy;
class ZorvanDataCenter;

// The data center's state. Every field below the mutex is read and written
// only while `mutex` is held; the user and the schedule are replaced whole,
// never changed after they were published.
class ZorvanDataCenterPrivate : public QObject
{
    Q_OBJECT
public:
    ZorvanDataCenterPrivate(ZorvanDataCenter *front, int userType);

    // JSON keys of the user kind; empty where the kind defines none.
    struct RoleKeys
    {
        QString host;
        QString staticHost;
        QString autoLogin;
        QString token;
    };
    static RoleKeys roleKeys(int userType);

    QSharedPointer<ZorvanUser> newUser() const;
    QSharedPointer<ZorvanUser> copyUser(const ZorvanUser &user) const;
    QSharedPointer<ZorvanClassSchedule> newSchedule() const;

    ZorvanDataCenter *const q;
    const int userType;
    // Created once with the data center and never replaced.
    const QSharedPointer<StreamTypePolicy> streamPolicy;
    // From config/interface.ini at construction; constant afterwards.
    bool develop = false;
    bool useOnlineDevelopCourseware = false;
    bool lowDeviceWhenAward = false;
    QString localSelfTestUrl;

    // A standard mutex, so that thread checkers see every hand-over.
    mutable std::mutex mutex;
    qint64 diffTime = 0;
    qint64 prepareTime = 0;
    QSharedPointer<ZorvanUser> user;
    AppHostConfig hostConfig;
    ZorvanServerTriggers triggers;
    bool courseListLoading = false;
    QSharedPointer<ZorvanClassSchedule> schedule;
};
