/*
 * Converts text between UTF-8 and wide strings, formats text, creates folders and reads two
 * clocks. The functions share no state; CreateDirectories uses WideToUtf8 because the system calls
 * take byte paths.
 */
#include "KXHelpers.h"
#include "KXUtf8.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <sys/stat.h>

namespace kxHttp {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

} // namespace

std::wstring Utf8ToWide(const std::string &text)
{
    std::wstring out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t len = 0;
        char32_t cp = 0;
        // Smallest code point that needs a sequence of this length; a lower result is an overlong
        // form.
        char32_t min = 0;
        if (c < 0x80) {
            len = 1;
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
            min = 0x10000;
        } else {
            // A stray continuation byte or a byte from 0xF8 up cannot start a sequence, so it
            // alone is replaced.
            out.push_back(static_cast<wchar_t>(kReplacement));
            ++i;
            continue;
        }
        // Each continuation byte adds six bits: C3 A9 starts with 3 and gives (3 << 6) | 0x29 =
        // 0xE9.
        size_t k = 1;
        for (; k < len && i + k < n && isContinuation(static_cast<unsigned char>(text[i + k])); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (k < len) {
            // A truncated sequence: one replacement for the bytes read so far.
            out.push_back(static_cast<wchar_t>(kReplacement));
            // The byte that broke the sequence is not skipped but decoded afresh: E4 41 gives
            // U+FFFD, then "A".
            i += k;
            continue;
        }
        // C0 80 decodes to 0, below its minimum 0x80, so the whole pair becomes one U+FFFD.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = kReplacement;
        out.push_back(static_cast<wchar_t>(cp));
        i += len;
    }
    return out;
}

std::string WideToUtf8(const std::wstring &text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text)
        AppendUtf8(out, static_cast<char32_t>(static_cast<uint32_t>(wc)));
    return out;
}

std::string FormatString(const char *format, ...)
{
    // Room for 2048 bytes and the closing NUL.
    char buffer[2049];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n < 0)
        return std::string();
    // vsnprintf returns the length the full text would have had, so 3000 must be cut to 2048 here
    // or the copy would read past the buffer.
    return std::string(buffer,
                       static_cast<size_t>(n) < sizeof(buffer) ? static_cast<size_t>(n) : sizeof(buffer) - 1);
}

void CreateDirectories(const std::wstring &path)
{
    const std::string utf8 = WideToUtf8(path);
    // The root "/" of an absolute path is the counterpart of a drive: the
    // folders below it are created, never the root itself.
    for (size_t pos = utf8.find('/', 1); pos != std::string::npos; pos = utf8.find('/', pos + 1)) {
        // For "/a/b/c" the prefixes are "/a/" and "/a/b/", parents first, since mkdir creates one
        // level only.
        const std::string prefix = utf8.substr(0, pos + 1);
        struct stat st;
        if (::stat(prefix.c_str(), &st) != 0)
            ::mkdir(prefix.c_str(), 0755);
    }
}

int64_t CurrentTimeMs()
{
    using namespace std::chrono;
    // This clock can jump when the system time is set, so durations use MonotonicMs.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t MonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace kxHttp
