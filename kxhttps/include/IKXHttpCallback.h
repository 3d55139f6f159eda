#pragma once

#include "KXHttpTypes.h"

#include <string>

namespace kxHttp {

// Implemented by the user of the library. Every call arrives on the thread that
// runs the operation, nested inside it, before the operation returns; a
// callback must return promptly and must not free the object that calls it.
// The user owns the callback object and keeps it alive while any request
// object holds its pointer.
class IKXHttpCallback
{
public:
    // During a download, at most once per second.
    virtual void onProgressCallback(const std::string &speed, const std::string &remainingTime,
                                    const std::string &percent, double total, double now, double uploadTotal,
                                    double uploadNow)
    {
        (void)speed;
        (void)remainingTime;
        (void)percent;
        (void)total;
        (void)now;
        (void)uploadTotal;
        (void)uploadNow;
    }
    // One log line (at most 2048 characters; secrets already masked).
    virtual void onHttpLog(const std::string &line) { (void)line; }
    // The server reported that the login is no longer valid; the message is
    // already split by role.
    virtual void onNotify(const std::string &message) { (void)message; }
    // After every attempt of a GET, form POST or JSON POST, before the next one.
    virtual void onRequestResult(RequestResult result) { (void)result; }

protected:
    // Not deleted through this interface: the user owns the object.
    ~IKXHttpCallback() = default;
};

} // namespace kxHttp
