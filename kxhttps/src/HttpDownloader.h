#pragma once

#include "KXHttpTypes.h"

#include <curl/curl.h>

#include <atomic>
#include <string>

namespace kxHttp {

class IKXHttpCallback;

// The download context of one request object: created with the object, owned
// by it. Download() runs on the object's thread and blocks it; cancel() and
// quit() come from other threads (CancelDownload, FreeObject) while a download
// runs, hence the atomic flags, which the transfer reads at every progress
// call (at least once a second) and then stops with 42.
//
// Files, all beside the target: "<name>.fd" holds the bytes received so far,
// "<name>.fd.cfg" (1047 bytes) holds the resume key at offset 23, zero-padded
// to 1024 bytes. Only a complete transfer is moved onto "<name>".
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

    // Fetches `url` into folder/fileName with resume under `resumeKey`, with
    // the low-speed limits last set. Returns 0 when the file is in place; a
    // libcurl code (42 cancelled or quitting, 28 too slow, 23 write error, also
    // for a file name that would leave the folder and for a failed final move;
    // 1 for a URL or redirect other than http or https, before any file is
    // touched for the URL); or the HTTP status when it is neither 200 nor 206.
    int Download(const std::string &url, const std::wstring &folder, const std::wstring &fileName,
                 const std::string &resumeKey);

    // The target path: the folder with "\" made "/" and trailing separators
    // removed, "/", the file name. False when the folder is empty, the name
    // is empty, ".", holds a separator, ".." or a zero character, or the path
    // passes kMaxTargetChars.
    static bool TargetPath(const std::wstring &folder, const std::wstring &fileName, std::wstring &target);

    // The texts of one progress report, from the transfer's average speed
    // (bytes per second), the bytes already on disk before this transfer and
    // the total and received bytes of this transfer.
    struct ProgressReport
    {
        std::string speed; // "%.2f %s/s" in B, KB, MB or G
        std::string remaining; // "hh:mm:ss"; empty when the speed is 0
        std::string percent; // "%d" of the whole file; empty when the speed is 0
        double total = 0; // offset + total of this transfer
        double now = 0; // offset + received of this transfer
    };
    static ProgressReport MakeReport(double speed, double offset, double transferTotal, double transferNow);

    static constexpr int kMaxTargetChars = 259;
    static constexpr size_t kMaxKeyBytes = 1023;
    static constexpr long long kKeyOffset = 23;
    static constexpr size_t kKeyField = 1024;

private:
    struct Transfer;

    int runTransfer(const std::string &url, const std::string &tempPath, bool resume, long long offset,
                    bool &restart);
    bool checkAnswer(Transfer &t);
    void log(const std::string &line) const;

    static size_t onWrite(char *data, size_t size, size_t count, void *transfer);
    static int onProgress(void *transfer, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                          curl_off_t ulNow);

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
