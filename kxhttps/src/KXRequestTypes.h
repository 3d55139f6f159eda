#pragma once

#include "KXConstants.h"

#include <cstdint>
#include <map>
#include <string>

namespace kxHttp {

// Time-outs of one operation, in seconds, and its count of extra attempts.
struct TimeoutSetting
{
    int connectTimeout = 10;
    int totalTimeout = 10;
    int retry = 0;
};

// The fields of a form POST or an upload. Both maps are ordered by name, so the
// fields go out sorted by name within each map, the text fields first.
struct FormParams
{
    std::map<std::string, std::string> strings;
    std::map<std::string, int32_t> ints;
};

// One entry of the discovered time-out table. An operation without an entry
// uses kNoTimeoutEntry (10 s, no retry). Entries the teacher role does not look
// up give that role 10 s and no retry whatever the table says.
struct ModuleEntry
{
    const char *module = nullptr;
    const char *action = nullptr;
    bool lookedUpForTeacher = true;
};

inline constexpr ModuleEntry kNoTimeoutEntry {};

// The entries of the time-out table and the operations that use them.
namespace TimeoutEntry {
using namespace KXConstants;
inline constexpr ModuleEntry Login { kLoginModule, kLoginAction, true }; // Login
inline constexpr ModuleEntry AutoLoginVerify { kLoginModule, kAutoLoginVerifyAction, true }; // CheckLogin
inline constexpr ModuleEntry VerifyPhoneRegister { kLoginModule, kVerifyPhoneRegisterAction,
                                                   false }; // CheckPhone
inline constexpr ModuleEntry LoginVerifyCode { kLoginModule, kVerifyCodeAction, false }; // GetLoginCode
inline constexpr ModuleEntry Register { kRegisterModule, kRegisterAction,
                                        false }; // RegisterPhone, IdRegisterPhone
inline constexpr ModuleEntry RegisterVerifyCode { kRegisterModule, kVerifyCodeAction,
                                                  false }; // GetRegisterCode, IdGetRegisterCode
inline constexpr ModuleEntry ForgetPasswordVerifyCode { kForgetPasswordModule, kVerifyCodeAction,
                                                        false }; // GetResetPasswordCode
inline constexpr ModuleEntry GetServerConfig { kRefreshCourseModule, kGetServerConfigAction, true };
inline constexpr ModuleEntry GetCourseList { kRefreshCourseModule, kGetCourseListAction,
                                             true }; // GetCourseInfo, GetCourseInfoList, GetStudentCourseList
inline constexpr ModuleEntry GetDownloadCoursewareInfo { kDownloadCourseModule,
                                                         kGetDownloadCoursewareInfoAction,
                                                         true }; // GetCoursewareResource
inline constexpr ModuleEntry VerifyClassInfo {
    kDownloadCourseModule, kVerifyClassInfoAction, true
}; // GetClassroomInfo, GetAiCoursewareInfo, GetCoursewareCheckInfo
inline constexpr ModuleEntry GetClassInfo { kEnterClassModule, kGetClassInfoAction,
                                            true }; // GetClassroomToken, GetSupportClassroomToken
inline constexpr ModuleEntry GetClassState { kEnterClassModule, kGetClassStateAction,
                                             true }; // GetClassroomStatus
inline constexpr ModuleEntry ScoreUpload { kFileUploadModule, kScoreUploadAction,
                                           true }; // UploadPreviewScore, ScoreMaterial
inline constexpr ModuleEntry ClassScoreUpload { kFileUploadModule, kClassScoreUploadAction,
                                                true }; // UploadClassScore
} // namespace TimeoutEntry

// How an operation reads its reply.
enum class ReplyReading {
    CodeOnly, // ParseReplyCode
    WithResult, // ParseReplyResult into the result argument
};

// Number of the operation failure text (KXConstants::kFailureTexts*), or none.
inline constexpr int kNoFailureText = 0;

} // namespace kxHttp
