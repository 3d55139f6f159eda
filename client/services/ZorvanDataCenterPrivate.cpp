/*
 * Sets up the data center's starting state and makes the choices that depend on the user kind:
 * which JSON keys to read and which concrete user and schedule classes to create. The kind is
 * const, so the records made here keep one concrete type for the life of the object, and copyUser
 * builds on that.
 */
#include "services/ZorvanDataCenterPrivate.h"

#include "Agora/StreamTypePolicy.h"
#include "ModulePath.h"
#include "PrivateProfile.h"
#include "services/ZorvanStudent.h"
#include "services/ZorvanStudentClassSchedule.h"
#include "services/ZorvanTeacher.h"
#include "services/ZorvanTeacherClassSchedule.h"

namespace {
const char kRegion[] = "region";
// The profile reader's buffer holds 260 characters with the terminator.
const size_t kSelfTestUrlMax = 259;
} // namespace

ZorvanDataCenterPrivate::ZorvanDataCenterPrivate(ZorvanDataCenter *front, int kind)
    : QObject(nullptr)
    , q(front)
    , userType(kind)
    , streamPolicy(new StreamTypePolicy)
{
    const std::string ini = winapi::GetInterfaceIniPath();
    // A missing key reads as 0 and so as false; any other number than 0 switches the flag on.
    develop = winapi::GetPrivateProfileInt(kRegion, "develop", 0, ini) != 0;
    useOnlineDevelopCourseware
        = winapi::GetPrivateProfileInt(kRegion, "Use_Online_Develop_Courseware", 0, ini) != 0;
    lowDeviceWhenAward = winapi::GetPrivateProfileInt(kRegion, "As_Low_Device_When_Award", 0, ini) != 0;
    localSelfTestUrl = QString::fromStdString(
        winapi::GetPrivateProfileString(kRegion, "Local_Self_Test_Url", "", ini, kSelfTestUrlMax));
    // From here on both pointers are non-null; the user setters dereference `user` without a
    // check, even before the first sign-in.
    user = newUser();
    schedule = newSchedule();
}

ZorvanDataCenterPrivate::RoleKeys ZorvanDataCenterPrivate::roleKeys(int kind)
{
    // Kind 1, for example, takes its host from `studentHost` and its token from `passToken`.
    // Callers test for an empty key before using it.
    switch (kind) {
    case 0:
        return { QStringLiteral("teacherHost"), QStringLiteral("teacherStaticHost"),
                 QStringLiteral("teacherAutoLogin"), QStringLiteral("serviceToken") };
    case 1:
        return { QStringLiteral("studentHost"), QStringLiteral("studentStaticHost"),
                 QStringLiteral("studentAutoLogin"), QStringLiteral("passToken") };
    case 2:
        // No host-data reply carries "invalid": a support client never signs
        // in automatically.
        return { QStringLiteral("supportHost"), QStringLiteral("supportStaticHost"),
                 QStringLiteral("invalid"), QStringLiteral("passToken") };
    default:
        // The record kind has no role keys: it reads no host and no token.
        return {};
    }
}

QSharedPointer<ZorvanUser> ZorvanDataCenterPrivate::newUser() const
{
    if (userType == 0)
        return QSharedPointer<ZorvanUser>(new ZorvanTeacher);
    return QSharedPointer<ZorvanUser>(new ZorvanStudent);
}

QSharedPointer<ZorvanUser> ZorvanDataCenterPrivate::copyUser(const ZorvanUser &current) const
{
    // The cast holds because `user` comes from newUser or from this method, both choosing by the
    // same kind. Copying as the concrete class keeps the teacher or student fields that a
    // ZorvanUser copy would slice off.
    if (userType == 0)
        return QSharedPointer<ZorvanUser>(new ZorvanTeacher(static_cast<const ZorvanTeacher &>(current)));
    return QSharedPointer<ZorvanUser>(new ZorvanStudent(static_cast<const ZorvanStudent &>(current)));
}

QSharedPointer<ZorvanClassSchedule> ZorvanDataCenterPrivate::newSchedule() const
{
    // Must pick by the same rule as newUser, so that user and schedule belong to the same side.
    if (userType == 0)
        return QSharedPointer<ZorvanClassSchedule>(new ZorvanTeacherClassSchedule);
    return QSharedPointer<ZorvanClassSchedule>(new ZorvanStudentClassSchedule);
}
