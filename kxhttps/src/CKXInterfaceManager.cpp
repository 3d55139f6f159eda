/*
 * Finds the API host for the process and keeps what that host's reply says. Init selects the
 * built-in hosts for the role, asks them over HTTP, and ParseHostData spreads the JSON reply over
 * the members that the getters return. Shared values are touched under m_mutex in short blocks and
 * copied out before a transfer or a callback, so readers do not wait for the network. Errors
 * travel up as a non-zero int: a transfer result, the reply's own code, or one of the negative
 * constants.
 */
#include "CKXInterfaceManager.h"

#include "IKXHttpCallback.h"
#include "KXBuildSettings.h"
#include "KXConstants.h"
#include "KXCurlSetup.h"
#include "KXHelpers.h"
#include "KXJson.h"
#include "PrivateProfile.h"

#include <curl/curl.h>

#include <sys/stat.h>

namespace kxHttp {

namespace {
// Also returned for valid JSON that is not an object, and for a `code` that does not read as an
// integer.
constexpr int kNotJson = -5001;
constexpr int kMissingKey = -5003;

// Texts the discovery request is made with, taken under the lock once.
struct RequestTexts
{
    std::string userAgent;
    std::string deviceInfo;
    std::string dnsServers;
    // Only the pointer is copied, so the callback object must stay alive while the request runs.
    IKXHttpCallback *callback = nullptr;
};

// stat follows symbolic links, so a link to a regular file counts; a directory or a failed stat
// gives false.
bool fileExists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The `setting` and `retry` of one action in a parsed time-out table; the
// values keep their defaults where the table has none usable.
void readTimeoutValues(const Json::Value &root, const char *module, const char *action, int &seconds,
                       int &retry)
{
    const Json::Value *m = Member(root, module);
    if (!m || !m->isObject())
        return;
    const Json::Value *a = Member(*m, action);
    if (!a || !a->isObject())
        return;
    // `value` serves both reads, but it is tested only after ToInt has succeeded, so a setting of
    // 30 cannot leak into a retry that fails to convert.
    int value = 0;
    if (const Json::Value *s = Member(*a, KXConstants::kTimeoutSetting); s && ToInt(*s, value) && value > 0)
        seconds = value;
    if (const Json::Value *r = Member(*a, KXConstants::kTimeoutRetry); r && ToInt(*r, value) && value > 0)
        retry = value;
}

// Appends to `out` and stops at the first item that is not text, leaving the earlier items there.
// Callers pass a fresh vector and drop it on false; an empty array succeeds.
bool readTextArray(const Json::Value &value, std::vector<std::string> &out)
{
    if (!value.isArray())
        return false;
    for (const auto &item : value) {
        if (!item.isString())
            return false;
        out.push_back(item.asString());
    }
    return true;
}
} // namespace

CKXInterfaceManager &CKXInterfaceManager::instance()
{
    // A function-local static is constructed once, even when several threads make the first call
    // together.
    static CKXInterfaceManager manager;
    return manager;
}

CKXInterfaceManager::~CKXInterfaceManager()
{
    m_quit = true;
}

int CKXInterfaceManager::Init(const std::string &userAgent, const std::string &deviceInfo,
                              const std::string &resolveIpConfig, UserType role, std::string &hostData,
                              IKXHttpCallback *callback)
{
    // Held for the whole discovery, transfers included, and taken before m_mutex. onHttpLog runs
    // with it held, so a callback must not start another discovery from there.
    const std::lock_guard<std::mutex> initLock(m_initMutex);
    std::string builtinApi;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_callback = callback;
        m_role = role;
    }
    // SelectHostSet takes m_mutex itself and std::mutex is not recursive, so the block above has
    // to release it first.
    SelectHostSet(role);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_userAgent = userAgent;
        m_deviceInfo = deviceInfo;
        builtinApi = m_builtinApiBaseUrl;
    }

    const std::string iniPath = InterfaceIniPath();
    // Without the file the domain is empty and the built-in lists are tried. With the file, the
    // built-in base URL is the default for a missing key, which leads to the single-host request
    // instead.
    const std::string domain = fileExists(iniPath) ? ReadRegionDomain(iniPath) : std::string();

    const int result = getDomainFromServer(domain);

    const std::lock_guard<std::mutex> lock(m_mutex);
    // Copied out on failure too: the caller then gets whatever body the last attempt left.
    hostData = m_hostData;
    // After a failure the caller's table may still supply an address, looked up by the exact text
    // of m_apiBaseUrl. That may already be the reply's host if parsing stopped at a later key. The
    // result stays non-zero either way.
    if (result != 0 && !resolveIpConfig.empty()) {
        Json::Value config;
        if (ParseJson(resolveIpConfig, config)) {
            const Json::Value *ip = Member(config, m_apiBaseUrl.c_str());
            if (ip && ip->isString())
                m_serverIp = ip->asString();
        }
    }
    return result;
}

void CKXInterfaceManager::SelectHostSet(UserType role)
{
    BuiltinHostSet set;
    const bool known = BuiltinHosts(role, set);
    const std::lock_guard<std::mutex> lock(m_mutex);
    // For a role without a built-in set, the hosts and key names of the previous selection stay in
    // place.
    if (known) {
        using namespace KXConstants;
        m_builtinApiBaseUrl = set.apiBaseUrl;
        for (int i = 0; i < 3; ++i)
            m_hostLists[i] = set.hostLists[i];
        m_fallbackIp = set.fallbackIp;
        // The names chosen here decide which members of the reply ParseHostData reads, so they
        // must be set before any request is parsed.
        switch (role) {
        case UserType_Student:
            m_hostKey = kStudentHost;
            m_ipListKey = kStudentIpList;
            m_autoLoginKey = kStudentAutoLogin;
            m_staticHostKey = kStudentStaticHost;
            break;
        case UserType_Teacher:
            m_hostKey = kTeacherHost;
            m_ipListKey = kTeacherIpList;
            m_autoLoginKey = kTeacherAutoLogin;
            m_staticHostKey = kTeacherStaticHost;
            break;
        default:
            m_hostKey = kSupportHost;
            m_ipListKey = kSupportIpList;
            m_autoLoginKey = kSupportAutoLogin;
            m_staticHostKey = kSupportStaticHost;
            break;
        }
    }
    // Each start of a discovery begins from the built-in host and address.
    m_apiBaseUrl = m_builtinApiBaseUrl;
    // Only the host and the address are reset. Device configuration, static host, DNS servers and
    // time-outs keep the previous discovery's values until a new reply replaces them.
    m_serverIp = m_fallbackIp;
}

std::string CKXInterfaceManager::ReadRegionDomain(const std::string &iniPath) const
{
    std::string builtinApi;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        builtinApi = m_builtinApiBaseUrl;
    }
    // The default was copied out above, so the file is read with m_mutex free.
    return winapi::GetPrivateProfileString(KXConstants::kRegionSection, KXConstants::kDomainKey, builtinApi,
                                           iniPath, 259);
}

// A given domain is asked once, with no fall back to the lists. Otherwise the lists are tried in
// order until one transfer succeeds, and if none does the last transfer's result is returned.
int CKXInterfaceManager::getDomainFromServer(const std::string &domain)
{
    std::string lists[3];
    std::string word;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (int i = 0; i < 3; ++i)
            lists[i] = m_hostLists[i];
        // Every role other than teacher, support included, asks as "student".
        word = m_role == UserType_Teacher ? "teacher" : "student";
    }
    if (!domain.empty()) {
        const int rc = TryHost(domain + KXConstants::kDomainHostsPath + "?role=" + word);
        return rc == 0 ? ParseHostData() : rc;
    }
    int rc = 0;
    for (const auto &list : lists) {
        rc = TryHost(list + "?role=" + word);
        // A successful transfer ends the search even if its body cannot be parsed. If list 0 fails
        // and list 1 answers, list 2 is never asked and ParseHostData's result is final.
        if (rc == 0)
            return ParseHostData();
    }
    return rc;
}

int CKXInterfaceManager::TryHost(const std::string &url)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared before the request, so hostData() gives no older reply while this one is under
        // way.
        m_hostData.clear();
    }
    std::string body;
    const int rc = RequestHostData(url, body);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Stored whatever the result, because ParseHostData takes its input from this member and
        // Init hands it to the caller.
        m_hostData = body;
    }
    log(FormatString("[KXIM] getDomainFromServer, try host:%s; ret_code:%d", url.c_str(), rc));
    return rc;
}

int CKXInterfaceManager::RequestHostData(const std::string &url, std::string &body)
{
    RequestTexts texts;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        texts.userAgent = m_userAgent;
        texts.deviceInfo = m_deviceInfo;
        texts.dnsServers = m_dnsServers;
        texts.callback = m_callback;
    }
    CURL *handle = curl_easy_init();
    if (!handle)
        return CURLE_FAILED_INIT;
    // The sink keeps the addresses of `body` and m_quit, so both must outlive curl_easy_perform.
    BodySink sink { &body, &m_quit };
    RedirectGuard redirects(url, false);
    curl_slist *headers = nullptr;
    if (!texts.deviceInfo.empty())
        headers = curl_slist_append(headers, ("X-DEVICE-INFO:" + texts.deviceInfo).c_str());

    ApplySharedOptions(handle, url, texts.userAgent, redirects);
    ApplyDnsServers(handle, texts.dnsServers, texts.callback);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 10L);
    // This limit covers the whole transfer, connecting included, so three lists that all time out
    // can hold Init for about 3 x 20 = 60 s.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteToBodySink);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    if (headers)
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);

    const CURLcode performed = curl_easy_perform(handle);
    // Needs the live handle, so it comes before the cleanup.
    const int rc = TransferResult(handle, performed, redirects, false);
    curl_easy_cleanup(handle);
    // libcurl does not copy a header list, so it is freed only after the handle that refers to it.
    // A null list is accepted.
    curl_slist_free_all(headers);
    return rc;
}

int CKXInterfaceManager::ParseHostData()
{
    std::string body;
    std::string hostKey, ipListKey, autoLoginKey, staticHostKey;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        body = m_hostData;
        hostKey = m_hostKey;
        ipListKey = m_ipListKey;
        autoLoginKey = m_autoLoginKey;
        staticHostKey = m_staticHostKey;
    }
    Json::Value root;
    if (!ParseJson(body, root) || !root.isObject())
        return kNotJson;
    // A reply without `code` counts as 0, a success.
    int code = 0;
    if (const Json::Value *c = Member(root, "code")) {
        if (!ToInt(*c, code))
            return kNotJson;
    }
    // Nothing has been stored yet, so a refused request leaves the host at its built-in value.
    if (code != 0)
        return code;

    const Json::Value *result = Member(root, "result");
    const Json::Value empty;
    const Json::Value &r = result ? *result : empty;

    // Each key is stored as soon as it is read; the first missing one (or one
    // of another type than the table's) ends the reading with what came before
    // kept.
    const Json::Value *v = Member(r, hostKey.c_str());
    if (!v || !v->isString())
        return kMissingKey;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_apiBaseUrl = v->asString();
    }
    v = Member(r, KXConstants::kDeviceConfig);
    if (!v)
        return kMissingKey;
    {
        const std::string text = CompactJsonLine(*v);
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_deviceConfig = text;
    }
    v = Member(r, autoLoginKey.c_str());
    if (!v || !v->isBool())
        return kMissingKey;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_autoLogin = v->asBool();
    }
    v = Member(r, staticHostKey.c_str());
    if (!v || !v->isString())
        return kMissingKey;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_staticHost = v->asString();
    }
    v = Member(r, ipListKey.c_str());
    std::vector<std::string> ips;
    if (!v || !readTextArray(*v, ips))
        return kMissingKey;
    // An empty list is valid and keeps the built-in address; otherwise only the first entry is
    // used.
    if (!ips.empty()) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_serverIp = ips.front();
    }
    v = Member(r, KXConstants::kDnsServers);
    std::vector<std::string> dns;
    if (!v || !readTextArray(*v, dns))
        return kMissingKey;
    {
        // ["a","b"] becomes "a,b". RequestHostData has already taken its copy, so the new servers
        // first apply to the next discovery.
        std::string joined;
        for (const auto &s : dns) {
            if (!joined.empty())
                joined += ",";
            joined += s;
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_dnsServers = joined;
    }
    v = Member(r, KXConstants::kTimeoutConfig);
    if (!v || !v->isObject())
        return kMissingKey;
    {
        const std::string text = CompactJson(*v);
        // Parsed from the stored text itself, so every reading gives what
        // parsing the text at each request gave.
        Json::Value table;
        const bool read = !text.empty() && ParseJson(text, table);
        // Text, table and flag change under one lock, so a reader cannot pair the new text with
        // the old table. The parsing is done before the lock is taken.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_timeoutConfig = text;
        m_timeoutTable = std::move(table);
        m_timeoutTableRead = read;
    }
    return 0;
}

void CKXInterfaceManager::log(const std::string &line) const
{
    IKXHttpCallback *callback = nullptr;
    {
        // The lock is released before the call, so the callback may use the getters without
        // blocking on m_mutex.
        const std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_callback;
    }
    if (callback)
        callback->onHttpLog(line);
}

void CKXInterfaceManager::ReadTimeoutEntry(const std::string &config, const char *module, const char *action,
                                           int &seconds, int &retry)
{
    // Defaults come first, so each early return leaves 10 and 0. A setting of 0 with a retry of 2
    // gives 10 and 2.
    seconds = 10;
    retry = 0;
    if (config.empty() || !module || !action)
        return;
    Json::Value root;
    if (!ParseJson(config, root))
        return;
    readTimeoutValues(root, module, action, seconds, retry);
}

void CKXInterfaceManager::ReadTimeoutEntry(const char *module, const char *action, int &seconds,
                                           int &retry) const
{
    seconds = 10;
    retry = 0;
    if (!module || !action)
        return;
    // Held until the values are read, because the lookup follows pointers into m_timeoutTable,
    // which a discovery may replace.
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_timeoutConfig.empty() || !m_timeoutTableRead)
        return;
    readTimeoutValues(m_timeoutTable, module, action, seconds, retry);
}

// The return value is copied before the guard unlocks, so a caller owns a whole value that later
// discoveries cannot change.
#define KX_GETTER(type, name, member)                                                                        \
    type CKXInterfaceManager::name() const                                                                   \
    {                                                                                                        \
        const std::lock_guard<std::mutex> lock(m_mutex);                                                     \
        return member;                                                                                       \
    }
KX_GETTER(std::string, hostData, m_hostData)
KX_GETTER(std::string, apiBaseUrl, m_apiBaseUrl)
KX_GETTER(std::string, deviceConfig, m_deviceConfig)
KX_GETTER(bool, autoLogin, m_autoLogin)
KX_GETTER(std::string, staticHost, m_staticHost)
KX_GETTER(std::string, serverIp, m_serverIp)
KX_GETTER(std::string, userAgent, m_userAgent)
KX_GETTER(std::string, deviceInfo, m_deviceInfo)
KX_GETTER(UserType, role, m_role)
KX_GETTER(std::string, timeoutConfig, m_timeoutConfig)
#undef KX_GETTER

} // namespace kxHttp
