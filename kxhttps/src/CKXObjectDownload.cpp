// The file download of the request object: the work is the download
// context's (HttpDownloader); CancelDownload sits with the other context calls.
#include "CKXObject.h"

#include <climits>

namespace kxHttp {

namespace {
constexpr int kNoDownloadContext = 94;

// The limit in whole bytes per second, fraction dropped; values an int cannot
// hold (and NaN) are brought into its range first.
int wholeBytesPerSecond(double limit)
{
    if (!(limit > 0))
        return 0;
    if (limit >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(limit);
}
} // namespace

int CKXObject::Download(const std::string &url, const std::wstring &folder, const std::wstring &fileName,
                        const std::string &resumeKey, double lowSpeedLimit, int lowSpeedTime)
{
    const CallScope scope(*this);
    if (!m_downloader)
        return kNoDownloadContext;
    m_downloader->setLowSpeed(wholeBytesPerSecond(lowSpeedLimit), lowSpeedTime);
    return m_downloader->Download(url, folder, fileName, resumeKey);
}

} // namespace kxHttp
