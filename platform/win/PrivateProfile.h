#pragma once

#include <string>

// Reading of private-profile (INI) files, with the rules callers rely on from
// the Windows calls: section and key names compared without regard to case,
// white space around names and values ignored, ';' and '#' lines are comments,
// one pair of surrounding quotes removed from a value. A missing file, section
// or key gives the caller's default. The first occurrence of a key wins.
namespace winapi {

// Text value, cut to `maxLength` bytes when that is not 0.
std::string GetPrivateProfileString(const std::string &section, const std::string &key,
                                    const std::string &defaultValue, const std::string &path,
                                    size_t maxLength = 0);

// Leading integer of the value ("-12abc" is -12); a value without one is 0;
// a missing key gives the default.
int GetPrivateProfileInt(const std::string &section, const std::string &key, int defaultValue,
                         const std::string &path);

// True when the file has the section and the key in it.
bool HasPrivateProfileKey(const std::string &section, const std::string &key, const std::string &path);

} // namespace winapi
