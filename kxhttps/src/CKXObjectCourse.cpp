// Course, courseware and classroom operations: the latest installer version,
// adverts, the courseware script, the course server configuration, courseware
// resources, course information and lists, the student's course list, the
// intensive status and stage tests, the classroom and AI-course information,
// and the classroom token and state.
#include "CKXObject.h"

#include "KXBuildSettings.h"
#include "KXQuery.h"
#include "PrivateProfile.h"

namespace kxHttp {

using namespace KXConstants;

namespace {
// Means "leave this parameter out" for level and phaseId in GetStudentCourseList. The test there
// is for equality, so 0 and other negative numbers such as -2 are still sent.
constexpr int kNotSent = -1;

// Failure-text numbers of the operations of this file.
constexpr int kServerConfigFailed = 4;
// Shared by GetCourseInfo, GetCourseInfoList, GetTeacherPermission and GetStudentCourseList, so a
// changed number affects all four. RunOperation hands a failure number to StoreReplyMessage only
// once a transfer has ended with 0; a failed login check or transfer returns earlier and never
// uses it.
constexpr int kCourseListFailed = 5;
constexpr int kCoursewareFailed = 6;
// Used by GetClassroomToken and GetClassroomStatus; their support-classroom counterparts pass
// kNoFailureText instead.
constexpr int kRequestDataFailed = 9;
constexpr int kIntensiveStatusFailed = 10;
constexpr int kStageTestFailed = 11;

// Joins the two texts without adding a separator, so whatever stands between path and parameters
// has to come from them.
std::string withQuery(const std::string &path, const UrlQuery &query)
{
    return path + query.str();
}

// The test-region flag of the local override file, read on every call so that
// a changed file takes effect at once.
bool testRegion()
{
    // The 0 is the default for a key that is not there, which leaves the test region off; any
    // other number than 0 turns it on.
    return winapi::GetPrivateProfileInt(kRegionSection, kTestKey, 0, InterfaceIniPath()) != 0;
}
} // namespace

// The return value comes from one of three stages of RunOperation: the code of the login check,
// the code of the failed transfer (1 to 93 is taken as libcurl's, others as an HTTP status), or
// the code read from the reply.
int CKXObject::GetLatestVersion(const std::string &loginInfo, std::string &result)
{
    // Opened before the query is built, so that reading the role is covered too. RunOperation and
    // Execute open further scopes on the same object, so scopes have to nest.
    const CallScope scope(*this);
    // The test parameter is always sent, as exactly 0 or 1: a flag of 7 in the override file goes
    // out as 1.
    const UrlQuery query
        = UrlQuery().addDevice().addText("role", RoleName(role())).addInt("test", testRegion() ? 1 : 0);
    return RequestGet(withQuery(kPathLatestVersion, query), &loginInfo, kNoTimeoutEntry, &result,
                      kNoFailureText);
}

// The result text is handed on for writing only after the login check and the transfer have both
// returned 0. After an earlier failure it still holds what the caller put there, so check the
// return code before reading it.
int CKXObject::GetAdConfig(const std::string &loginInfo, std::string &result)
{
    const CallScope scope(*this);
    return RequestGet(withQuery(kPathAdConfig, UrlQuery().addDevice()), &loginInfo, kNoTimeoutEntry, &result,
                      kNoFailureText);
}

// Needs no sign-in: the null login makes RunOperation skip CheckLoginInfo, no login cookie is set,
// and the request record carries user id 0.
int CKXObject::GetCoursewareJs(std::string &result)
{
    const CallScope scope(*this);
    const UrlQuery query = UrlQuery().addDevice().addText("role", RoleName(role()));
    return RequestGet(withQuery(kPathCoursewareJs, query), nullptr, kNoTimeoutEntry, &result, kNoFailureText);
}

int CKXObject::GetServerConfig(const std::string &loginInfo, std::string &result)
{
    const CallScope scope(*this);
    // For a teacher, GetModuleTimeout uses this entry only if it is marked lookedUpForTeacher;
    // otherwise the default TimeoutSetting applies, whatever the interface manager holds for the
    // entry.
    return RequestGet(withQuery(serverConfigPath(), UrlQuery().addDevice()), &loginInfo,
                      TimeoutEntry::GetServerConfig, &result, kServerConfigFailed);
}

int CKXObject::GetCoursewareResource(const std::string &loginInfo, const std::string &courseId,
                                     std::string &result, bool develop, bool isRecord, int courseType)
{
    const CallScope scope(*this);
    UrlQuery query;
    query.addText("courseId", courseId).addBool("develop", develop).addBool("isRecord", isRecord);
    // Any negative type is left out here, not just -1, while type 0 is sent.
    if (courseType >= 0)
        query.addInt("courseType", courseType);
    query.addDevice();
    // The entry's seconds limit both the connection and the whole transfer of one attempt, and
    // retry counts the extra attempts. With 10 seconds and retry 2, three attempts can take about
    // 30 seconds before the caller gets the last failure code.
    return RequestGet(withQuery(kPathCoursewareResource, query), &loginInfo,
                      TimeoutEntry::GetDownloadCoursewareInfo, &result, kCoursewareFailed);
}

int CKXObject::GetCourseInfo(const std::string &loginInfo, const std::string &classroomId,
                             std::string &result)
{
    const CallScope scope(*this);
    const UrlQuery query = UrlQuery().addText("classroomId", classroomId).addDevice();
    return RequestGet(withQuery(kPathCourseInfo, query), &loginInfo, TimeoutEntry::GetCourseList, &result,
                      kCourseListFailed);
}

int CKXObject::GetCourseInfoList(const std::string &loginInfo, int64_t startTime, int64_t endTime,
                                 std::string &result)
{
    const CallScope scope(*this);
    // Both times are 64-bit and go out as given, without a check of their order. The names are
    // start_time and end_time here but startTime in GetClassroomInfo, so don't unify the spelling.
    const UrlQuery query = UrlQuery().addInt("start_time", startTime).addInt("end_time", endTime).addDevice();
    return RequestGet(withQuery(kPathCourseInfoList, query), &loginInfo, TimeoutEntry::GetCourseList, &result,
                      kCourseListFailed);
}

int CKXObject::GetTeacherPermission(const std::string &loginInfo, const std::string &teacherId,
                                    std::string &result)
{
    const CallScope scope(*this);
    const UrlQuery query = UrlQuery().addText("teacherId", teacherId).addDevice();
    return RequestGet(withQuery(kPathTeacherPermission, query), &loginInfo, kNoTimeoutEntry, &result,
                      kCourseListFailed);
}

int CKXObject::GetStudentCourseList(const std::string &loginInfo, int type, std::string &result, int level,
                                    int phaseId)
{
    const CallScope scope(*this);
    UrlQuery query;
    query.addInt("type", type);
    // Each optional value is tested on its own. With type 1, level -1 and phaseId 3 the query gets
    // type=1 and phase_id=3 but no level.
    if (level != kNotSent)
        query.addInt("level", level);
    if (phaseId != kNotSent)
        query.addInt("phase_id", phaseId);
    query.addDevice();
    return RequestGet(withQuery(kPathStudentCourseList, query), &loginInfo, TimeoutEntry::GetCourseList,
                      &result, kCourseListFailed);
}

int CKXObject::GetIntensivePhaseStatus(const std::string &loginInfo, int level, int phaseId,
                                       std::string &result)
{
    const CallScope scope(*this);
    // Here level and phaseId are both always sent; -1 has no special meaning as it has in
    // GetStudentCourseList.
    const UrlQuery query = UrlQuery().addInt("level", level).addInt("phase_id", phaseId).addDevice();
    return RequestGet(withQuery(kPathIntensivePhaseStatus, query), &loginInfo, kNoTimeoutEntry, &result,
                      kIntensiveStatusFailed);
}

int CKXObject::GetStageTestInfo(const std::string &loginInfo, std::string &result)
{
    const CallScope scope(*this);
    return RequestGet(withQuery(kPathStageTestInfo, UrlQuery().addDevice()), &loginInfo, kNoTimeoutEntry,
                      &result, kStageTestFailed);
}

int CKXObject::GetClassroomInfo(const std::string &loginInfo, unsigned int courseType, int64_t startTime,
                                std::string &result, bool develop, bool history)
{
    const CallScope scope(*this);
    const UrlQuery query = UrlQuery()
                               .addInt("startTime", startTime)
                               .addUInt("courseType", courseType)
                               .addBool("develop", develop)
                               .addBool("history", history)
                               .addDevice();
    return RequestGet(withQuery(kPathClassroomInfo, query), &loginInfo, TimeoutEntry::VerifyClassInfo,
                      &result, kNoFailureText);
}

int CKXObject::GetAiCoursewareInfo(const std::string &loginInfo, int level, int unit, int lesson,
                                   unsigned int courseType, std::string &result)
{
    const CallScope scope(*this);
    // The lesson is named by its place in the course, not by a classroom id; GetAiCourseInfo uses
    // the same helper for the same four values.
    const UrlQuery query = UrlQuery().addLessonPlace(level, unit, lesson, courseType).addDevice();
    return RequestGet(withQuery(kPathAiCoursewareInfo, query), &loginInfo, TimeoutEntry::VerifyClassInfo,
                      &result, kNoFailureText);
}

int CKXObject::GetCoursewareCheckInfo(const std::string &loginInfo, std::string classroomId,
                                      std::string codeVersion, std::string version, std::string &result)
{
    const CallScope scope(*this);
    const UrlQuery query = UrlQuery()
                               .addText("classroomId", classroomId)
                               .addText("codeVersion", codeVersion)
                               .addText("version", version)
                               .addDevice();
    return RequestGet(withQuery(kPathCoursewareCheckInfo, query), &loginInfo, TimeoutEntry::VerifyClassInfo,
                      &result, kNoFailureText);
}

int CKXObject::GetAiCourseInfo(const std::string &loginInfo, int level, int unit, int lesson,
                               unsigned int courseType, const std::string &codeVersion,
                               const std::string &coursewareVersion, std::string &result)
{
    const CallScope scope(*this);
    const UrlQuery query = UrlQuery()
                               .addDevice()
                               .addLessonPlace(level, unit, lesson, courseType)
                               .addText("codeVersion", codeVersion)
                               .addText("coursewareVersion", coursewareVersion);
    // Every parameter travels in the query; the body is whatever the result
    // text holds when the call starts (the client passes an empty one). It is
    // copied because a successful reply overwrites the result text.
    const std::string body = result;
    // The transfer keeps a pointer to body and libcurl does not copy it, so the local copy has to
    // live until this call returns, through all attempts.
    return RequestPostJson(withQuery(kPathAiCourseInfo, query), body, &loginInfo, kNoTimeoutEntry, &result,
                           kNoFailureText);
}

// The support variant identifies the request by svt where GetClassroomToken sends a courseType.
// Both use the GetClassInfo time-out entry.
int CKXObject::GetSupportClassroomToken(const std::string &loginInfo, const std::string &classroomId,
                                        const std::string &svt, std::string &result)
{
    const CallScope scope(*this);
    const UrlQuery query = UrlQuery().addText("classroomId", classroomId).addText("svt", svt).addDevice();
    return RequestGet(withQuery(kPathSupportClassroomToken, query), &loginInfo, TimeoutEntry::GetClassInfo,
                      &result, kNoFailureText);
}

int CKXObject::GetClassroomToken(const std::string &loginInfo, const std::string &classroomId, int courseType,
                                 std::string &result)
{
    const CallScope scope(*this);
    const UrlQuery query
        = UrlQuery().addText("classroomId", classroomId).addInt("courseType", courseType).addDevice();
    return RequestGet(withQuery(kPathClassroomToken, query), &loginInfo, TimeoutEntry::GetClassInfo, &result,
                      kRequestDataFailed);
}

int CKXObject::GetSupportClassroomStatus(const std::string &loginInfo, const std::string &classroomId,
                                         const std::string &svt, std::string &result)
{
    const CallScope scope(*this);
    const UrlQuery query = UrlQuery().addText("classroomId", classroomId).addText("svt", svt).addDevice();
    return RequestGet(withQuery(kPathSupportClassroomStatus, query), &loginInfo, kNoTimeoutEntry, &result,
                      kNoFailureText);
}

int CKXObject::GetClassroomStatus(const std::string &loginInfo, const std::string &classroomId,
                                  int courseType, std::string &result)
{
    const CallScope scope(*this);
    const UrlQuery query
        = UrlQuery().addText("classroomId", classroomId).addInt("courseType", courseType).addDevice();
    // This status query has its own time-out entry, GetClassState, while GetSupportClassroomStatus
    // passes kNoTimeoutEntry.
    return RequestGet(withQuery(kPathClassroomStatus, query), &loginInfo, TimeoutEntry::GetClassState,
                      &result, kRequestDataFailed);
}

} // namespace kxHttp
