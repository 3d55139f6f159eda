#pragma once

#include <cstdint>
#include <string>

namespace kxHttp {

// Percent-encoding of a query value: unreserved characters (letters, digits,
// "-", ".", "_", "~") pass unchanged, every other byte becomes %XX.
std::string PercentEncode(const std::string &text);

// A query in the order its parameters are added: "?a=1&b=2" (empty when no
// parameter was added). Texts are percent-encoded, integers decimal, booleans
// 1 or 0.
class UrlQuery
{
public:
    UrlQuery &addText(const char *name, const std::string &value);
    UrlQuery &addInt(const char *name, long long value);
    UrlQuery &addUInt(const char *name, unsigned long long value);
    UrlQuery &addBool(const char *name, bool value);
    // The fixed pair device=windows that many operations carry.
    UrlQuery &addDevice();
    // An AI lesson's place: level, unit, lesson and courseType, in that order.
    UrlQuery &addLessonPlace(int level, int unit, int lesson, unsigned int courseType);

    const std::string &str() const { return m_query; }

private:
    UrlQuery &addRaw(const char *name, const std::string &encoded);

    std::string m_query;
};

} // namespace kxHttp
