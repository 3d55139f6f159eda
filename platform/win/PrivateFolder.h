#pragma once

#include <string>

// A folder only its owner may enter, in place of a folder with an owner-only
// access list.
namespace winapi {

// Creates the folder with mode 0700 when missing (its parent must exist). True
// when it is a real folder (not a link) owned by the effective user; its mode
// is narrowed to 0700 then. `path` is in the file system's encoding.
bool EnsurePrivateFolder(const std::string &path);

} // namespace winapi
