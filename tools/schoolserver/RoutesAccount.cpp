// Account and device routes: area codes, registration, SMS codes, sign-in and
// sign-out, the auto-login check, the profile, the phone check, the one-time
// token and the device report. Accounts live in StudentAccounts.
//
// Every SMS code the server "sends" is printed on its output as
// "SMS <phone, all but the last four digits masked> <code>" (the demo reads
// it there) and kept for GET /__sms?phone=, which tests read.
#include "Routes.h"
#include "SeedData.h"
#include "ServerState.h"
#include "StudentAccounts.h"

#include <iostream>

namespace {
using SeedData::param;

// replyFail() puts these codes into the failure envelope. kBadParameter is for JSON bodies that
// fail a handler's own checks.
constexpr int kWrongPassword = 20001;
constexpr int kUnknownPhone = 20002;
constexpr int kPhoneTaken = 20003;
constexpr int kWrongSmsCode = 20004;
constexpr int kBadParameter = 10001;

// The last SMS code sent to each phone.
class SmsLedger
{
public:
    // A newer code replaces the phone's earlier one. The lock is held through the printing as
    // well, so lines from parallel requests do not mix.
    void sent(const std::string &phone, const std::string &code)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_codes[phone] = code;
        std::string shown = phone;
        // Written as i + 4 < size because size() - 4 would wrap around for short texts. An
        // 11-digit phone shows seven stars and its last four digits.
        for (size_t i = 0; i + 4 < shown.size(); ++i)
            shown[i] = '*';
        // std::endl flushes, so a program reading this output through a pipe sees the code at
        // once.
        std::cout << "SMS " << shown << " " << code << std::endl;
    }
    // Returns false and leaves out untouched when no code was sent to the phone. The code is
    // copied while the lock is held, so the caller needs no lock of its own.
    bool code(const std::string &phone, std::string &out) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_codes.find(phone);
        if (it == m_codes.end())
            return false;
        out = it->second;
        return true;
    }

private:
    // Mutable so that the const lookup can lock it; it guards m_codes.
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_codes;
};

// The single ledger shared by sendCode() and GET /__sms. As a function-local static it is built on
// first use, and C++ makes that thread-safe.
SmsLedger &smsLedger()
{
    static SmsLedger ledger;
    return ledger;
}

// A default Json::Value is null; this one serialises as {}, so a reply without data still carries
// an object.
Json::Value emptyObject()
{
    return Json::Value(Json::objectValue);
}

void replyOk(httplib::Response &res, const Json::Value &result = emptyObject())
{
    ServerState::replyJson(res, ServerState::okEnvelope(result));
}

// The tips passed in this file hold the Chinese text, a "|" and then the English text; keep that
// form for new messages.
void replyFail(httplib::Response &res, int code, const std::string &tips)
{
    ServerState::replyJson(res, ServerState::failEnvelope(code, tips));
}

// Gives a null value when the body is no valid JSON or its top level is no object. Callers must
// test isObject() before looking up a key, since jsoncpp treats a lookup by name on an array or a
// string as an error.
Json::Value parsedBody(const httplib::Request &req)
{
    Json::Value body;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(req.body.data(), req.body.data() + req.body.size(), &body, &errors)
        || !body.isObject())
        return Json::Value();
    return body;
}

// The sign-in answer: the user id and a fresh token under the role's key (the
// scenario's "passToken" option, when it names one, in place of a random one);
// "operateType" 0 when this sign-in registered the phone, else 1.
void replySignedIn(const httplib::Request &req, httplib::Response &res, StudentAccounts &accounts,
                   const StudentAccounts::Student &student, bool isNew)
{
    const Json::Value &options = ServerState::scenarioOptions(req);
    // Both branches yield a reference to a lasting value, so token does not dangle. On a const
    // value a missing key reads as null, and anything but a string then counts as no token given.
    const Json::Value &token = options.isObject() ? options["passToken"] : Json::Value::nullSingleton();
    Json::Value result(Json::objectValue);
    result["userId"] = student.userId;
    result["passToken"]
        = accounts.signIn(student.userId, token.isString() ? token.asString() : std::string());
    result["isNew"] = isNew;
    result["operateType"] = isNew ? 0 : 1;
    result["nickName"] = student.nickName;
    replyOk(res, result);
}

// The phone is looked up first, so an unknown phone answers 20002 and a known one with another
// password 20001. The final false makes replySignedIn() report operateType 1.
void passwordSignIn(StudentAccounts &accounts, const std::string &phone, const std::string &password,
                    const httplib::Request &req, httplib::Response &res)
{
    StudentAccounts::Student student;
    if (!accounts.findByPhone(phone, student)) {
        replyFail(res, kUnknownPhone, "该手机号未注册|The phone number is not registered");
        return;
    }
    if (student.password != password) {
        replyFail(res, kWrongPassword, "账号或密码错误|Wrong account or password");
        return;
    }
    replySignedIn(req, res, accounts, student, false);
}

// An SMS sign-in registers a phone the server does not know yet.
void smsSignIn(StudentAccounts &accounts, const httplib::Request &req, httplib::Response &res)
{
    // Compared with accounts.smsCode(), the same value that sendCode() hands out; the ledger is
    // not consulted. The check comes before the lookup, so a wrong code registers nobody.
    if (param(req, "code") != accounts.smsCode()) {
        replyFail(res, kWrongSmsCode, "验证码错误|Wrong verification code");
        return;
    }
    const std::string phone = param(req, "phone");
    StudentAccounts::Student student;
    bool isNew = false;
    if (!accounts.findByPhone(phone, student)) {
        // The new account gets an empty password, as this way of signing in supplies none. add()
        // returns the stored student, whose user id the reply needs.
        student = accounts.add(phone, std::string(), param(req, "areaCode"), param(req, "areaName"));
        isNew = true;
    }
    replySignedIn(req, res, accounts, student, isNew);
}

// Checks run in the order parameters, phone, code: a phone already taken answers 20003 even when
// the code is wrong too. Success returns an empty object without a token, so the client still has
// to sign in.
void registerPhone(StudentAccounts &accounts, const httplib::Request &req, httplib::Response &res)
{
    // When requireParams() returns false the handler just returns, leaving the reply to that call;
    // writing another one here would overwrite it.
    if (!SeedData::requireParams(req, res, { "phone", "password", "code" }))
        return;
    StudentAccounts::Student existing;
    if (accounts.findByPhone(param(req, "phone"), existing)) {
        replyFail(res, kPhoneTaken, "该手机号已注册|The phone number is already registered");
        return;
    }
    if (param(req, "code") != accounts.smsCode()) {
        replyFail(res, kWrongSmsCode, "验证码错误|Wrong verification code");
        return;
    }
    accounts.add(param(req, "phone"), param(req, "password"), param(req, "areaCode"), std::string());
    replyOk(res);
}

// Unlike registerPhone(), this checks the code before the phone, because setPassword() does lookup
// and change in one step and returns false for an unknown phone. A wrong code for an unknown phone
// therefore answers 20004.
void resetPassword(StudentAccounts &accounts, const httplib::Request &req, httplib::Response &res)
{
    if (!SeedData::requireParams(req, res, { "phone", "password", "code" }))
        return;
    if (param(req, "code") != accounts.smsCode()) {
        replyFail(res, kWrongSmsCode, "验证码错误|Wrong verification code");
        return;
    }
    if (!accounts.setPassword(param(req, "phone"), param(req, "password"))) {
        replyFail(res, kUnknownPhone, "该手机号未注册|The phone number is not registered");
        return;
    }
    replyOk(res);
}

// Sending an SMS code: `registered` tells whether the phone must (1), must not
// (0) or may (-1) be known already.
void sendCode(StudentAccounts &accounts, const httplib::Request &req, httplib::Response &res, int registered)
{
    if (!SeedData::requireParams(req, res, { "phone" }))
        return;
    StudentAccounts::Student student;
    // Only the result matters here; student is there because findByPhone() needs somewhere to put
    // its match.
    const bool known = accounts.findByPhone(param(req, "phone"), student);
    if (registered == 1 && !known) {
        replyFail(res, kUnknownPhone, "该手机号未注册|The phone number is not registered");
        return;
    }
    if (registered == 0 && known) {
        replyFail(res, kPhoneTaken, "该手机号已注册|The phone number is already registered");
        return;
    }
    // Reached only after the checks above, so a refused request neither prints a code nor changes
    // what GET /__sms returns.
    smsLedger().sent(param(req, "phone"), accounts.smsCode());
    Json::Value result(Json::objectValue);
    result["expireSeconds"] = 300;
    replyOk(res, result);
}

// Constructing this object registers the group, with no call from elsewhere in this file. The
// lambda must capture nothing, since RouteGroupFn is a plain function pointer; what the routes
// need comes in through state.
RouteGroup account("account", [](ServerState &state) {
    // The handlers run long after this lambda has returned. Capturing accounts by reference still
    // works because it refers to the instance itself, not to a local object; that instance and
    // state must outlive the server's last request.
    StudentAccounts &accounts = StudentAccounts::instance(state);

    // {"phone": phone, "code": the last code sent to it}; 404 when none was.
    state.get("/__sms", [](const httplib::Request &req, httplib::Response &res) {
        std::string code;
        // The 404 appears twice on purpose of the two readers: as the code in the envelope and as
        // the HTTP status.
        if (!smsLedger().code(param(req, "phone"), code)) {
            ServerState::replyJson(res, ServerState::failEnvelope(404, "no code sent"), 404);
            return;
        }
        // Sent bare, without the ok envelope that the client routes use, so phone and code sit at
        // the top level.
        Json::Value body(Json::objectValue);
        body["phone"] = param(req, "phone");
        body["code"] = code;
        ServerState::replyJson(res, body);
    });

    // Needs no sign-in, since a client wants the area codes before it has an account.
    state.get("/corvale-web/un/client/area/codes",
              [&state](const httplib::Request &req, httplib::Response &res) {
                  replyOk(res, SeedData::load(state, "account/areacodes.json", req));
              });

    // The /corvale-web and /id paths for registration share one function, so a change in
    // registerPhone() affects both.
    state.post("/corvale-web/un/client/pwd/register",
               [&accounts](const httplib::Request &req, httplib::Response &res) {
                   registerPhone(accounts, req, res);
               });
    state.post("/id/register/phone", [&accounts](const httplib::Request &req, httplib::Response &res) {
        registerPhone(accounts, req, res);
    });
    // 0: a code for registering goes only to a phone that has no account yet, matching the check
    // in registerPhone().
    state.post("/corvale-web/un/client/pwd/register/code",
               [&accounts](const httplib::Request &req, httplib::Response &res) {
                   sendCode(accounts, req, res, 0);
               });
    state.post("/id/register/code", [&accounts](const httplib::Request &req, httplib::Response &res) {
        sendCode(accounts, req, res, 0);
    });

    state.post("/corvale-web/un/client/login/v2",
               [&accounts](const httplib::Request &req, httplib::Response &res) {
                   if (SeedData::requireParams(req, res, { "phone", "password" }))
                       passwordSignIn(accounts, param(req, "phone"), param(req, "password"), req, res);
               });
    // The same sign-in as login/v2, but the phone arrives as externalId; passwordSignIn() looks it
    // up as a phone.
    state.post("/id/login/pwd", [&accounts](const httplib::Request &req, httplib::Response &res) {
        if (!SeedData::requireParams(req, res, { "externalId", "password" }))
            return;
        // This server keeps students only.
        if (param(req, "sid") == "teacher") {
            // Refused before any lookup, so a teacher sign-in cannot match a student who has the
            // same phone.
            replyFail(res, kUnknownPhone, "该账号未注册|The account is not registered");
            return;
        }
        passwordSignIn(accounts, param(req, "externalId"), param(req, "password"), req, res);
    });
    // Both versions of this path behave alike. smsSignIn() relies on phone and code having been
    // checked here, as it does not call requireParams() itself.
    state.post("/corvale-web/un/client/loginOrRegister/v2",
               [&accounts](const httplib::Request &req, httplib::Response &res) {
                   if (SeedData::requireParams(req, res, { "phone", "code" }))
                       smsSignIn(accounts, req, res);
               });
    state.post("/corvale-web/un/client/loginOrRegister",
               [&accounts](const httplib::Request &req, httplib::Response &res) {
                   if (SeedData::requireParams(req, res, { "phone", "code" }))
                       smsSignIn(accounts, req, res);
               });
    // -1: smsSignIn() accepts known and unknown phones, so the code is sent to either.
    state.post("/corvale-web/un/client/loginOrRegister/code/v2",
               [&accounts](const httplib::Request &req, httplib::Response &res) {
                   sendCode(accounts, req, res, -1);
               });
    state.post("/corvale-web/un/client/loginOrRegister/code",
               [&accounts](const httplib::Request &req, httplib::Response &res) {
                   sendCode(accounts, req, res, -1);
               });

    state.post("/corvale-web/un/client/reset/pwd",
               [&accounts](const httplib::Request &req, httplib::Response &res) {
                   resetPassword(accounts, req, res);
               });
    state.post("/id/resetpwd", [&accounts](const httplib::Request &req, httplib::Response &res) {
        resetPassword(accounts, req, res);
    });
    // 1: resetting needs an existing account, so an unknown phone is told so before a code is
    // sent.
    state.post("/corvale-web/un/client/reset/pwd/code",
               [&accounts](const httplib::Request &req, httplib::Response &res) {
                   sendCode(accounts, req, res, 1);
               });
    state.post("/id/resetpwd/code", [&accounts](const httplib::Request &req, httplib::Response &res) {
        sendCode(accounts, req, res, 1);
    });

    state.get("/id/logout", [&accounts](const httplib::Request &req, httplib::Response &res) {
        int userId = 0;
        std::string token;
        // Fills in both the user and the token from the request; signOut() needs the pair to end
        // this particular sign-in.
        if (!accounts.cookieUser(req, userId, &token)) {
            StudentAccounts::replyInvalidLogin(res);
            return;
        }
        accounts.signOut(userId, token);
        replyOk(res);
    });

    state.post("/id/login/check", [&accounts](const httplib::Request &req, httplib::Response &res) {
        if (!SeedData::requireParams(req, res, { "userId" }))
            return;
        // Kept as long long until the range check below has passed. Cast straight to int,
        // 4294967297 would typically turn into user id 1.
        const long long userId = SeedData::paramInt(req, "userId", 0);
        // passToken wins when both are sent; serviceToken is read only if passToken is missing or
        // empty.
        std::string token = param(req, "passToken");
        if (token.empty())
            token = param(req, "serviceToken");
        if (userId <= 0 || userId > 0x7fffffff || !accounts.isSignedIn(static_cast<int>(userId), token)) {
            StudentAccounts::replyInvalidLogin(res);
            return;
        }
        replyOk(res);
    });

    state.get("/corvale-web/uc/client/user/student/info",
              accounts.requireLogin(
                  [&state, &accounts](const httplib::Request &req, httplib::Response &res, int userId) {
                      // The seed file supplies the whole profile, and the account then overrides
                      // the id and, if one is set, the nickname. An empty nickname keeps the
                      // seed's name, and a user who is not found gets the seed data as loaded.
                      Json::Value info = SeedData::load(state, "userinfo.json", req);
                      StudentAccounts::Student student;
                      if (accounts.findById(userId, student)) {
                          info["studentInfo"]["userId"] = student.userId;
                          if (!student.nickName.empty())
                              info["studentInfo"]["nickName"] = student.nickName;
                      }
                      replyOk(res, info);
                  }));
    // Answers each request as not signed in, because the server has no teacher accounts.
    state.get("/api/teacher/teacher_info", [](const httplib::Request &, httplib::Response &res) {
        StudentAccounts::replyInvalidLogin(res);
    });
    state.post(
        "/corvale-web/uc/client/user/student/info/update",
        accounts.requireLogin([&accounts](const httplib::Request &req, httplib::Response &res, int userId) {
            const Json::Value body = parsedBody(req);
            // isObject() has to come first, as parsedBody() returns null for an unusable body. An
            // empty string passes as a name.
            if (!body.isObject() || !body["name"].isString()) {
                replyFail(res, kBadParameter, "缺少参数 name|Missing parameter name");
                return;
            }
            accounts.setNickName(userId, body["name"].asString());
            replyOk(res);
        }));

    state.get("/id/phone/check", [&accounts](const httplib::Request &req, httplib::Response &res) {
        if (!SeedData::requireParams(req, res, { "phone" }))
            return;
        StudentAccounts::Student student;
        Json::Value result(Json::objectValue);
        // Reports an unknown phone as registered = false in an ok reply, not as a failure like the
        // sign-in routes.
        result["registered"] = accounts.findByPhone(param(req, "phone"), student);
        replyOk(res, result);
    });

    state.post("/mservice/token-generator",
               accounts.requireLogin([](const httplib::Request &req, httplib::Response &res, int userId) {
                   const Json::Value body = parsedBody(req);
                   // The user id in the body must be that of the signed-in user. isInt() comes
                   // before asInt(), which throws on values such as strings.
                   if (!body.isObject() || !body["userId"].isInt() || body["userId"].asInt() != userId) {
                       replyFail(res, kBadParameter, "参数错误|Invalid parameters");
                       return;
                   }
                   Json::Value result(Json::objectValue);
                   // The token is only returned; this handler does not record it with the account.
                   // name and expire are echoed unchanged, and come back as null when the body
                   // lacks them.
                   result["token"] = StudentAccounts::newToken();
                   result["name"] = body["name"];
                   result["expire"] = body["expire"];
                   replyOk(res, result);
               }));

    // The device report is checked for a "system" string and acknowledged, but nothing from it is
    // stored. The user id is left unnamed because only the sign-in requirement matters.
    state.post("/corvale-web/un/client/facility/add",
               accounts.requireLogin([](const httplib::Request &req, httplib::Response &res, int) {
                   const Json::Value body = parsedBody(req);
                   if (!body.isObject() || !body["system"].isString()) {
                       replyFail(res, kBadParameter, "参数错误|Invalid parameters");
                       return;
                   }
                   replyOk(res);
               }));
});
} // namespace
