#pragma once

#include "Registry.h"

#include <QString>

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

// Registry access over the per-user store of Registry.h; each returns success.
// The default value of key\subKey under HKEY_CLASSES_ROOT; `value` is empty when
// the read fails (a value longer than the 1024-byte read buffer fails too).
bool ReadRegistryString(const std::wstring &key, const std::wstring &subKey, std::wstring &value);
// Creates (or opens) root\key\subKey and, when `value` is not empty, sets the
// named value to it.
bool WriteRegistryString(winapi::RegistryRoot root, const std::wstring &key, const std::wstring &subKey,
                         const std::wstring &valueName, const std::wstring &value);
// Opens root\key and, when `subKey` is not empty, deletes that sub key, which
// must have no sub keys of its own.
bool DeleteRegistryKey(winapi::RegistryRoot root, const std::wstring &key, const std::wstring &subKey);

} // namespace CommonAPI

// ProductVersion of the running program's version block as stored; "0.0.0.0"
// when the program has no block; "" when the block has no ProductVersion. A
// non-empty result is kept for the life of the process. Any thread.
QString GetClientVersion();

// Mebibytes of the volume holding the path: which 0 its total size, which 1
// its free space; any other value, or a path the system cannot size, gives 0.
// A drive root such as "C:/" stands for the root folder "/".
qint64 GetDiskSpaceMB(const QString &path, int which);

// The media splitter's registration: its three class ids must each name an
// existing file (InprocServer32 under HKEY_CLASSES_ROOT\CLSID).
bool IsLavSplitterRegistered();
// True only when it was registered already; otherwise loads
// "<program folder>/lav/LAVSplitter.ax", calls its DllRegisterServer when it
// has one (the library stays loaded) and gives false.
bool RegisterLavSplitter();
// Loads the same file and calls its DllUnregisterServer when present; false.
bool UnregisterLavSplitter();
