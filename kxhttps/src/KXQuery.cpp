/*
 * Builds a URL query by appending to one string. Each public add method turns its value into text
 * and passes it, directly or through another add method, to addRaw, which returns the object so
 * that calls chain. A name added twice appears twice.
 */
#include "KXQuery.h"

namespace kxHttp {

std::string PercentEncode(const std::string &text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned, so that bytes from 0x80 up give an index of 0 to 15 into hex: 0xE9 becomes %E9.
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}

UrlQuery &UrlQuery::addRaw(const char *name, const std::string &encoded)
{
    // Only the first parameter gets "?". The name and value go in as they are, so the value must
    // already be encoded.
    m_query.push_back(m_query.empty() ? '?' : '&');
    m_query.append(name);
    m_query.push_back('=');
    m_query.append(encoded);
    return *this;
}

UrlQuery &UrlQuery::addText(const char *name, const std::string &value)
{
    return addRaw(name, PercentEncode(value));
}

UrlQuery &UrlQuery::addInt(const char *name, long long value)
{
    return addRaw(name, std::to_string(value));
}

UrlQuery &UrlQuery::addUInt(const char *name, unsigned long long value)
{
    return addRaw(name, std::to_string(value));
}

UrlQuery &UrlQuery::addBool(const char *name, bool value)
{
    return addRaw(name, value ? "1" : "0");
}

UrlQuery &UrlQuery::addDevice()
{
    return addRaw("device", "windows");
}

UrlQuery &UrlQuery::addLessonPlace(int level, int unit, int lesson, unsigned int courseType)
{
    // On an empty query, (1, 2, 3, 4) gives "?level=1&unit=2&lesson=3&courseType=4".
    return addInt("level", level)
        .addInt("unit", unit)
        .addInt("lesson", lesson)
        .addUInt("courseType", courseType);
}

} // namespace kxHttp
