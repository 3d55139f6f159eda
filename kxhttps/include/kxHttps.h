#pragma once

// The three entry points of libkxHttps.so.

#include "IKXHttpCallback.h"
#include "IKXHttpInterface.h"
#include "KXHttpTypes.h"

#include <string>

#define KXHTTPS_EXPORT __attribute__((visibility("default")))

namespace kxHttp {

// Server discovery for the role; writes the raw discovery reply into hostData
// whatever the result. Call once per process before the first CreateObject;
// a later call runs a new discovery. The callback (may be null) receives the
// discovery log lines. Returns 0, a libcurl code, an HTTP status, the reply's
// non-zero `code`, -5001 or -5003.
KXHTTPS_EXPORT int InitInterface(const std::string &userAgent, const std::string &deviceInfo,
                                 const std::string &resolveIpConfig, UserType role, std::string &hostData,
                                 IKXHttpCallback *callback);

// A new request object, never null. It copies the API base URL, user agent,
// device information and role from the last discovery.
KXHTTPS_EXPORT IKXHttpInterface *CreateObject();

// Releases an object made by CreateObject (null does nothing). When another
// thread is still inside a call of the object, the running transfer is told to
// stop and this waits for that call to return before freeing.
KXHTTPS_EXPORT void FreeObject(IKXHttpInterface *object);

} // namespace kxHttp
