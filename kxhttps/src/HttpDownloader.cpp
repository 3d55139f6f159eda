#include "HttpDownloader.h"

namespace kxHttp {

HttpDownloader::HttpDownloader(UserType role, const std::string &userAgent, const std::string &deviceInfo)
    : m_role(role)
    , m_userAgent(userAgent)
    , m_deviceInfo(deviceInfo)
{
}

} // namespace kxHttp
