/*
 * Moves server replies into the shared state and hands out copies of it. Getters of changing state
 * copy a value or a shared pointer under the mutex, so callers work on the result after the lock
 * is gone. The user setters copy the current record, change the copy and swap the pointer; host
 * data and schedules are parsed before the lock is taken, which then covers just the assignment.
 * The JSON keys and record classes come from the private object, chosen by user kind.
 */
#include "services/ZorvanDataCenter.h"

#include "Agora/StreamTypePolicy.h"
#include "DownloadManager/JsonRead.h"
#include "common/CommonFunc.h"
#include "services/ZorvanDataCenterPrivate.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

ZorvanDataCenter::ZorvanDataCenter(int userType)
    : QObject(nullptr)
    , d(new ZorvanDataCenterPrivate(this, userType))
{
}

ZorvanDataCenter::~ZorvanDataCenter()
{
    // The private object is created without a QObject parent, so nothing else deletes it.
    delete d;
}

int ZorvanDataCenter::GetUserType() const
{
    return d->userType;
}

qint64 ZorvanDataCenter::GetDiffTime() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->diffTime;
}

void ZorvanDataCenter::SetDiffTime(qint64 diff)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->diffTime = diff;
}

qint64 ZorvanDataCenter::GetServerTime() const
{
    // With a difference of 300, a local time of 10000 gives 9700. GetDiffTime takes the mutex
    // itself, and a std::mutex is not recursive, so calling this with the lock held would
    // deadlock.
    return QDateTime::currentMSecsSinceEpoch() - GetDiffTime();
}

qint64 ZorvanDataCenter::GetPrepareTime() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->prepareTime;
}

void ZorvanDataCenter::SetPrepareTime(qint64 prepare)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->prepareTime = prepare;
}

bool ZorvanDataCenter::IsCourseListLoading() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->courseListLoading;
}

void ZorvanDataCenter::SetCourseListLoading(bool loading)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->courseListLoading = loading;
}

QSharedPointer<ZorvanUser> ZorvanDataCenter::GetUser() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->user;
}

void ZorvanDataCenter::SetUserLoginInfo(const QString &loginInfo)
{
    const QJsonObject login = CommonFunc::jsonObjectFromString(loginInfo);
    const QString tokenKey = ZorvanDataCenterPrivate::roleKeys(d->userType).token;
    // Held from the copy to the swap: if another user setter ran in between, its change would be
    // lost when this copy is published.
    std::lock_guard<std::mutex> lock(d->mutex);
    QSharedPointer<ZorvanUser> next = d->copyUser(*d->user);
    next->loginInfo = loginInfo;
    next->userId = JsonRead::toInt(login.value(QLatin1String("userId")));
    // A kind without a token key ends up with an empty token, and so does a reply that lacks the
    // key; an earlier token is not kept.
    next->token = tokenKey.isEmpty() ? QString() : login.value(tokenKey).toString();
    d->user = next;
}

void ZorvanDataCenter::SetUserInfo(const QString &userInfo)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    QSharedPointer<ZorvanUser> next = d->copyUser(*d->user);
    next->fromJson(userInfo);
    d->user = next;
}

void ZorvanDataCenter::ClearUserInfo()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    QSharedPointer<ZorvanUser> next = d->copyUser(*d->user);
    // The copy keeps the other fields, such as the user id.
    next->token.clear();
    next->loginInfo.clear();
    d->user = next;
}

ZorvanServerTriggers ZorvanDataCenter::GetServerTriggers() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->triggers;
}

void ZorvanDataCenter::SetServerTriggers(const QString &triggers)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Changed in place, not rebuilt, because groups missing from the text must keep their current
    // values. Readers hold copies, so they cannot see a half-read record.
    d->triggers.fromJson(triggers);
}

AppHostConfig ZorvanDataCenter::GetAppHostConfig() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->hostConfig;
}

void ZorvanDataCenter::SetAppHostConfig(const QString &hostData)
{
    const ZorvanDataCenterPrivate::RoleKeys keys = ZorvanDataCenterPrivate::roleKeys(d->userType);
    const QJsonObject result
        = CommonFunc::jsonObjectFromString(hostData).value(QLatin1String("result")).toObject();

    // Starts from a fresh record, so nothing of an earlier reply survives. A kind with no key
    // leaves the field at its AppHostConfig default, while a key the reply lacks sets the text to
    // empty.
    AppHostConfig config;
    config.baseConfig = hostData;
    if (!keys.host.isEmpty())
        config.interfaceDomain = result.value(keys.host).toString();
    if (!keys.staticHost.isEmpty())
        config.staticHost = result.value(keys.staticHost).toString();
    // Replaces the default even when the member is missing.
    config.deviceConfig
        = QString::fromUtf8(QJsonDocument(result.value(QLatin1String("deviceConfig")).toObject())
                                .toJson(QJsonDocument::Indented));
    // Servers "a" and "b" become "a,b"; an element that is not a text still adds an empty entry.
    QStringList dns;
    const QJsonArray servers = result.value(QLatin1String("dnsServers")).toArray();
    for (const QJsonValue &server : servers)
        dns.append(server.toString());
    config.dnsServers = dns.join(QLatin1Char(','));
    if (!keys.autoLogin.isEmpty())
        config.autoLogin = result.value(keys.autoLogin).toBool();

    std::lock_guard<std::mutex> lock(d->mutex);
    d->hostConfig = config;
}

QSharedPointer<ZorvanClassSchedule> ZorvanDataCenter::GetClassSchedule() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->schedule;
}

void ZorvanDataCenter::SetClassSchedule(const QString &courseList)
{
    PublishClassSchedule(ParseClassSchedule(courseList));
}

QSharedPointer<ZorvanClassSchedule> ZorvanDataCenter::ParseClassSchedule(const QString &courseList) const
{
    // Parsed outside the lock: readers keep the previous schedule meanwhile.
    QSharedPointer<ZorvanClassSchedule> next = d->newSchedule();
    next->fromJson(courseList);
    return next;
}

void ZorvanDataCenter::PublishClassSchedule(const QSharedPointer<ZorvanClassSchedule> &schedule)
{
    // Keeps the stored schedule non-null, which GetCourseList relies on when it dereferences it.
    if (schedule.isNull())
        return;
    // Declared before the lock on purpose: locals are destroyed in reverse order, so the old
    // schedule, which the swap leaves in `next`, is released after the mutex is unlocked.
    QSharedPointer<ZorvanClassSchedule> next = schedule;
    std::lock_guard<std::mutex> lock(d->mutex);
    d->schedule.swap(next);
}

ZorvanCourseList ZorvanDataCenter::GetCourseList() const
{
    // The temporary pointer keeps this schedule alive during the call, even if another one is
    // published meanwhile.
    return GetClassSchedule()->GetCourseList();
}

QSharedPointer<StreamTypePolicy> ZorvanDataCenter::GetStreamPolicy() const
{
    // No lock is needed, as the pointer is const and set at construction.
    return d->streamPolicy;
}

bool ZorvanDataCenter::IsDevelop() const
{
    return d->develop;
}

bool ZorvanDataCenter::IsUseOnlineDevelopCourseware() const
{
    return d->useOnlineDevelopCourseware;
}

bool ZorvanDataCenter::IsLowDeviceWhenAward() const
{
    return d->lowDeviceWhenAward;
}

QString ZorvanDataCenter::GetLocalSelfTestUrl() const
{
    return d->localSelfTestUrl;
}
