#include "KXCurlSetup.h"

#include "IKXHttpCallback.h"

#include <cstdlib>

namespace kxHttp {

void ApplyTlsVerification(CURL *handle)
{
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    const char *bundle = std::getenv("CURL_CA_BUNDLE");
    if (bundle && *bundle)
        curl_easy_setopt(handle, CURLOPT_CAINFO, bundle);
}

void ApplyDnsServers(CURL *handle, const std::string &servers, IKXHttpCallback *callback)
{
    if (servers.empty())
        return;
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
    if (s->quit && s->quit->load())
        return 0;
    s->body->append(data, size * count);
    return size * count;
}

} // namespace kxHttp
