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
// Account and device.
inline constexpr const char *kPathAreaCodes = "/corvale-web/un/client/area/codes";
inline constexpr const char *kPathRegisterPhone = "/corvale-web/un/client/pwd/register";
inline constexpr const char *kPathIdRegisterPhone = "/id/register/phone";
inline constexpr const char *kPathRegisterCode = "/corvale-web/un/client/pwd/register/code";
inline constexpr const char *kPathIdRegisterCode = "/id/register/code";
inline constexpr const char *kPathLoginPasswordV2 = "/corvale-web/un/client/login/v2";
inline constexpr const char *kPathIdLoginPassword = "/id/login/pwd";
inline constexpr const char *kPathLoginCodeV2 = "/corvale-web/un/client/loginOrRegister/v2";
inline constexpr const char *kPathLoginCode = "/corvale-web/un/client/loginOrRegister";
inline constexpr const char *kPathLoginVerifyCodeV2 = "/corvale-web/un/client/loginOrRegister/code/v2";
inline constexpr const char *kPathLoginVerifyCode = "/corvale-web/un/client/loginOrRegister/code";
inline constexpr const char *kPathResetPassword = "/corvale-web/un/client/reset/pwd";
inline constexpr const char *kPathIdResetPassword = "/id/resetpwd";
inline constexpr const char *kPathResetPasswordCode = "/corvale-web/un/client/reset/pwd/code";
inline constexpr const char *kPathIdResetPasswordCode = "/id/resetpwd/code";
inline constexpr const char *kPathLogout = "/id/logout";
inline constexpr const char *kPathLoginCheck = "/id/login/check";
inline constexpr const char *kPathStudentInfo = "/corvale-web/uc/client/user/student/info";
inline constexpr const char *kPathTeacherInfo = "/api/teacher/teacher_info";
inline constexpr const char *kPathStudentInfoUpdate = "/corvale-web/uc/client/user/student/info/update";
inline constexpr const char *kPathPhoneCheck = "/id/phone/check";
inline constexpr const char *kPathTokenGenerator = "/mservice/token-generator";
inline constexpr const char *kPathFacilityAdd = "/corvale-web/un/client/facility/add";

// Course, courseware and classroom.
inline constexpr const char *kPathLatestVersion
    = "/corvale-web/un/client/installation/package/latest/version";
inline constexpr const char *kPathAdConfig = "/corvale-web/uc/ad/config/get";
inline constexpr const char *kPathCoursewareJs = "/corvale/courseware/js";
inline constexpr const char *kPathServerConfig = "/api/course/server/config";
inline constexpr const char *kPathSupportServerConfig = "/api/client/course/server/config";
inline constexpr const char *kPathCoursewareResource = "/mservice/courseware-service/resource/download";
inline constexpr const char *kPathCourseInfo = "/api/client/course/info";
inline constexpr const char *kPathCourseInfoList = "/api/course/info/list";
inline constexpr const char *kPathTeacherPermission = "/standby/teacher/permission";
inline constexpr const char *kPathStudentCourseList
    = "/corvale-web/course/info/version2/get/student/course/info/list";
inline constexpr const char *kPathIntensivePhaseStatus
    = "/corvale-web/course/info/version2/get/student/intensive/phase/status";
inline constexpr const char *kPathStageTestInfo = "/corvale-web/uc/stage/test/get/info";
inline constexpr const char *kPathClassroomInfo = "/mservice/courseware-service/classroom/info";
inline constexpr const char *kPathAiCoursewareInfo
    = "/mservice/courseware-service/classroom/aiCoursewareInfo";
inline constexpr const char *kPathCoursewareCheckInfo
    = "/mservice/courseware-service/config/coursewareCheckInfo";
inline constexpr const char *kPathAiCourseInfo = "/corvale-web/uc/ai/course/aiCourseInfo";
inline constexpr const char *kPathSupportClassroomToken = "/client/classroom/support/token";
inline constexpr const char *kPathClassroomToken = "/client/classroom/token/v2";
inline constexpr const char *kPathSupportClassroomStatus = "/client/classroom/support/status";
inline constexpr const char *kPathClassroomStatus = "/client/classroom/status/v2";

// Evaluation, preview, material and events.
inline constexpr const char *kPathIssueList = "/corvale-web/un/client/issue/list";
inline constexpr const char *kPathIssueAdd = "/corvale/issue/add";
inline constexpr const char *kPathEvaluationTags = "/corvale-web/uc/client/evaluation/student/evaluation";
inline constexpr const char *kPathTeacherQualifyData = "/corvale-web/uc/teacher/qualify/data";
inline constexpr const char *kPathSaveEvaluation = "/corvale/save/student/evaluation";
inline constexpr const char *kPathTriggers = "/corvale-web/un/client/triggers";
inline constexpr const char *kPathSaveVipLabel = "/corvale-web/uc/client/label/save/vip";
inline constexpr const char *kPathPreviewInfo = "/previews/v1/info";
inline constexpr const char *kPathPreviewScoreUpload = "/previews/v1/score/"; // + course-map id + "/"
inline constexpr const char *kPathPreviewScoreSubmit
    = "/previews/v1/score/submit/"; // + preview course id + "/"
inline constexpr const char *kPathAddEvent = "/track/addEvent";
inline constexpr const char *kPathAddEventNonAuthentic = "/track/nonAuthentic/addEvent";
inline constexpr const char *kPathGenerateMaterialRecord = "/material/api/record/generateRecord";
inline constexpr const char *kPathGenerateAiMaterialRecord = "/material/api/record/aiGenerateRecord";
inline constexpr const char *kPathQueryMaterial = "/material/api/query";
inline constexpr const char *kPathQueryAiMaterial = "/material/api/aiQuery";
inline constexpr const char *kPathUpdateMaterialRecord = "/material/api/record/update";
inline constexpr const char *kPathScoreMaterial = "/material/api/score";
inline constexpr const char *kPathChooseGameMaterial = "/wservice/courseware/practice/chooseGameMaterial";
inline constexpr const char *kPathClassScore = "/corvale/score";

// Part of the table, used by no operation.
inline constexpr const char *kPathCourseInfoListUnused = "/corvale/course/info/list";
inline constexpr const char *kPathCourseInfoListDetailUnused = "/corvale/course/info/list/detail";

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

// ---- Recorder error texts --------------------------------------------------
// Index = the voice recorder's error code.
inline constexpr int kRecorderErrorCount = 11;
inline constexpr const char *kRecorderErrorTexts[kRecorderErrorCount] = {
    "[0]Audio_ErrorCode_NoError(No Errors)",
    "[1]Audio_ErrorCode_ResourceError(Device is not ready or not available)",
    "[2]Audio_ErrorCode_FormatError(Current format is not supported)",
    "[3]Audio_ErrorCode_OutOfSpaceError(No space left on device)",
    "[4]Audio_ErrorCode_ParaError(AudioRecordInfo error)",
    "[5]Audio_ErrorCode_LowlevelTimeout(lowlevel time timeout)",
    "[6]Audio_ErrorCode_MaxRecordTimeout(maxrecord time timeout)",
    "[7]Audio_ErrorCode_AutoStopTimeout(autostop time timeout)",
    "[8]Audio_ErrorCode_Cancel(cancel record)",
    "[9]Audio_ErrorCode_UserStop(user stop record)",
    "[10]Audio_ErrorCode_UnKnow(unknow errors)",
};

// ---- Class states ----------------------------------------------------------
// The text keys of the class states and, at the same index, the class-state
// code the class window maps to each key. The library has no Qt: the client
// wraps the texts in QString.
inline constexpr int kClassStateCount = 14;
inline constexpr const char *kClassStateKeys[kClassStateCount] = {
    "IDS_OUTLINECLASS_CANCEL",     "IDS_OUTLINECLASS_INIT_TIMEOUT",    "IDS_OUTLINECLASS_RENDER",
    "IDS_OUTLINECLASS_STATE",      "IDS_OUTLINECLASS_TASKBAR",         "IDS_OUTLINECLASS_NORMAL",
    "IDS_OUTLINECLASS_CLASS_OVER", "IDS_OUTLINECLASS_WEB_INIT_FAILED", "IDS_OUTLINECLASS_WS_FAILED",
    "IDS_OUTLINECLASS_RESTART",    "IDS_OUTLINECLASS_TOKEN",           "IDS_OUTLINECLASS_CLIENT_INIT_FAILED",
    "IDS_OUTLINECLASS_PREVIEW",    "IDS_OUTLINECLASS_LEAVECHANNEL",
};
inline constexpr int kClassStateCodes[kClassStateCount] = { -5, -4, -3, -1, 0, 1, 2, 3, 4, 6, 7, 9, 10, 11 };

// Title by which the courseware page marks a help message or an issue about a
// fully blocked camera; compared without regard to case.
inline constexpr const char *BLOCK_CAMERA_ENTIRELY = "BLOCK_CAMERA_ENTIRELY";

// ---- Local override file ---------------------------------------------------
// Beside the running program; its readers name the file themselves. Every key
// is optional; the default of each is given beside it.
inline constexpr const wchar_t *kInterfaceIniFile = L"config/interface.ini";

inline constexpr const char *kLogSection = "log";
inline constexpr const char *kLogConsoleKey = "console"; // int, 0
inline constexpr const char *kLogCryptKey = "crypt"; // int, 0
inline constexpr const char *kLogLevelKey = "level"; // int, 2

inline constexpr const char *kPerformanceSection = "performace";
inline constexpr const char *kTeacherLevelKey = "teacherLevel"; // int, 0
inline constexpr const char *kStudentLevelKey = "studentLevel"; // int, 0

inline constexpr const char *kAnsSection = "ANS";
inline constexpr const char *kAnsTwiringKey = "Twiring"; // int, 0
inline constexpr const char *kAnsElevocKey = "Elevoc"; // text, "0.0"
inline constexpr const char *kAnsVendorKey = "vendor"; // int, 2

inline constexpr const char *kAgoraSection = "Agora";
inline constexpr const char *kVideoProfileKey = "VideoProfile"; // int, -1
inline constexpr const char *kRenderTypeKey = "RenderType"; // int, 9
inline constexpr const char *kCaptureTypeKey = "CaptureType"; // int, 0

inline constexpr const char *kNoiseSection = "Noise";
inline constexpr const char *kNoiseCompareKey = "compare"; // int, 0

inline constexpr const char *kPreclassSection = "preclass";
inline constexpr const char *kPreclassEnableKey = "enable"; // int, 0

inline constexpr const char *kRegionSection = "region";
inline constexpr const char *kDevelopKey = "develop"; // int, 0
inline constexpr const char *kUseOnlineDevelopCoursewareKey = "Use_Online_Develop_Courseware"; // int, 0
inline constexpr const char *kAsLowDeviceWhenAwardKey = "As_Low_Device_When_Award"; // int, 0
inline constexpr const char *kLocalSelfTestUrlKey = "Local_Self_Test_Url"; // text, empty
inline constexpr const char *kDomainKey = "domain"; // text, the role's built-in API base URL
inline constexpr const char *kTestKey = "test"; // int, 0

} // namespace KXConstants
