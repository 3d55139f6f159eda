// The request machinery of CKXObject: time-outs, the four transfer kinds with
// their attempts and records, the log lines and the operation frame.
#include "CKXObject.h"

#include "CKXInterfaceManager.h"
#include "KXCurlSetup.h"
#include "KXHelpers.h"
#include "KXJson.h"
#include "KXLogMask.h"

#include <cstdlib>
#include <utility>

namespace kxHttp {

namespace {
constexpr int kInvalidLoginCode = 400010010;
// The longest text FormatString returns (its buffer less the closing NUL).
constexpr size_t kFormatStringLimit = 2048;

int loginUserId(const Json::Value *login)
{
    if (!login)
        return 0;
    const Json::Value *userId = Member(*login, "userId");
    if (!userId)
        return 0;
    int value = 0;
    if (ToInt(*userId, value))
        return value;
    if (userId->isString())
        return static_cast<int>(std::strtol(userId->asCString(), nullptr, 10));
    return 0;
}

bool isLibcurlCode(int rc)
{
    return rc >= 1 && rc <= 93;
}

// Owns the form one attempt hands to libcurl.
struct TransferResources
{
    curl_mime *mime = nullptr;
    ~TransferResources() { curl_mime_free(mime); }
};

void addTextParts(curl_mime *mime, const FormParams &fields)
{
    for (const auto &field : fields.strings) {
        curl_mimepart *part = curl_mime_addpart(mime);
        curl_mime_name(part, field.first.c_str());
        curl_mime_data(part, field.second.data(), field.second.size());
    }
    for (const auto &field : fields.ints) {
        curl_mimepart *part = curl_mime_addpart(mime);
        curl_mime_name(part, field.first.c_str());
        const std::string text = std::to_string(field.second);
        curl_mime_data(part, text.data(), text.size());
    }
}
} // namespace

TimeoutSetting CKXObject::GetModuleTimeout(const ModuleEntry &entry) const
{
    TimeoutSetting setting;
    if (!entry.module || !entry.action)
        return setting;
    if (m_role == UserType_Teacher && !entry.lookedUpForTeacher)
        return setting;
    int seconds = 10;
    int retry = 0;
    CKXInterfaceManager::instance().ReadTimeoutEntry(entry.module, entry.action, seconds, retry);
    setting.connectTimeout = seconds;
    setting.totalTimeout = seconds;
    setting.retry = retry;
    return setting;
}

// ---- Transfers ----------------------------------------------------------------

int CKXObject::ExecuteGet(const std::string &url, const Json::Value *login, const TimeoutSetting &timeout)
{
    Transfer t;
    t.kind = Kind::Get;
    t.url = url;
    t.login = login;
    t.timeout = timeout;
    return Execute(t);
}

int CKXObject::ExecutePostForm(const std::string &url, const FormParams &fields, const Json::Value *login,
                               const TimeoutSetting &timeout)
{
    Transfer t;
    t.kind = Kind::PostForm;
    t.url = url;
    t.fields = &fields;
    t.login = login;
    t.timeout = timeout;
    return Execute(t);
}

int CKXObject::ExecutePostJson(const std::string &url, const std::string &body, const Json::Value *login,
                               const TimeoutSetting &timeout)
{
    Transfer t;
    t.kind = Kind::PostJson;
    t.url = url;
    t.body = &body;
    t.login = login;
    t.timeout = timeout;
    return Execute(t);
}

int CKXObject::ExecuteUpload(const std::string &url, const FormParams &fields, const std::string &filePath,
                             const Json::Value *login, const TimeoutSetting &timeout)
{
    Transfer t;
    t.kind = Kind::Upload;
    t.url = url;
    t.fields = &fields;
    t.filePath = &filePath;
    t.login = login;
    t.timeout = timeout;
    return Execute(t);
}

int CKXObject::Execute(const Transfer &transfer)
{
    const CallScope scope(*this);
    int rc = 0;
    // The strict reading of the last successful body, shared by its record
    // and the invalid-login check.
    bool envelopeRead = false;
    bool validEnvelope = false;
    int replyCode = 0;
    for (int attempt = 0;; ++attempt) {
        RequestResult record;
        record.startTime = CurrentTimeMs();
        const int64_t started = MonotonicMs();
        rc = TransferOnce(transfer);
        record.duration = MonotonicMs() - started;
        envelopeRead = false;
        IKXHttpCallback *callback = m_callback;
        if (transfer.kind != Kind::Upload && callback) {
            record.url = transfer.url;
            record.host = m_apiBaseUrl;
            record.userId = loginUserId(transfer.login);
            if (rc == 0) {
                record.httpCode = 200;
                validEnvelope = ParseResponse(m_responseBody, replyCode, nullptr, nullptr);
                envelopeRead = true;
                record.serverCode = validEnvelope ? replyCode : -5001;
            } else if (isLibcurlCode(rc)) {
                record.libCode = rc;
            } else {
                record.httpCode = rc;
            }
            callback->onRequestResult(std::move(record)); // the record ends with this attempt
        }
        // A freed object starts no further attempt.
        if (rc == 0 || attempt >= transfer.timeout.retry || m_quit)
            break;
    }
    CheckInvalidLogin(rc, envelopeRead, validEnvelope, replyCode);
    return rc;
}

void CKXObject::CheckInvalidLogin(int result, bool envelopeRead, bool validEnvelope, int replyCode)
{
    IKXHttpCallback *callback = m_callback;
    if (result != 0 || !callback)
        return;
    if (!envelopeRead)
        validEnvelope = ParseResponse(m_responseBody, replyCode, nullptr, nullptr);
    if (!validEnvelope || replyCode != kInvalidLoginCode)
        return;
    std::string message;
    if (ParseResponse(m_responseBody, replyCode, &message, nullptr))
        callback->onNotify(message);
}

int CKXObject::TransferOnce(const Transfer &transfer)
{
    m_responseBody.clear();
    // Every attempt starts from a handle with all options at their defaults,
    // as a new one. The object keeps one handle and resets it rather than
    // making a new one each time: a new handle sets up its own wake-up socket
    // pair and signal handling for every transfer, which costs more than a
    // small request on loopback.
    if (!m_easy) {
        m_easy = curl_easy_init();
        if (!m_easy)
            return CURLE_FAILED_INIT;
    } else {
        curl_easy_reset(m_easy);
    }
    CURL *h = m_easy;
    TransferResources res;
    BodySink sink { &m_responseBody, &m_quit };
    // The login cookie goes only to the host of the operation's URL.
    RedirectGuard redirects(transfer.url, transfer.login != nullptr);

    // The share handle stays attached through a reset.
    curl_easy_setopt(h, CURLOPT_SHARE, m_share);
    ApplySharedOptions(h, transfer.url, m_userAgent, redirects);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(transfer.timeout.connectTimeout));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(transfer.timeout.totalTimeout));
    // FreeObject from another thread ends a transfer that is still waiting
    // for its answer, not only one that receives data.
    ApplyQuitWatch(h, &m_quit);

    switch (transfer.kind) {
    case Kind::Get:
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        break;
    case Kind::PostJson:
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(transfer.body->size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, transfer.body->c_str());
        break;
    case Kind::PostForm:
        res.mime = curl_mime_init(h);
        addTextParts(res.mime, *transfer.fields);
        curl_easy_setopt(h, CURLOPT_MIMEPOST, res.mime);
        break;
    case Kind::Upload: {
        res.mime = curl_mime_init(h);
        // libcurl names the file part after the file and picks its type.
        curl_mimepart *file = curl_mime_addpart(res.mime);
        curl_mime_name(file, "file");
        curl_mime_filedata(file, transfer.filePath->c_str());
        addTextParts(res.mime, *transfer.fields);
        curl_easy_setopt(h, CURLOPT_MIMEPOST, res.mime);
        break;
    }
    }

    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToBodySink);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    // Drops a pinned address of the API host that an earlier transfer may
    // have left in the shared DNS cache.
    makeLists();
    curl_easy_setopt(h, CURLOPT_RESOLVE, m_resolveList);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip,deflate");
    curl_slist *headers = transfer.kind == Kind::PostJson ? m_jsonHeaderList : m_headerList;
    if (headers)
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    if (transfer.login)
        SetLoginCookie(h, *transfer.login);

    const int rc = PerformRequest(h);
    return TransferResult(h, static_cast<CURLcode>(rc), redirects, false);
}

void CKXObject::makeLists()
{
    // The texts do not change after construction, so the lists are made once
    // rather than for every attempt; libcurl reads them while the handle
    // holds them and they live until the handle is cleaned up.
    if (m_listsMade)
        return;
    m_listsMade = true;
    m_resolveList = curl_slist_append(nullptr, ("-" + m_apiHost + ":443").c_str());
    if (!m_deviceInfo.empty()) {
        const std::string device = "X-DEVICE-INFO:" + m_deviceInfo;
        m_headerList = curl_slist_append(nullptr, device.c_str());
        m_jsonHeaderList = curl_slist_append(nullptr, device.c_str());
    }
    m_jsonHeaderList = curl_slist_append(m_jsonHeaderList, "Content-Type: application/json");
}

int CKXObject::PerformRequest(CURL *handle)
{
    log("[KXSDK] start  request");
    const int rc = curl_easy_perform(handle);
    if (m_callback) {
        // The reply may hold sign-in and classroom tokens: they are masked.
        // The line FormatString("...curlCode: %d, response:\n%s") would give,
        // put together without a printf pass over the whole reply: the reply
        // ends at its first NUL byte and the line at FormatString's limit.
        const std::string masked = MaskSecrets(m_responseBody);
        std::string line = "[KXSDK] finish request, curlCode: ";
        line += std::to_string(rc);
        line += ", response:\n";
        line.append(masked.c_str());
        if (line.size() > kFormatStringLimit)
            line.resize(kFormatStringLimit);
        log(line);
    }
    return rc;
}

// ---- Operation frame -------------------------------------------------------------

int CKXObject::RunOperation(const Transfer &base, const std::string *loginInfo, const ModuleEntry &entry,
                            std::string *result, int failureText)
{
    const CallScope scope(*this);
    Json::Value login;
    if (loginInfo) {
        const int rc = CheckLoginInfo(*loginInfo, login);
        if (rc != 0)
            return rc;
    }
    Transfer t = base;
    t.url = m_apiBaseUrl + base.url;
    t.login = loginInfo ? &login : nullptr;
    t.timeout = GetModuleTimeout(entry);
    const int rc = Execute(t);
    if (rc != 0)
        return rc;
    const int code = result ? ParseReplyResult(m_responseBody, *result, m_message)
                            : ParseReplyCode(m_responseBody, m_message);
    StoreReplyMessage(code, failureText);
    return code;
}

int CKXObject::RequestGet(const std::string &pathAndQuery, const std::string *loginInfo,
                          const ModuleEntry &entry, std::string *result, int failureText)
{
    Transfer t;
    t.kind = Kind::Get;
    t.url = pathAndQuery;
    return RunOperation(t, loginInfo, entry, result, failureText);
}

int CKXObject::RequestPostForm(const std::string &pathAndQuery, const FormParams &fields,
                               const std::string *loginInfo, const ModuleEntry &entry, std::string *result,
                               int failureText)
{
    Transfer t;
    t.kind = Kind::PostForm;
    t.url = pathAndQuery;
    t.fields = &fields;
    return RunOperation(t, loginInfo, entry, result, failureText);
}

int CKXObject::RequestPostJson(const std::string &pathAndQuery, const std::string &body,
                               const std::string *loginInfo, const ModuleEntry &entry, std::string *result,
                               int failureText)
{
    Transfer t;
    t.kind = Kind::PostJson;
    t.url = pathAndQuery;
    t.body = &body;
    return RunOperation(t, loginInfo, entry, result, failureText);
}

int CKXObject::RequestUpload(const std::string &pathAndQuery, const FormParams &fields,
                             const std::string &filePath, const std::string *loginInfo,
                             const ModuleEntry &entry, std::string *result, int failureText)
{
    Transfer t;
    t.kind = Kind::Upload;
    t.url = pathAndQuery;
    t.fields = &fields;
    t.filePath = &filePath;
    return RunOperation(t, loginInfo, entry, result, failureText);
}

} // namespace kxHttp
