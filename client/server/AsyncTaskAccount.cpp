// The worker's sign-in, account and start-up calls.
#include "server/AsyncTask.h"

#include "KXLogMask.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "common/SystemHelper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {
// Result code that LogIn, RegisterPhone and ResetPwdPhone compare against to swap the general
// error text for a translated timeout message. The code itself still reaches the signal unchanged.
constexpr int kTimeoutCode = 28;
// Mode value passed unchanged to the server calls for sign-in, registration, verification codes
// and password reset. Those calls have to agree on it, so it is kept in one place.
constexpr int kCurrentMode = 2;
// Two hours in milliseconds: 7200000 / 1000 / 3600 = 2. GetOnceTimeToken hands it to the server
// call.
constexpr int kOnceTokenLifetimeMs = 7200000;
// Printed in log lines in place of phone numbers, passwords, codes and tokens. A new log line that
// touches one of these values should print this instead.
const char *const kMask = kxHttp::kMaskedSecret;

// True when the text parses as a JSON object; the object goes to `out`.
bool parseObject(const std::string &text, QJsonObject &out)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    // Both tests are needed: a text such as [1,2] parses without an error but is an array, not an
    // object. On failure `out` keeps what the caller had in it.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    out = doc.object();
    return true;
}

// Label for the log lines of LogIn. It takes an int so that a value outside the two known ways
// still yields a text: 7 gives "Login Exception, error:7". The label has no influence on the
// request.
QString wayText(int way)
{
    switch (way) {
    case LoginWay_Password:
        return QStringLiteral("Login with password");
    case LoginWay_VerifyCode:
        return QStringLiteral("Login with verification code");
    default:
        return QStringLiteral("Login Exception, error:%1").arg(way);
    }
}
} // namespace

// The ping function DetectNetwork uses; defined in AsyncTask.cpp.
namespace AsyncTaskPing {
// Has to match the definition's signature exactly, since a mismatch shows up at link time and not
// here. Results come back through `loss` and `average`, so the caller sets both beforehand.
void run(CSystemHelper &helper, const std::string &host, int &loss, std::wstring &average);
}

// Shows the pattern most calls here follow: ask the server and wait for the code, turn the code
// into an error text, log both ends, then emit one signal. Without m_request it returns silently,
// so a receiver gets no signal at all. The reply is passed on unparsed, whatever the code.
void AsyncTask::getTelphonePrefix()
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Get Phone Prefix");
    std::string reply;
    const int code = m_request->GetAreaCodes(reply);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] Get Phone Prefix, retCode:%d ", code);
    emit responseGetTelphonePrefix(code, error, text(reply));
}

// Start-up steps shared by AutoLogIn and LogIn. m_loginInfo must be set before the call, because
// GetUserInfo sends it to the server. Only the course list decides the result: a failed user info
// request is reported through its own signal and does not stop the chain.
bool AsyncTask::runSignInChain()
{
    GetUserInfo();
    GetServerTriggers();
    return GetCourseList(true, 1, -1, -1, -1);
}

// Signs in again from a stored login JSON instead of a password. The signal's code tells the
// outcomes apart: -2 for JSON that does not parse, the server's code when the token check fails,
// -3 when the check passed but the course list did not load, and 0 for success.
void AsyncTask::AutoLogIn(QString sUserInfo)
{
    if (!m_request)
        return;
    // Runs before anything can fail, so a rejected automatic sign-in does not leave the previous
    // user's login in place.
    clearLogin();
    QJsonObject login;
    if (!parseObject(utf8(sUserInfo), login)) {
        emit responseAutoLogIn(-2, translation("IDS_AUTOUSERINFO_ERROR"), 0, QString(), QString());
        return;
    }
    // A missing or non-numeric userId becomes 0 here. There is no local check for that; the value
    // goes to CheckLogin and the server's answer decides.
    const int userId = login.value(QLatin1String("userId")).toInt();
    const std::string token = tokenOf(login);
    LOG_INFO("[SNTAPI] Token_Check, uid:%d, token:%s", userId, kMask);
    const int code = m_request->CheckLogin(userId, token);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] Token_Check, retCode:%d ", code);
    if (code != 0) {
        emit responseAutoLogIn(code, error, 0, QString(), QString());
        return;
    }
    // Stored only after the token check has passed, and before the chain, whose requests read
    // these members. The full JSON is kept in m_loginInfo because later requests send all of it,
    // not just the token.
    m_userId = userId;
    m_token = token;
    m_loginInfo = utf8(sUserInfo);
    // With -3 the members stay set and the signal still carries the user id, token and login JSON,
    // so a receiver can tell a missing course list from a refused sign-in, where these are empty.
    if (runSignInChain())
        emit responseAutoLogIn(0, error, userId, text(token), sUserInfo);
    else
        emit responseAutoLogIn(-3, QStringLiteral("获取课表失败"), userId, text(token), sUserInfo);
}

// Signs in with a password or a verification code; `type` tells the server which of the two
// sPassword holds. The result codes match those of AutoLogIn, except that -2 here means the
// server's reply was not a JSON object.
void AsyncTask::LogIn(QString sPhone, QString sPassword, QString area_code, QString area_name, LoginWay type)
{
    if (!m_request)
        return;
    clearLogin();
    // Kept in a named variable because both log lines below take a pointer into it.
    const QByteArray way = wayText(type).toUtf8();
    LOG_INFO("[SNTAPI] %s, area_code:%s, area_name:%s, sPhone:%s sPassword: %s", way.constData(),
             area_code.toUtf8().constData(), area_name.toUtf8().constData(), kMask, kMask);
    std::string reply;
    const int code = m_request->Login(utf8(sPhone), utf8(sPassword), utf8(area_code), utf8(area_name), reply,
                                      type, kCurrentMode);
    LOG_INFO("[REVAPI] %s, retCode:%d ", way.constData(), code);
    QString error = errorText(code);
    // Replaces the text only. A timeout therefore leaves through the failure branch below with its
    // original code, 28.
    if (code == kTimeoutCode)
        error = translation("IDS_LOGIN_TIMEOUT");
    if (code != 0) {
        emit responseLogIn(code, error, 0, QString(), QString());
        return;
    }
    // A code of 0 is not enough to be signed in: the user id and token have to come out of the
    // reply, so an unreadable reply ends the sign-in with -2 and nothing is stored.
    QJsonObject login;
    if (!parseObject(reply, login)) {
        emit responseLogIn(-2, translation("IDS_USERINFO_ERROR"), 0, QString(), QString());
        return;
    }
    m_userId = login.value(QLatin1String("userId")).toInt();
    m_token = tokenOf(login);
    // The raw reply becomes the login JSON that later requests send along. It is also what the
    // signal hands out as the last argument, in the form AutoLogIn accepts.
    m_loginInfo = reply;
    // Copied before the chain runs, so the signals below report this reply's values even if a step
    // of the chain changes the members.
    const int userId = m_userId;
    const QString token = text(m_token);
    const QString info = text(m_loginInfo);
    if (runSignInChain())
        emit responseLogIn(0, error, userId, token, info);
    else
        emit responseLogIn(-3, QStringLiteral("获取课表失败"), userId, token, info);
}

// Ends the session on the server first, since the request needs m_loginInfo. The local login is
// cleared only when the server answers 0; after any other code the user remains signed in locally
// and can try again.
void AsyncTask::LogOut()
{
    if (!m_request)
        return;
    LOG_INFO("[RNTAPI] Logout");
    const int code = m_request->Logout(m_loginInfo);
    const QString error = errorText(code);
    LOG_INFO("[RNTAPI] Logout, retCode:%d ", code);
    if (code == 0)
        clearLogin();
    emit responseLogOut(code, error, QString());
}

// Requests a sign-in verification code for the phone number. sType picks the log label and goes
// back to the receiver in the signal; the request itself does not carry it.
void AsyncTask::loginVerifyCode(QString sPhone, QString area_code, QString area_name, VerifyCodeType sType)
{
    if (!m_request)
        return;
    const char *what = sType == VerifyCodeType_Login ? "Login verify code" : "Unknow/Error verify code";
    LOG_INFO("[SNTAPI] %s, area_code:%s, area_name:%s; verify code type:%d.", what,
             area_code.toUtf8().constData(), area_name.toUtf8().constData(), int(sType));
    // The call needs a place for its reply, but the signal sends an empty string instead, so the
    // receiver learns the outcome from the code and error alone.
    std::string unused;
    const int code
        = m_request->GetLoginCode(utf8(sPhone), utf8(area_code), utf8(area_name), unused, kCurrentMode);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] %s, retCode:%d", what, code);
    emit responseVerifyCode(code, error, QString(), sType);
}

// Asks for the code that RegisterPhone later takes as sCode. The signal's data is empty: success
// means that the server accepted the request.
void AsyncTask::RegisterCode(QString sPhone, QString area_code)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Register_code");
    const int code = m_request->GetRegisterCode(utf8(sPhone), utf8(area_code), std::string());
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] Register_code \nretCode:%d", code);
    emit responseRegisterCode(code, error, QString());
}

// Creates the account but does not sign in: the login members stay untouched, so LogIn has to
// follow separately.
void AsyncTask::RegisterPhone(QString sPhone, QString sPassword, QString sCode, QString area_code,
                              QString area_name)
{
    // The region name is taken for the sake of the signature and not sent; the request identifies
    // the region by area_code.
    Q_UNUSED(area_name)
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Register_Phone \nsPhone:%s sPassword: %s sCode:%s", kMask, kMask, kMask);
    const int code = m_request->RegisterPhone(utf8(sPhone), utf8(sPassword), utf8(sCode), utf8(area_code),
                                              std::string(), kCurrentMode);
    QString error = errorText(code);
    LOG_INFO("[REVAPI] Register_Phone \nretCode:%d", code);
    if (code == kTimeoutCode)
        error = translation("IDS_REGEDIT_TIMEOUT");
    emit responseRegisterPhone(code, error, QString());
}

// First half of a password reset: it asks for the code that ResetPwdPhone then passes on as sCode.
void AsyncTask::ResetPwdCode(QString sPhone, QString area_code, QString area_name)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Resetpwd_code\n area_code:%s, area_name:%s", area_code.toUtf8().constData(),
             area_name.toUtf8().constData());
    const int code
        = m_request->GetResetPasswordCode(utf8(sPhone), utf8(area_code), utf8(area_name), kCurrentMode);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] Resetpwd_code \nretCode:%d", code);
    emit responseResetPwdCode(code, error, QString());
}

// Second half of the reset, sending the new password together with the code. The stored login is
// neither read nor changed, so this works while signed out. A timeout gets its own text, as in
// LogIn.
void AsyncTask::ResetPwdPhone(QString sPhone, QString sPassword, QString sCode, QString area_code,
                              QString area_name)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Reset_Pwd \n area_code:%s, area_name:%s; sCode:%s", area_code.toUtf8().constData(),
             area_name.toUtf8().constData(), kMask);
    const int code = m_request->ResetPassword(utf8(sPhone), utf8(sPassword), utf8(sCode), utf8(area_code),
                                              utf8(area_name), kCurrentMode);
    QString error = errorText(code);
    LOG_INFO("[REVAPI] Reset_Pwd \nretCode:%d", code);
    if (code == kTimeoutCode)
        error = translation("IDS_RESET_TIMEOUT");
    emit responseResetPwdPhone(code, error, QString());
}

// The answer about the number lies entirely in the result code; the signal's data string is empty.
void AsyncTask::CheckPhone(QString sPhone)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Phone_Check");
    const int code = m_request->CheckPhone(utf8(sPhone));
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] Phone_Check \nretCode:%d", code);
    emit responseCheckPhone(code, error, QString());
}

// Pings the server's host and reports the delay and loss as a JSON text. The signal's code is 0 in
// every case, so a receiver has to read a failed ping from the data: "--" for the delay and "100%"
// for the loss.
void AsyncTask::DetectNetwork()
{
    if (!m_request)
        return;
    // The interface domain is a URL ("http://host:port/..."): only its host
    // part is a ping target. Without "//" the school's main domain is pinged.
    const QString domain = text(m_request->GetApiHost());
    // QUrl drops the scheme, port and path. For an interface domain with port 8443 and a path,
    // just the bare host name is left to ping.
    QString host;
    if (!domain.contains(QLatin1String("//")))
        host = mainDomain();
    else
        host = QUrl(domain).host();
    // A ping that cannot run leaves these: no answer, everything lost.
    int loss = 100;
    std::wstring average = L"--";
    AsyncTaskPing::run(*m_systemHelper, utf8(host), loss, average);
    QJsonObject measurement;
    // Stored as text and not as a number, so that the "--" placeholder fits in the same field as a
    // measured value.
    measurement.insert(QStringLiteral("delay"), QString::fromStdWString(average));
    // Only %1 is replaced and the last percent sign stays: a loss of 25 becomes "25%".
    measurement.insert(QStringLiteral("pakloss"), QStringLiteral("%1%").arg(loss));
    const QString result = QString::fromUtf8(QJsonDocument(measurement).toJson(QJsonDocument::Indented));
    emit responseDetectNetwork(0, QString(), result);
}

// Fetches the profile of the signed-in user, identified by m_loginInfo. It runs on its own or as
// the first step of runSignInChain. As it returns nothing, a failure is visible only in the
// signal's code. Login and reply pass through masked() before they are logged.
void AsyncTask::GetUserInfo()
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Get_User_Info, UserLoginInfo:%s", masked(m_loginInfo).c_str());
    std::string reply;
    const int code = m_request->GetUserInfo(m_loginInfo, reply);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] Get_User_Info, retCode:%d,\ndata:%s ", code, masked(reply).c_str());
    emit responseGetUserInfo(code, error, text(reply));
}

// Sends the new name and birthday to the server. m_loginInfo is not updated afterwards, so it
// keeps what it held at sign-in; GetUserInfo fetches the profile anew.
void AsyncTask::SetUserInfo(QString sName, qlonglong birthday)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Update_User_Info \nuserinfo:%s \nname:%s \nbirthday:%lld", masked(m_loginInfo).c_str(),
             sName.toUtf8().constData(), birthday);
    const int code = m_request->UpdateStudentInfo(m_loginInfo, utf8(sName), birthday);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] Update_User_Info \nretCode:%d", code);
    emit responseSetUserInfo(code, error, QString());
}

void AsyncTask::GetTeacherStandbyAccess()
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Get_Teacher_Standby_Access, UserLoginInfo:%s", masked(m_loginInfo).c_str());
    std::string reply;
    // The request takes the user id as decimal text in addition to the login JSON, so id 42 goes
    // out as "42".
    const int code = m_request->GetTeacherPermission(m_loginInfo, std::to_string(m_userId), reply);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] Get_Teacher_Standby_Access, retCode:%d,\ndata:%s error:%s", code,
             masked(reply).c_str(), error.toUtf8().constData());
    emit responseGetTeacherStandbyAccess(code, error, text(reply));
}

// Stores the flag on the server without emitting a signal. The outcome appears in the log alone,
// and a caller cannot wait for it or react to a failure.
void AsyncTask::setArdmathPopupState(int flag)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Set Ardmoor Math Popup State:%d; UserLoginInfo:%s", flag, masked(m_loginInfo).c_str());
    std::string reply;
    const int code = m_request->SaveVipLabel(m_loginInfo, flag, reply);
    LOG_INFO("[REVAPI] Set Ardmoor Math Popup ret_code:%d,\ndata:%s", code, masked(reply).c_str());
}

void AsyncTask::GetOnceTimeToken()
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Get_OnceToken");
    std::string reply;
    // The request takes the user id and the lifetime by pointer, so both need a variable that
    // lives until the call returns.
    const int userId = m_userId;
    const int lifetime = kOnceTokenLifetimeMs;
    const int code = m_request->GenerateToken(m_loginInfo, "self_test", &userId, &lifetime, reply);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] Get_OnceToken \nretCode:%d \ndata:%s", code, masked(reply).c_str());
    emit responseGetOnceTimeToken(code, error, text(reply));
}

// Reports the machine's system text and device values for the signed-in user. The values are
// forwarded as given, without a range check, and the signal returns no data beyond code and error.
void AsyncTask::UploadEquipInfo(QString sSystem, int nCamera, int nLoudspeaker, int nMicroPhone)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Facility_Add, userInfo:%s", masked(m_loginInfo).c_str());
    const int code = m_request->AddFacility(m_loginInfo, utf8(sSystem), std::string(), nCamera, nLoudspeaker,
                                            nMicroPhone);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] Facility_Add, retCode:%d \nsSystem:%s \nnCamera:%d \nnLoudspeaker:%d \nnMicroPhone:%d",
             code, sSystem.toUtf8().constData(), nCamera, nLoudspeaker, nMicroPhone);
    emit responseUploadEquipInfo(code, error, QString());
}
