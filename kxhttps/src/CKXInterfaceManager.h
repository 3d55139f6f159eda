#pragma once

#include "KXHttpTypes.h"

#include <json/json.h>

#include <atomic>
#include <mutex>
#include <string>

namespace kxHttp {

class IKXHttpCallback;

// Server discovery and the host data of the process: one manager per process,
// created on first use and destroyed at exit. kxHttp::InitInterface runs a
// discovery on the caller's thread; request objects copy the API base URL,
// user agent, device information and role when they are created, read the
// time-out table at every request, and the host getters read it at call time.
// The time-out table is parsed once each time its text is stored, not at
// every request.
//
// Threads: a discovery may run while other threads read the getters. Every
// value is guarded by m_mutex, so a getter returns a whole value (the last one
// stored); two discoveries run one after the other (m_initMutex). The lock is
// never held during a transfer.
class CKXInterfaceManager
{
public:
    static CKXInterfaceManager &instance();
    virtual ~CKXInterfaceManager();

    // The body of kxHttp::InitInterface.
    int Init(const std::string &userAgent, const std::string &deviceInfo, const std::string &resolveIpConfig,
             UserType role, std::string &hostData, IKXHttpCallback *callback);

    std::string hostData() const;
    std::string apiBaseUrl() const;
    std::string deviceConfig() const;
    bool autoLogin() const;
    std::string staticHost() const;
    std::string serverIp() const;
    std::string userAgent() const;
    std::string deviceInfo() const;
    UserType role() const;
    std::string timeoutConfig() const;

    // Reads one entry of a time-out configuration text: missing configuration,
    // text that is not JSON, or a module or action that is missing or not an
    // object give 10 s and no retry; `setting` missing or not above 0 gives
    // 10 s; `retry` missing or negative gives no extra attempt.
    static void ReadTimeoutEntry(const std::string &config, const char *module, const char *action,
                                 int &seconds, int &retry);
    // The same reading, of the stored time-out configuration text.
    void ReadTimeoutEntry(const char *module, const char *action, int &seconds, int &retry) const;

private:
    CKXInterfaceManager() = default;
    CKXInterfaceManager(const CKXInterfaceManager &) = delete;
    CKXInterfaceManager &operator=(const CKXInterfaceManager &) = delete;

    void SelectHostSet(UserType role);
    std::string ReadRegionDomain(const std::string &iniPath) const;
    int getDomainFromServer(const std::string &domain);
    int TryHost(const std::string &url);
    int RequestHostData(const std::string &url, std::string &body);
    int ParseHostData();
    void log(const std::string &line) const;

    std::atomic<bool> m_quit { false };
    std::mutex m_initMutex;
    mutable std::mutex m_mutex;

    // Guarded by m_mutex.
    std::string m_apiBaseUrl;
    std::string m_deviceConfig;
    bool m_autoLogin = false;
    std::string m_staticHost;
    std::string m_userAgent;
    std::string m_deviceInfo;
    std::string m_dnsServers;
    std::string m_timeoutConfig;
    Json::Value m_timeoutTable; // m_timeoutConfig parsed, when m_timeoutTableRead
    bool m_timeoutTableRead = false;
    std::string m_hostData;
    UserType m_role = UserType_Student;
    std::string m_builtinApiBaseUrl;
    std::string m_hostLists[3];
    std::string m_hostKey;
    std::string m_ipListKey;
    std::string m_autoLoginKey;
    std::string m_staticHostKey;
    std::string m_fallbackIp;
    std::string m_serverIp;
    IKXHttpCallback *m_callback = nullptr;
};

} // namespace kxHttp
