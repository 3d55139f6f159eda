// The three exported entry points and the library's load and unload.
#include "kxHttps.h"

#include "CKXInterfaceManager.h"
#include "CKXObject.h"

#include <curl/curl.h>

namespace {
// Load and unload of the shared library. Debian's OpenSSL 3 does its own
// thread locking, so no lock table is set up for it.
__attribute__((constructor)) void kxHttpsLoad()
{
    curl_global_init(CURL_GLOBAL_ALL);
}

__attribute__((destructor)) void kxHttpsUnload()
{
    curl_global_cleanup();
}
} // namespace

namespace kxHttp {

int InitInterface(const std::string &userAgent, const std::string &deviceInfo,
                  const std::string &resolveIpConfig, UserType role, std::string &hostData,
                  IKXHttpCallback *callback)
{
    return CKXInterfaceManager::instance().Init(userAgent, deviceInfo, resolveIpConfig, role, hostData,
                                                callback);
}

IKXHttpInterface *CreateObject()
{
    return new CKXObject();
}

void FreeObject(IKXHttpInterface *object)
{
    if (!object)
        return;
    auto *impl = static_cast<CKXObject *>(object);
    impl->Release();
    delete impl;
}

} // namespace kxHttp
