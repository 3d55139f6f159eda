#pragma once

// Constants shared by the client and the HTTP library, one group after the
// other. Inline constants: every source file sees the same values.
//
// The built-in hosts of each role (API base URL, host lists, fallback address)
// are deployment settings of the build and live in the library's build
// configuration, not here.

namespace KXConstants {

// ---- Host-data keys, in the order the discovery reply is read -------------
inline constexpr const char *kStudentHost = "studentHost";
inline constexpr const char *kStudentIpList = "studentIpList";
inline constexpr const char *kStudentAutoLogin = "studentAutoLogin";
inline constexpr const char *kStudentStaticHost = "studentStaticHost";
inline constexpr const char *kTeacherHost = "teacherHost";
inline constexpr const char *kTeacherIpList = "teacherIpList";
inline constexpr const char *kTeacherAutoLogin = "teacherAutoLogin";
inline constexpr const char *kTeacherStaticHost = "teacherStaticHost";
inline constexpr const char *kSupportHost = "supportHost";
inline constexpr const char *kSupportIpList = "supportIpList";
inline constexpr const char *kSupportAutoLogin = "supportAutoLogin";
inline constexpr const char *kSupportStaticHost = "supportStaticHost";
inline constexpr const char *kDeviceConfig = "deviceConfig";
inline constexpr const char *kDnsServers = "dnsServers";
inline constexpr const char *kTimeoutConfig = "timeoutConfig";

// Path of the host lists and of the domain override (discovery).
inline constexpr const char *kHostListPath = "/corvale-web/un/client/hosts";
inline constexpr const char *kDomainHostsPath = "/corvale/hosts";

// ---- REST paths ------------------------------------------------------------
// (added with the operations)

// ---- Time-out keys ---------------------------------------------------------
// Members of one entry; "default" is part of the table but nothing reads it.
inline constexpr const char *kTimeoutSetting = "setting";
inline constexpr const char *kTimeoutRetry = "retry";
inline constexpr const char *kTimeoutDefault = "default";

inline constexpr const char *kLoginModule = "loginModule";
inline constexpr const char *kLoginAction = "login";
inline constexpr const char *kAutoLoginVerifyAction = "autoLoginVerify";
inline constexpr const char *kVerifyPhoneRegisterAction = "verifyPhoneRegister";
inline constexpr const char *kVerifyCodeAction = "verifyCode";

inline constexpr const char *kRegisterModule = "registerModule";
inline constexpr const char *kRegisterAction = "register";
// registerModule also has kVerifyCodeAction.

inline constexpr const char *kForgetPasswordModule = "forgetPasswordModule";
// forgetPasswordModule has kVerifyCodeAction.

inline constexpr const char *kRefreshCourseModule = "refreshCourseModule";
inline constexpr const char *kGetServerConfigAction = "getServerConfig";
inline constexpr const char *kGetCourseListAction = "getCourseList";

inline constexpr const char *kDownloadCourseModule = "downloadCourseModule";
inline constexpr const char *kGetDownloadCoursewareInfoAction = "getDownloadCoursewareInfo";
inline constexpr const char *kVerifyClassInfoAction = "verifyClassInfo";

inline constexpr const char *kEnterClassModule = "enterClassModule";
inline constexpr const char *kGetClassInfoAction = "getClassInfo";
inline constexpr const char *kGetClassStateAction = "getClassState";

inline constexpr const char *kFileUploadModule = "fileUpload";
inline constexpr const char *kScoreUploadAction = "scoreUpload";
inline constexpr const char *kLogUploadAction = "logUpload";
inline constexpr const char *kClassScoreUploadAction = "classScoreUpload";

// ---- Operation failure texts -----------------------------------------------
// Stored for a failed reply that brings no message of its own; the number is
// the index. Chinese for the student and support roles, English for teachers.
inline constexpr int kFailureTextCount = 12;
inline constexpr const wchar_t *kFailureTextsZh[kFailureTextCount] = {
    L"未知错误",
    L"登录失败，请重试",
    L"注册失败，请重试",
    L"重设密码失败，请重试",
    L"加载课表失败，请重试",
    L"加载课表失败，请重试",
    L"获取课件失败，请重试",
    L"下载课件失败，请重试",
    L"课程资料加载失败,请重试",
    L"请求数据失败，请重试",
    L"请求专题课状态失败,请重试",
    L"请求阶段测试失败,请重试",
};
inline constexpr const wchar_t *kFailureTextsEn[kFailureTextCount] = {
    L"Unknown Error",
    L"Login failed, please try again",
    L"Register failed, please try again",
    L"Reset password failed, please try again",
    L"Get course list failed, please try again",
    L"Get course list failed, please try again",
    L"Get courseware failed, please try again",
    L"Download courseware failed, please try again",
    L"CourseMaterial loading failed, please try again",
    L"Request data failure, please try again",
    L"Get intensive stauts failed, please try again",
    L"Get stage test failed, please try again",
};

// ---- Local override file ---------------------------------------------------
// Beside the running program; its readers name the file themselves.
inline constexpr const wchar_t *kInterfaceIniFile = L"config/interface.ini";
inline constexpr const char *kRegionSection = "region";
inline constexpr const char *kDomainKey = "domain";
inline constexpr const char *kTestKey = "test";

} // namespace KXConstants
