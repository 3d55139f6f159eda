#pragma once

#include "KXHttpTypes.h"

#include <atomic>
#include <string>

namespace kxHttp {

class IKXHttpCallback;

// The download context of one request object: created with the object, owned
// by it. Its flags are written by other threads (CancelDownload, FreeObject)
// while a download runs on the object's thread, hence atomics.
class HttpDownloader
{
public:
    HttpDownloader(UserType role, const std::string &userAgent, const std::string &deviceInfo);

    UserType role() const { return m_role; }
    const std::string &userAgent() const { return m_userAgent; }
    const std::string &deviceInfo() const { return m_deviceInfo; }
    const std::string &dnsServers() const { return m_dnsServers; }

    void setCallback(IKXHttpCallback *callback) { m_callback = callback; }
    IKXHttpCallback *callback() const { return m_callback; }

    void cancel() { m_cancel = true; }
    void clearCancel() { m_cancel = false; }
    bool isCancelled() const { return m_cancel; }

    void quit() { m_quit = true; }
    bool isQuitting() const { return m_quit; }

    void setLowSpeed(int limitBytesPerSecond, int timeSeconds)
    {
        m_lowSpeedLimit = limitBytesPerSecond;
        m_lowSpeedTime = timeSeconds;
    }
    int lowSpeedLimit() const { return m_lowSpeedLimit; }
    int lowSpeedTime() const { return m_lowSpeedTime; }

private:
    UserType m_role;
    std::string m_userAgent;
    std::string m_deviceInfo;
    std::string m_dnsServers; // stays empty: downloads use the system resolver
    std::atomic<bool> m_cancel { false };
    std::atomic<bool> m_quit { false };
    int m_lowSpeedTime = 0;
    int m_lowSpeedLimit = 0;
    std::atomic<IKXHttpCallback *> m_callback { nullptr };
};

} // namespace kxHttp
