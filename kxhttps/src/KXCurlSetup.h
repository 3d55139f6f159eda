#pragma once

#include <curl/curl.h>

#include <atomic>
#include <string>

namespace kxHttp {

class IKXHttpCallback;

// The redirect rules of one transfer, checked on the head of every answer
// before libcurl follows its Location: the target is http or https, never
// http after https, and, when the transfer carries the login cookie, on the
// host the cookie was set for. A refused redirect ends the transfer at once
// (nothing is sent to the target) and TransferResult gives
// CURLE_UNSUPPORTED_PROTOCOL, the code libcurl itself gives a redirect its
// protocol list refuses. Lives on the transfer's stack for its whole perform.
class RedirectGuard
{
public:
    RedirectGuard(const std::string &url, bool carriesLogin);

    bool refused() const { return m_refused; }

    // The header function (CURLOPT_HEADERFUNCTION) with the guard as its data.
    static size_t onHeader(char *data, size_t size, size_t count, void *guard);

private:
    bool allows(const std::string &location);

    std::string m_current; // the URL whose answer is being read
    std::string m_loginHost; // the cookie's host, lower case; empty without one
    bool m_carriesLogin = false;
    long m_status = 0; // of the answer being read
    bool m_locationSeen = false;
    bool m_refused = false;
};

// The options every transfer handle of the library shares (discovery,
// requests, downloads): DNS cache time-out 300 s, IPv4 only, the URL, TLS
// verification, no signals, only http and https (also for redirects),
// redirects followed under `guard`, the referer and the user agent when not
// empty. Each caller adds its own: time-outs or low-speed limits, the body,
// header lines, the resolve list, the write and progress functions.
void ApplySharedOptions(CURL *handle, const std::string &url, const std::string &userAgent,
                        RedirectGuard &guard);

// False when the URL names a scheme other than http and https, so a caller
// can refuse it before it touches any file. A URL that libcurl cannot parse
// counts as allowed: the transfer then fails on it.
bool HasAllowedScheme(const std::string &url);

// Peer and host verification, always on. An extra authority bundle comes only
// from the environment variable CURL_CA_BUNDLE, as with the curl tool.
void ApplyTlsVerification(CURL *handle);

// Ends the transfer with CURLE_ABORTED_BY_CALLBACK (42) once `quit` is raised:
// libcurl calls the transfer-info function at least once a second, also while
// it waits for a connection or an answer.
void ApplyQuitWatch(CURL *handle, const std::atomic<bool> *quit);

// The result of a performed transfer: CURLE_UNSUPPORTED_PROTOCOL for a
// refused redirect; else the libcurl code when not 0; else 0 for HTTP status
// 200 (and 206 when `partialIsSuccess`, for downloads); else the status, with
// CURLE_WEIRD_SERVER_REPLY when there was none (0 is never success).
int TransferResult(CURL *handle, CURLcode rc, const RedirectGuard &guard, bool partialIsSuccess);

// Hands the comma-joined DNS servers to the transfer when there are some.
// Debian's libcurl is built without that option: its "not built in" answer is
// ignored (the system resolver is used) and logged once per process through
// the callback, when one is given.
void ApplyDnsServers(CURL *handle, const std::string &servers, IKXHttpCallback *callback);

// Write target of a transfer: appends to `body` and refuses the data, which
// ends the transfer with libcurl's write error, once `quit` is raised.
struct BodySink
{
    std::string *body = nullptr;
    const std::atomic<bool> *quit = nullptr;
};
size_t WriteToBodySink(char *data, size_t size, size_t count, void *sink);

} // namespace kxHttp
