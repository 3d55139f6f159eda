/*
 * Gives libcurl handles their common options, checks redirects while a transfer runs and turns its
 * end into one number. A RedirectGuard is built from the request URL and installed by
 * ApplySharedOptions; its onHeader then sees the header lines and stops the transfer at a refused
 * target, before libcurl follows it. TransferResult comes after the transfer and before the handle
 * is cleaned up, and asks the guard first. libcurl holds plain addresses of the guard, the quit
 * flag and the body sink, so they must outlive the transfer.
 */
#include "KXCurlSetup.h"

#include "IKXHttpCallback.h"
#include "KXBuildSettings.h"

#include <cstdlib>
#include <memory>
#include <strings.h>

namespace kxHttp {

namespace {
constexpr const char *kAllowedProtocols = "http,https";

struct UrlDeleter
{
    void operator()(CURLU *url) const { curl_url_cleanup(url); }
};
using UrlPtr = std::unique_ptr<CURLU, UrlDeleter>;

// One part of a parsed URL, lower case (schemes and host names are compared
// without regard to case); empty when the part is missing.
std::string urlPart(CURLU *url, CURLUPart which)
{
    char *part = nullptr;
    if (curl_url_get(url, which, &part, 0) != CURLUE_OK || !part)
        return std::string();
    // Copied first, because the text belongs to libcurl's allocator and has to go back through
    // curl_free.
    std::string text(part);
    curl_free(part);
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Null when the URL cannot be parsed. Unsupported schemes are let through the parser so that the
// callers can judge the scheme themselves.
UrlPtr parseUrl(const std::string &url)
{
    UrlPtr parsed(curl_url());
    if (!parsed
        || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE)
            != CURLUE_OK)
        return nullptr;
    return parsed;
}

// "Name: value" lines of an answer head; true with the trimmed value when
// the line holds the header `name` (any case).
bool headerValue(const char *line, size_t length, const char *name, std::string &value)
{
    // The length is tested first, since libcurl's header data has no terminating zero and
    // line[nameLength] could lie beyond it.
    const size_t nameLength = std::char_traits<char>::length(name);
    if (length <= nameLength || line[nameLength] != ':' || strncasecmp(line, name, nameLength) != 0)
        return false;
    // "Location: /a\r\n" has 14 characters: `begin` moves from 9 to 10, `end` from 14 to 12, which
    // leaves "/a".
    size_t begin = nameLength + 1;
    size_t end = length;
    while (begin < end && (line[begin] == ' ' || line[begin] == '\t'))
        ++begin;
    while (end > begin && (line[end - 1] == '\r' || line[end - 1] == '\n' || line[end - 1] == ' '))
        --end;
    value.assign(line + begin, end - begin);
    return true;
}

// A nonzero return makes libcurl end the transfer with 42.
int onQuitWatch(void *quit, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool> *>(quit)->load() ? 1 : 0;
}
} // namespace

RedirectGuard::RedirectGuard(const std::string &url, bool carriesLogin)
    : m_current(url)
    , m_carriesLogin(carriesLogin)
{
    // If the URL cannot be parsed, m_loginHost stays empty and allows() then refuses each redirect
    // of a request with a login.
    if (carriesLogin) {
        if (UrlPtr parsed = parseUrl(url))
            m_loginHost = urlPart(parsed.get(), CURLUPART_HOST);
    }
}

size_t RedirectGuard::onHeader(char *data, size_t size, size_t count, void *guard)
{
    auto *self = static_cast<RedirectGuard *>(guard);
    const size_t length = size * count;
    if (length > 5 && std::char_traits<char>::compare(data, "HTTP/", 5) == 0) {
        // The status line of the next answer (after a followed redirect, or
        // after an interim 1xx answer).
        const std::string line(data, length);
        // In "HTTP/1.1 302 Found" the space is at 8, and strtol reads 302 from there. A line
        // without a space gives 0, which is not taken for a redirect.
        const size_t space = line.find(' ');
        self->m_status = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
        self->m_locationSeen = false;
        return length;
    }
    std::string location;
    // libcurl follows the first Location of a 3xx answer.
    if (self->m_status >= 300 && self->m_status < 400 && !self->m_locationSeen
        && headerValue(data, length, "Location", location)) {
        self->m_locationSeen = true;
        if (!self->allows(location)) {
            self->m_refused = true;
            // The short count makes libcurl stop with a write error; m_refused lets TransferResult
            // tell this case apart.
            return 0;
        }
    }
    return length;
}

bool RedirectGuard::allows(const std::string &location)
{
    // The target as libcurl forms it: relative to the URL being answered.
    UrlPtr target = parseUrl(m_current);
    if (!target)
        return false;
    // Must be read now, because the next call replaces the URL in `target` with the redirect's.
    const std::string fromScheme = urlPart(target.get(), CURLUPART_SCHEME);
    if (curl_url_set(target.get(), CURLUPART_URL, location.c_str(),
                     CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE)
        != CURLUE_OK)
        return false;
    const std::string scheme = urlPart(target.get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https")
        return false;
    // A redirect may go from http to https, but not back to an unencrypted connection.
    if (fromScheme == "https" && scheme == "http")
        return false;
    // Keeps the login on the host it was meant for; an unknown login host matches nothing.
    if (m_carriesLogin && (m_loginHost.empty() || urlPart(target.get(), CURLUPART_HOST) != m_loginHost))
        return false;
    char *resolved = nullptr;
    if (curl_url_get(target.get(), CURLUPART_URL, &resolved, 0) == CURLUE_OK && resolved) {
        // The next hop is resolved against this one: after a move to path "/a/b", a Location of
        // "c" means "/a/c".
        m_current = resolved;
        curl_free(resolved);
    }
    return true;
}

void ApplySharedOptions(CURL *handle, const std::string &url, const std::string &userAgent,
                        RedirectGuard &guard)
{
    curl_easy_setopt(handle, CURLOPT_DNS_CACHE_TIMEOUT, 300L);
    curl_easy_setopt(handle, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    ApplyTlsVerification(handle);
    // Keeps libcurl from using signals for timeouts, which would not be thread-safe.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &RedirectGuard::onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &guard);
    // libcurl keeps its own copies of both texts.
    curl_easy_setopt(handle, CURLOPT_REFERER, RefererDomain().c_str());
    if (!userAgent.empty())
        curl_easy_setopt(handle, CURLOPT_USERAGENT, userAgent.c_str());
}

// True also for a URL that does not parse, which is left for libcurl to report. A URL without a
// scheme gets a guessed one, mostly http, so a bare host name passes.
bool HasAllowedScheme(const std::string &url)
{
    UrlPtr parsed(curl_url());
    if (!parsed
        || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(),
                        CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE)
            != CURLUE_OK)
        return true;
    const std::string scheme = urlPart(parsed.get(), CURLUPART_SCHEME);
    return scheme == "http" || scheme == "https";
}

void ApplyTlsVerification(CURL *handle)
{
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl itself does not read this variable, its command-line tool does. An unset or empty
    // value leaves the default certificates in use.
    const char *bundle = std::getenv("CURL_CA_BUNDLE");
    if (bundle && *bundle)
        curl_easy_setopt(handle, CURLOPT_CAINFO, bundle);
}

// Takes the handle's single progress slot, so it cannot be combined with another progress
// function. The const_cast is there for libcurl's untyped pointer; onQuitWatch just reads the
// flag.
void ApplyQuitWatch(CURL *handle, const std::atomic<bool> *quit)
{
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &onQuitWatch);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool> *>(quit));
}

int TransferResult(CURL *handle, CURLcode rc, const RedirectGuard &guard, bool partialIsSuccess)
{
    // Comes first because a refused redirect shows up in `rc` as a mere write error.
    if (guard.refused())
        return CURLE_UNSUPPORTED_PROTOCOL;
    if (rc != CURLE_OK)
        return rc;
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status == 200 || (partialIsSuccess && status == 206))
        return 0;
    // Without this, a transfer that ended well but brought no status would return 0 and pass for
    // success.
    if (status == 0)
        return CURLE_WEIRD_SERVER_REPLY;
    return static_cast<int>(status);
}

void ApplyDnsServers(CURL *handle, const std::string &servers, IKXHttpCallback *callback)
{
    if (servers.empty())
        return;
    // Shared by all handles. exchange() lets one thread log the message, and it comes last in the
    // test so that a call without a callback does not use up the one message.
    static std::atomic<bool> logged { false };
    const CURLcode rc = curl_easy_setopt(handle, CURLOPT_DNS_SERVERS, servers.c_str());
    // Without c-ares libcurl answers "unknown option" (48) or "not built in" (4).
    const bool notBuiltIn = rc == CURLE_NOT_BUILT_IN || rc == CURLE_UNKNOWN_OPTION;
    if (notBuiltIn && callback && !logged.exchange(true))
        callback->onHttpLog(
            "[KXSDK] libcurl is built without the DNS-servers option; the system resolver is used");
}

size_t WriteToBodySink(char *data, size_t size, size_t count, void *sink)
{
    auto *s = static_cast<BodySink *>(sink);
    // Checked per block, so a quit also stops a body that is arriving; returning 0 for a block
    // with data ends the transfer with 23. `quit` may be null, `body` may not.
    if (s->quit && s->quit->load())
        return 0;
    s->body->append(data, size * count);
    return size * count;
}

} // namespace kxHttp
