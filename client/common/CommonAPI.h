#pragma once

#include <string>

// Text conversions between wide strings and 8-bit strings, and the creation of
// folder chains. Stateless; callable from any thread. Wide strings are the
// platform's std::wstring (one code point per element here); 8-bit strings are
// UTF-8 or code page 936 (GBK), which is fixed for the multi-byte pair.
// Every conversion takes the whole input, embedded NULs included; an empty input
// or one that yields no characters gives an empty result.
namespace CommonAPI {

std::wstring Utf8ToWide(const std::string &text);
std::string WideToUtf8(const std::wstring &text);
// Code page 936 to wide text.
std::wstring MultiByteToWide(const std::string &text);
// Wide text to code page 936; a character it cannot represent becomes "?", the
// code page's default character.
std::string WideToMultiByte(const std::wstring &text);

// Creates every missing folder named by a prefix of the path that ends in a
// separator ("/", or "\" taken as "/"); the part after the last separator is
// not created. The root "/" always exists, so an absolute path starts at its
// second separator; a path without a separator creates nothing.
void CreateDirectories(const std::wstring &path);

} // namespace CommonAPI
