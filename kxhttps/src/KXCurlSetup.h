#pragma once

#include <curl/curl.h>

#include <atomic>
#include <string>

namespace kxHttp {

class IKXHttpCallback;

// Peer and host verification, always on. An extra authority bundle comes only
// from the environment variable CURL_CA_BUNDLE, as with the curl tool.
void ApplyTlsVerification(CURL *handle);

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
