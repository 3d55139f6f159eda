/*
 * Gives a request object its lifetime, callback, error texts, login cookie and JSON reply readers.
 * The constructor copies role, agent, device information and base URL from the interface manager,
 * so a later discovery does not alter them here, while the host getters ask the manager at call
 * time. Reply readers split a body into code, message and result, and StoreReplyMessage files the
 * message in the table that GetErrorMessage searches. CallScope counts running calls, and Release
 * waits for that count to reach zero before the curl handles are freed.
 */
#include "CKXObject.h"

#include "CKXInterfaceManager.h"
#include "KXErrorTexts.h"
#include "KXHelpers.h"
#include "KXJson.h"

namespace kxHttp {

namespace {
constexpr int kNotJson = -5001;
// Covers a login text that lacks one of its two values and one whose value cannot stand in a
// cookie.
constexpr int kNoLogin = -5002;
constexpr int kMissingKey = -5003;

// A value that would end its cookie pair or the header itself. "=" may stand
// in a value (it ends every padded Base64 token): the server splits a pair at
// its first "=".
bool breaksCookie(const std::string &value)
{
    // The length 4 is needed to include the NUL byte; without it the literal would end just before
    // it.
    static const std::string stops(";\r\n\0", 4);
    return value.find_first_of(stops) != std::string::npos;
}

// The reply's `code`: missing reads 0; a value that is not a 32-bit integer
// makes the reply unreadable.
bool readReplyCode(const Json::Value &root, int &code)
{
    code = 0;
    const Json::Value *c = Member(root, "code");
    return !c || ToInt(*c, code);
}

// Leaves `message` untouched when there are no tips or they are not text, so the caller clears it
// first.
void readTips(const Json::Value &root, std::wstring &message)
{
    const Json::Value *result = Member(root, "result");
    const Json::Value *tips = result ? Member(*result, "tips_message") : nullptr;
    if (tips && tips->isString())
        message = Utf8ToWide(tips->asString());
}

// The reply's code, with its tips in `message` when the code is not 0;
// kNotJson when the body is no JSON object or its code cannot be read.
int readReplyHead(const std::string &body, Json::Value &root, std::wstring &message)
{
    message.clear();
    if (!ParseJson(body, root) || !root.isObject())
        return kNotJson;
    int code = 0;
    if (!readReplyCode(root, code))
        return kNotJson;
    // Tips that come with code 0 are ignored, so a success has an empty message.
    if (code != 0)
        readTips(root, message);
    return code;
}
} // namespace

// ---- Construction and lifetime ---------------------------------------------

CKXObject::CKXObject()
{
    CKXInterfaceManager &manager = CKXInterfaceManager::instance();
    m_role = manager.role();
    m_userAgent = manager.userAgent();
    m_deviceInfo = manager.deviceInfo();

    // Uses m_role, which must have been copied from the manager by now.
    InitErrorMessages(m_role);
    m_serverConfigPath
        = m_role == UserType_Support ? "/api/client/course/server/config" : "/api/course/server/config";
    // Roles other than student and teacher are given no user information path here.
    if (m_role == UserType_Student)
        m_userInfoPath = "/corvale-web/uc/client/user/student/info";
    else if (m_role == UserType_Teacher)
        m_userInfoPath = "/api/teacher/teacher_info";

    m_share = curl_share_init();
    if (m_share) {
        // libcurl passes this pointer to the lock functions, which find the object's mutexes
        // through it.
        curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &CKXObject::lockShare);
        curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &CKXObject::unlockShare);
    }

    m_downloader = std::make_unique<HttpDownloader>(m_role, m_userAgent, m_deviceInfo);

    m_apiBaseUrl = manager.apiBaseUrl();
    m_apiHost = m_apiBaseUrl;
    const std::string scheme = "https://";
    const size_t at = m_apiHost.find(scheme);
    // Only the scheme is cut, so a port or path would remain in m_apiHost; a URL without this
    // scheme is kept whole.
    if (at != std::string::npos)
        m_apiHost.erase(at, scheme.size());
}

// Unlike Release, this does not wait for running calls, so no other thread may still be inside
// one.
CKXObject::~CKXObject()
{
    m_quit = true;
    if (m_downloader)
        m_downloader->quit();
    m_callback = nullptr;
    releaseHandles();
}

void CKXObject::releaseHandles()
{
    // The easy handle leaves the share before the share is cleaned up.
    if (m_easy)
        curl_easy_cleanup(m_easy);
    m_easy = nullptr;
    if (m_share)
        curl_share_cleanup(m_share);
    m_share = nullptr;
    // libcurl does not copy lists set on a handle, so they are freed after the easy handle is
    // gone.
    curl_slist_free_all(m_resolveList);
    curl_slist_free_all(m_headerList);
    curl_slist_free_all(m_jsonHeaderList);
    // Cleared pointers make a second pass harmless, as when the destructor follows Release.
    m_resolveList = m_headerList = m_jsonHeaderList = nullptr;
    m_listsMade = false;
}

CKXObject::CallScope::CallScope(CKXObject &object)
    : m_object(object)
{
    const std::lock_guard<std::mutex> lock(m_object.m_callMutex);
    ++m_object.m_activeCalls;
}

CKXObject::CallScope::~CallScope()
{
    const std::lock_guard<std::mutex> lock(m_object.m_callMutex);
    // Notifying with the mutex held keeps Release from going on before notify_all has returned.
    if (--m_object.m_activeCalls == 0)
        m_object.m_callsDone.notify_all();
}

void CKXObject::Release()
{
    // Set before the wait below, since a running transfer has to be told to stop for the count to
    // fall.
    m_quit = true;
    if (m_downloader) {
        m_downloader->quit();
        m_downloader->setCallback(nullptr);
    }
    m_callback = nullptr;
    {
        // A transfer on another thread stops at its next transfer-info call
        // (at least once a second); its call then returns and leaves the object.
        std::unique_lock<std::mutex> lock(m_callMutex);
        // Must not be reached from inside a counted call on the same thread, for instance from a
        // callback: that call could not end and the count would never reach 0.
        m_callsDone.wait(lock, [this] { return m_activeCalls == 0; });
    }
    releaseHandles();
}

// Separate locks keep DNS cache use from waiting on the connection cache. The access kind is
// ignored, so readers exclude each other too.
void CKXObject::lockShare(CURL *, curl_lock_data data, curl_lock_access, void *object)
{
    auto *self = static_cast<CKXObject *>(object);
    if (data == CURL_LOCK_DATA_DNS)
        self->m_dnsLock.lock();
    else if (data == CURL_LOCK_DATA_CONNECT)
        self->m_connectionLock.lock();
}

// Must choose the same lock for each kind of data as lockShare does.
void CKXObject::unlockShare(CURL *, curl_lock_data data, void *object)
{
    auto *self = static_cast<CKXObject *>(object);
    if (data == CURL_LOCK_DATA_DNS)
        self->m_dnsLock.unlock();
    else if (data == CURL_LOCK_DATA_CONNECT)
        self->m_connectionLock.unlock();
}

// ---- Interface: texts, hosts, callback ---------------------------------------

std::string CKXObject::GetErrorMessage(int code)
{
    const CallScope scope(*this);
    // A text stored from a reply replaces the built-in one for its code, so the latest message
    // wins; the fallback serves only codes absent from the table.
    const auto it = m_errorTexts.find(code);
    if (it != m_errorTexts.end())
        return WideToUtf8(it->second);
    return WideToUtf8(FallbackErrorText(code, m_role));
}

std::string CKXObject::GetHostData()
{
    return CKXInterfaceManager::instance().hostData();
}

std::string CKXObject::GetApiHost()
{
    // The manager's current URL, which may differ from the m_apiBaseUrl copied when this object
    // was made.
    return CKXInterfaceManager::instance().apiBaseUrl();
}

std::string CKXObject::GetDeviceConfig()
{
    return CKXInterfaceManager::instance().deviceConfig();
}

bool CKXObject::IsAutoLogin()
{
    return CKXInterfaceManager::instance().autoLogin();
}

std::string CKXObject::GetStaticHost()
{
    return CKXInterfaceManager::instance().staticHost();
}

std::string CKXObject::GetServerIp()
{
    return CKXInterfaceManager::instance().serverIp();
}

void CKXObject::SetCallback(IKXHttpCallback *callback)
{
    const CallScope scope(*this);
    m_callback = callback;
    // The downloader keeps its own copy of the pointer, so both must change together; Release
    // clears both.
    if (m_downloader)
        m_downloader->setCallback(callback);
}

void CKXObject::CancelDownload()
{
    if (m_downloader)
        m_downloader->cancel();
}

int CKXObject::Reserved(int)
{
    return 0;
}

void CKXObject::log(const std::string &line) const
{
    // The pointer is read once, so clearing m_callback between the test and the call cannot lead
    // to a null call.
    if (IKXHttpCallback *callback = m_callback)
        callback->onHttpLog(line);
}

// ---- Error texts ----------------------------------------------------------------

void CKXObject::InitErrorMessages(UserType role)
{
    BuiltinErrorTexts(role, m_errorTexts);
}

// Splits at the first bar: from "a|b" a teacher gets "b" and other roles get "a". From "a|b|c" a
// teacher gets "b|c".
std::wstring CKXObject::SelectRoleText(const std::wstring &text) const
{
    const size_t bar = text.find(L'|');
    if (bar == std::wstring::npos)
        return text;
    return m_role == UserType_Teacher ? text.substr(bar + 1) : text.substr(0, bar);
}

void CKXObject::SetErrorMessage(int code, const std::wstring &text)
{
    m_errorTexts[code] = SelectRoleText(text);
}

void CKXObject::SetDefaultErrorText(int number, int code)
{
    const std::wstring text = FailureText(number, m_role);
    // A number without a text leaves the entry for this code as it was.
    if (!text.empty())
        m_errorTexts[code] = text;
}

void CKXObject::StoreReplyMessage(int code, int failureText)
{
    // Codes of 0 and below, such as kNotJson, never change the table.
    if (code <= 0)
        return;
    // The server's own text goes before the default one, so m_message must belong to the same
    // reply as `code`.
    if (!m_message.empty())
        SetErrorMessage(code, m_message);
    else if (failureText != kNoFailureText)
        SetDefaultErrorText(failureText, code);
}

// ---- Roles and login ----------------------------------------------------------

std::string CKXObject::RoleName(UserType role)
{
    switch (role) {
    case UserType_Student:
        return "student";
    case UserType_Teacher:
        return "teacher";
    case UserType_Support:
        // Support is named "observer" here, so the text does not match the enumerator.
        return "observer";
    default:
        return std::string();
    }
}

// One name serves twice: as the member read from the login text and as the name of the cookie.
const char *CKXObject::TokenKey(UserType role)
{
    switch (role) {
    case UserType_Student:
        return "passToken";
    case UserType_Teacher:
        return "serviceToken";
    default:
        return "token";
    }
}

// Writes `login` only on success; on an error the caller's value stays as it was.
int CKXObject::CheckLoginInfo(const std::string &loginInfo, Json::Value &login) const
{
    Json::Value root;
    if (!ParseJson(loginInfo, root) || !root.isObject())
        return kNotJson;
    const char *tokenKey = TokenKey(m_role);
    const Json::Value *userId = Member(root, "userId");
    const Json::Value *token = Member(root, tokenKey);
    if (!userId || !token)
        return kNoLogin;
    // Values go into the Cookie header unquoted.
    if (breaksCookie(ScalarText(*userId)) || breaksCookie(ScalarText(*token)))
        return kNoLogin;
    // Only these two members are carried over, with their JSON types kept: a numeric userId stays
    // a number until ScalarText turns it into text for the cookie.
    login = Json::Value(Json::objectValue);
    login["userId"] = *userId;
    login[tokenKey] = *token;
    return 0;
}

// For a student with userId 42 and token "ab=", the header text is "userId=42;passToken=ab=;".
void CKXObject::SetLoginCookie(CURL *handle, const Json::Value &login) const
{
    std::string cookie;
    const char *tokenKey = TokenKey(m_role);
    for (const char *name : { "userId", tokenKey }) {
        const Json::Value *value = Member(login, name);
        if (!value)
            continue;
        const std::string text = ScalarText(*value);
        if (!text.empty())
            cookie += std::string(name) + "=" + text;
        // Added for an empty value as well, while a missing member adds nothing.
        cookie += ";";
    }
    // libcurl keeps its own copy of the text.
    if (!cookie.empty())
        curl_easy_setopt(handle, CURLOPT_COOKIE, cookie.c_str());
}

// ---- Reply readers ----------------------------------------------------------------

int CKXObject::ParseReplyCode(const std::string &body, std::wstring &message)
{
    Json::Value root;
    // The message keeps both halves of a text with a bar; SetErrorMessage picks the role's half
    // when it is stored.
    return readReplyHead(body, root, message);
}

int CKXObject::ParseReplyResult(const std::string &body, std::string &result, std::wstring &message)
{
    Json::Value root;
    const int code = readReplyHead(body, root, message);
    if (code != 0)
        return code;
    const Json::Value *payload = Member(root, "result");
    // `result` is written only when the code is 0 and the payload is an object; on other paths it
    // keeps its old content.
    if (!payload || !payload->isObject())
        return kMissingKey;
    result = CompactJsonLine(*payload);
    return 0;
}

// The return value tells whether the reply has the expected form, not whether the request
// succeeded: a well-formed refusal gives true with a non-zero `code`.
bool CKXObject::ParseResponse(const std::string &body, int &code, std::string *message,
                              std::string *result) const
{
    Json::Value root;
    if (!ParseJson(body, root) || !root.isObject())
        return false;
    const Json::Value *c = Member(root, "code");
    const Json::Value *payload = Member(root, "result");
    // Stricter than readReplyHead: a missing `code` fails instead of reading as 0, and `result`
    // must be an object even in a refusal.
    if (!c || !c->isInt() || !payload || !payload->isObject())
        return false;
    code = c->asInt();
    if (message)
        message->clear();
    if (result)
        result->clear();
    if (code != 0) {
        const Json::Value *tips = Member(*payload, "tips_message");
        // A refusal without tips gives false, though `code` is already set and both texts are
        // cleared.
        if (!tips || !tips->isString())
            return false;
        if (message)
            *message = WideToUtf8(SelectRoleText(Utf8ToWide(tips->asString())));
    } else if (result) {
        *result = CompactJsonLine(*payload);
    }
    return true;
}

} // namespace kxHttp
