#pragma once

// Shared by the front end's commands; not part of the layer's interface.

#include "ArchiveTool.h"

#include <string>
#include <vector>

struct archive;

namespace ArchiveTool {

// UTF-32 wide text to UTF-8 and back (invalid code points become U+FFFD).
std::string toUtf8(const std::wstring &text);
std::wstring fromUtf8(const std::string &text);

// The exit code for a failed libarchive call: 8 when it ran out of memory.
int failureCode(struct archive *a);

int extractZip(const std::string &archivePath, const std::string &folder, IExtractNotifer *notifier);
int updateZip(const std::string &archivePath, const std::vector<std::string> &items);

} // namespace ArchiveTool
