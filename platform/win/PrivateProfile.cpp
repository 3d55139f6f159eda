/*
 * Looks up single values in an INI file for the text, integer and existence calls. All three go
 * through lookup, which opens and scans the file afresh each time and stops at the first match, so
 * edits to the file show at the next call and nothing is cached.
 */
#include "PrivateProfile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>

namespace {

std::string trim(const std::string &s)
{
    size_t b = 0;
    size_t e = s.size();
    // The cast is needed because isspace is undefined for negative char values, which UTF-8 bytes
    // can be.
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

bool equalNoCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Writes value only on a match; false covers an unreadable file as well as a missing section or
// key.
bool lookup(const std::string &section, const std::string &key, const std::string &path, std::string &value)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    bool inSection = false;
    bool first = true;
    while (std::getline(in, line)) {
        if (first) {
            first = false;
            // A UTF-8 byte order mark would otherwise stick to the first line and hide a section
            // header there.
            if (line.compare(0, 3, "\xEF\xBB\xBF") == 0)
                line.erase(0, 3);
        }
        const std::string t = trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        if (t[0] == '[') {
            const size_t close = t.find(']');
            // A header without "]" ends the current section and opens none. A section that appears
            // twice is searched in both places.
            inSection = close != std::string::npos && equalNoCase(trim(t.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection)
            continue;
        // Only the first "=" splits the line, so "a=b=c" gives key "a" and value "b=c".
        const size_t eq = t.find('=');
        if (eq == std::string::npos || !equalNoCase(trim(t.substr(0, eq)), key))
            continue;
        std::string v = trim(t.substr(eq + 1));
        // Quotes come off after trimming, so blanks inside them survive. The length test keeps a
        // lone quote from counting as both ends.
        if (v.size() >= 2
            && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
            v = v.substr(1, v.size() - 2);
        value = v;
        return true;
    }
    return false;
}

} // namespace

namespace winapi {

std::string GetPrivateProfileString(const std::string &section, const std::string &key,
                                    const std::string &defaultValue, const std::string &path,
                                    size_t maxLength)
{
    std::string value;
    if (!lookup(section, key, path, value))
        value = defaultValue;
    // The limit applies to the default text too.
    if (maxLength && value.size() > maxLength)
        value.resize(maxLength);
    return value;
}

int GetPrivateProfileInt(const std::string &section, const std::string &key, int defaultValue,
                         const std::string &path)
{
    std::string value;
    if (!lookup(section, key, path, value))
        return defaultValue;
    errno = 0;
    char *end = nullptr;
    const long long n = std::strtoll(value.c_str(), &end, 10);
    // A key that is present but has no leading digits gives 0, not the default.
    if (end == value.c_str())
        return 0;
    // strtoll stops at the long long limits, so even longer numbers end up clamped here.
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

bool HasPrivateProfileKey(const std::string &section, const std::string &key, const std::string &path)
{
    std::string value;
    return lookup(section, key, path, value);
}

} // namespace winapi
