#pragma once

#include <cstdint>
#include <string>

// Version blocks of program files, in place of the version-resource calls.
//
// The build writes a block into every program that links this library and asks
// for its own block (VersionBlock.cpp.in, filled in by CMake). The same reader
// finds a block in any file: text lines "<name>=<value>" (UTF-8) between a
// begin and an end mark, with the names of the version-resource queries:
//   \VarFileInfo\Translation=<language hex> <code page hex>   (e.g. "0804 04b0")
//   \=<file version> <product version>                        (fixed information)
//   \StringFileInfo\<language><code page>\<entry>=<text>      (e.g. ...\080404b0\ProductVersion)
namespace winapi {

// Reads the first block of the file; false when the file cannot be read or
// holds none.
bool GetFileVersionInfo(const std::string &path, std::string &block);

// The value of one entry of a block (names compared without regard to case);
// false when the block has no such entry.
bool VerQueryValue(const std::string &block, const std::string &subBlock, std::string &value);

// The user's language as a language id, from the locale of the environment
// (LC_ALL, LC_MESSAGES, LANG); 0x0409 when it names none that is known.
uint16_t GetUserDefaultLangID();

// The block that the build put into this program. Referring to it keeps it in
// the program.
const char *ModuleVersionBlock();

} // namespace winapi
