#pragma once

#include <cstdint>
#include <string>

// Small helpers shared by the whole library.
namespace kxHttp {

// UTF-8 and wide text (UTF-32 on Linux), exact for all of Unicode. Invalid
// UTF-8 sequences and code points that are not characters (surrogates, values
// beyond U+10FFFF) become U+FFFD, as the Windows conversion does by default.
std::wstring Utf8ToWide(const std::string &text);
std::string WideToUtf8(const std::wstring &text);

// printf-style formatting, cut to its first 2048 characters. Every log line of
// the library is formed with it.
std::string FormatString(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Creates each missing folder of `path` up to its last "/": the part after the
// last separator is never created, so a folder path ends with "/". A path
// without a separator creates nothing.
void CreateDirectories(const std::wstring &path);

// Wall-clock milliseconds since 1970-01-01 UTC.
int64_t CurrentTimeMs();

// Monotonic milliseconds, for durations.
int64_t MonotonicMs();

} // namespace kxHttp
