// Account and device operations: area codes, registration, SMS codes, sign-in
// and sign-out, the auto-login check, the profile, the phone check, the
// one-time token and the device report.
#include "CKXObject.h"

#include "KXJson.h"
#include "KXQuery.h"

namespace kxHttp {

using namespace KXConstants;

namespace {
// The two values of loginWay that Login accepts. They decide whether its `secret` argument is sent
// as a password or as an SMS code.
constexpr int kLoginWayPassword = 101;
constexpr int kLoginWaySmsCode = 102;
// A mode of 2 selects the routes that take an area code as a form field; any other value, such as
// 0 or 3, selects the alternative route in Login, GetLoginCode, ResetPassword and
// GetResetPasswordCode.
constexpr int kCurrentMode = 2;

// Results of Login that come without a request.
constexpr int kTeacherSmsLogin = -1;
// Both refusals return before the request machinery runs, so they leave `result`, the reply body
// and the stored messages as they were.
constexpr int kUnknownLoginWay = -2;

// Failure-text numbers of the operations of this file.
constexpr int kLoginFailed = 1;
// Shared by both registration calls. If the server answers with code 7 and no message, for
// example, failure text 2 is stored for code 7.
constexpr int kRegisterFailed = 2;
constexpr int kResetPasswordFailed = 3;

// Joins path and query into the form the Request* methods append to the API base URL. No separator
// is added here.
std::string withQuery(const char *path, const UrlQuery &query)
{
    return std::string(path) + query.str();
}

// For routes whose query holds the device parameters alone. A call with further parameters builds
// its own UrlQuery, as CheckPhone does.
std::string deviceQuery(const char *path)
{
    return withQuery(path, UrlQuery().addDevice());
}
} // namespace

// Works before sign-in, because the null login skips both the login check and the cookie. `result`
// is written only on success.
int CKXObject::GetAreaCodes(std::string &result)
{
    const CallScope scope(*this);
    return RequestGet(kPathAreaCodes, nullptr, kNoTimeoutEntry, &result, kNoFailureText);
}

// Takes one fixed route, whatever the mode. The null result argument means the outcome is judged
// by the reply code alone.
int CKXObject::RegisterPhone(const std::string &phone, const std::string &password, const std::string &code,
                             const std::string &areaCode, const std::string &, int)
{
    const CallScope scope(*this);
    FormParams fields;
    fields.strings["phone"] = phone;
    fields.strings["password"] = password;
    fields.strings["code"] = code;
    fields.strings["areaCode"] = areaCode;
    return RequestPostForm(kPathRegisterPhone, fields, nullptr, TimeoutEntry::Register, nullptr,
                           kRegisterFailed);
}

int CKXObject::IdRegisterPhone(const std::string &phone, const std::string &password, const std::string &code,
                               const std::string &name)
{
    const CallScope scope(*this);
    FormParams fields;
    fields.strings["phone"] = phone;
    fields.strings["password"] = password;
    fields.strings["code"] = code;
    // An empty name is left out of the form altogether, so the server sees no such field instead
    // of a blank one.
    if (!name.empty())
        fields.strings["name"] = name;
    return RequestPostForm(deviceQuery(kPathIdRegisterPhone), fields, nullptr, TimeoutEntry::Register,
                           nullptr, kRegisterFailed);
}

int CKXObject::GetRegisterCode(const std::string &phone, const std::string &areaCode, const std::string &)
{
    const CallScope scope(*this);
    FormParams fields;
    fields.strings["phone"] = phone;
    fields.strings["areaCode"] = areaCode;
    return RequestPostForm(kPathRegisterCode, fields, nullptr, TimeoutEntry::RegisterVerifyCode, nullptr,
                           kNoFailureText);
}

int CKXObject::IdGetRegisterCode(const std::string &phone, const std::string &icode)
{
    const CallScope scope(*this);
    FormParams fields;
    fields.strings["phone"] = phone;
    // As with the name in IdRegisterPhone, an empty value means the field is absent from the form.
    if (!icode.empty())
        fields.strings["icode"] = icode;
    return RequestPostForm(deviceQuery(kPathIdRegisterCode), fields, nullptr,
                           TimeoutEntry::RegisterVerifyCode, nullptr, kNoFailureText);
}

// Chooses path and form fields first by loginWay, then by mode, and ends in one shared request.
// For example, 101 with mode 2 posts phone, password and areaCode to the V2 path, while 101 with
// mode 1 posts externalId to the device-query path. 102 for a teacher gives -1, and 103 gives -2.
int CKXObject::Login(const std::string &account, const std::string &secret, const std::string &areaCode,
                     const std::string &areaName, std::string &result, int loginWay, int mode)
{
    const CallScope scope(*this);
    std::string path;
    FormParams fields;
    if (loginWay == kLoginWayPassword) {
        if (mode == kCurrentMode) {
            path = kPathLoginPasswordV2;
            fields.strings["phone"] = account;
            fields.strings["password"] = secret;
            fields.strings["areaCode"] = areaCode;
        } else {
            path = deviceQuery(kPathIdLoginPassword);
            // Only the teacher role gets a non-empty sid here; student and observer both send the
            // field blank.
            fields.strings["sid"] = role() == UserType_Teacher ? "teacher" : "";
            fields.strings["externalId"] = account;
            fields.strings["password"] = secret;
            fields.ints["keepLogin"] = 1;
        }
    } else if (loginWay == kLoginWaySmsCode) {
        // Tested before the mode, so a teacher is turned away on both SMS routes.
        if (role() == UserType_Teacher)
            return kTeacherSmsLogin;
        if (mode == kCurrentMode) {
            path = kPathLoginCodeV2;
            fields.strings["areaCode"] = areaCode;
            fields.strings["areaName"] = areaName;
        } else {
            path = kPathLoginCode;
        }
        // Common to both SMS routes, which differ only in the path and the two area fields.
        fields.strings["phone"] = account;
        fields.strings["code"] = secret;
    } else {
        return kUnknownLoginWay;
    }
    return RequestPostForm(path, fields, nullptr, TimeoutEntry::Login, &result, kLoginFailed);
}

int CKXObject::GetLoginCode(const std::string &phone, const std::string &areaCode,
                            const std::string &areaName, std::string &, int mode)
{
    const CallScope scope(*this);
    FormParams fields;
    fields.strings["phone"] = phone;
    // A plain pointer is enough because both candidates are constants. ResetPassword needs a
    // std::string, since deviceQuery returns a temporary whose buffer would not outlive the
    // assignment.
    const char *path = kPathLoginVerifyCode;
    if (mode == kCurrentMode) {
        path = kPathLoginVerifyCodeV2;
        fields.strings["areaCode"] = areaCode;
        fields.strings["areaName"] = areaName;
    }
    return RequestPostForm(path, fields, nullptr, TimeoutEntry::LoginVerifyCode, nullptr, kNoFailureText);
}

int CKXObject::ResetPassword(const std::string &phone, const std::string &password, const std::string &code,
                             const std::string &areaCode, const std::string &areaName, int mode)
{
    const CallScope scope(*this);
    FormParams fields;
    fields.strings["phone"] = phone;
    fields.strings["password"] = password;
    fields.strings["code"] = code;
    std::string path;
    // The area fields go only with the mode 2 route; the other route carries the device parameters
    // in its query instead.
    if (mode == kCurrentMode) {
        path = kPathResetPassword;
        fields.strings["areaCode"] = areaCode;
        fields.strings["areaName"] = areaName;
    } else {
        path = deviceQuery(kPathIdResetPassword);
    }
    return RequestPostForm(path, fields, nullptr, kNoTimeoutEntry, nullptr, kResetPasswordFailed);
}

int CKXObject::GetResetPasswordCode(const std::string &phone, const std::string &areaCode,
                                    const std::string &, int mode)
{
    const CallScope scope(*this);
    FormParams fields;
    fields.strings["phone"] = phone;
    std::string path;
    if (mode == kCurrentMode) {
        path = kPathResetPasswordCode;
        fields.strings["areaCode"] = areaCode;
    } else {
        path = deviceQuery(kPathIdResetPasswordCode);
    }
    return RequestPostForm(path, fields, nullptr, TimeoutEntry::ForgetPasswordVerifyCode, nullptr,
                           kNoFailureText);
}

// Returns 0 once the login text passes the check, even if the transfer fails or the server answers
// with an error code.
int CKXObject::Logout(const std::string &loginInfo)
{
    const CallScope scope(*this);
    Json::Value login;
    // RequestGet repeats this check, but its return value is dropped below. Without the check
    // here, a malformed login would be reported as 0 instead of -5001 or -5002.
    const int rc = CheckLoginInfo(loginInfo, login);
    if (rc != 0)
        return rc;
    // Signing out locally never depends on the server: the request is made for
    // the server's sake, and only its message (if any) is kept.
    RequestGet(deviceQuery(kPathLogout), &loginInfo, kNoTimeoutEntry, nullptr, kNoFailureText);
    // Keeps a later reader of responseBody() from taking the sign-out reply for its own.
    clearResponseBody();
    return 0;
}

// The token under test travels as a form field, not as a cookie, which is why the login argument
// is null. The result is the verdict: 0 means the check succeeded.
int CKXObject::CheckLogin(int userId, const std::string &token)
{
    const CallScope scope(*this);
    FormParams fields;
    fields.ints["userId"] = userId;
    // The token's field name depends on the role and matches the names listed at TokenKey. A role
    // that is neither student nor teacher sends userId alone.
    if (role() == UserType_Student) {
        fields.strings["sid"] = "";
        fields.strings["passToken"] = token;
    } else if (role() == UserType_Teacher) {
        fields.strings["sid"] = "teacher";
        fields.strings["serviceToken"] = token;
    }
    return RequestPostForm(deviceQuery(kPathLoginCheck), fields, nullptr, TimeoutEntry::AutoLoginVerify,
                           nullptr, kNoFailureText);
}

int CKXObject::GetUserInfo(const std::string &loginInfo, std::string &result)
{
    const CallScope scope(*this);
    // The support role has no user-info path: the base URL itself is asked.
    return RequestGet(deviceQuery(userInfoPath().c_str()), &loginInfo, kNoTimeoutEntry, &result,
                      kNoFailureText);
}

// The JSON body does not say whose profile changes; the user id and token go in the login cookie.
int CKXObject::UpdateStudentInfo(const std::string &loginInfo, const std::string &name, int64_t)
{
    const CallScope scope(*this);
    Json::Value body(Json::objectValue);
    body["name"] = name;
    return RequestPostJson(deviceQuery(kPathStudentInfoUpdate), CompactJson(body), &loginInfo,
                           kNoTimeoutEntry, nullptr, kNoFailureText);
}

// The answer comes back only as the return code, since no result text is requested.
int CKXObject::CheckPhone(const std::string &phone)
{
    const CallScope scope(*this);
    const UrlQuery query = UrlQuery().addText("sid", std::string()).addText("phone", phone).addDevice();
    return RequestGet(withQuery(kPathPhoneCheck, query), nullptr, TimeoutEntry::VerifyPhoneRegister, nullptr,
                      kNoFailureText);
}

int CKXObject::GenerateToken(const std::string &loginInfo, const std::string &name, const int *userId,
                             const int *expire, std::string &result)
{
    const CallScope scope(*this);
    Json::Value body(Json::objectValue);
    // A null pointer is sent as 0, so the server cannot tell it from an explicit 0. With `expire`
    // null and `userId` pointing to 5, the body holds expire 0 and userId 5.
    body["expire"] = expire ? *expire : 0;
    body["name"] = name;
    body["userId"] = userId ? *userId : 0;
    return RequestPostJson(kPathTokenGenerator, CompactJson(body), &loginInfo, kNoTimeoutEntry, &result,
                           kNoFailureText);
}

// The three device numbers are passed on as JSON integers without a range check, so their meaning
// is a matter between caller and server.
int CKXObject::AddFacility(const std::string &loginInfo, const std::string &system,
                           const std::string &network, int camera, int loudspeaker, int microphone)
{
    const CallScope scope(*this);
    Json::Value body(Json::objectValue);
    body["camera"] = camera;
    body["device"] = "windows";
    body["loudspeaker"] = loudspeaker;
    body["microphone"] = microphone;
    body["network"] = network;
    body["system"] = system;
    return RequestPostJson(kPathFacilityAdd, CompactJson(body), &loginInfo, kNoTimeoutEntry, nullptr,
                           kNoFailureText);
}

} // namespace kxHttp
