#pragma once

// The archive tool's front end, run in-process from an argument list, and the
// two wrappers that the client, the updater and the report sender call.
//
// Commands (the first argument stands for the program name and is skipped):
//   x <archive> -o<folder> [-y]   extract a zip with full paths into the folder
//                                 (created when missing); existing files are
//                                 replaced. "\" in an entry name is a separator.
//                                 An entry whose name is absolute or holds "..",
//                                 that is no regular file or folder, or whose
//                                 path inside the folder passes through a
//                                 symbolic link fails the whole archive; nothing
//                                 is ever written outside the folder.
//   u <archive> <items...> [-y]   create or update a zip: items (files or
//                                 folders, a folder stored under its own name)
//                                 are added or replaced, other entries kept. The
//                                 new archive is written beside the old one and
//                                 renamed over it.
// Exit codes: 0 success, 1 warning, 2 fatal error, 7 command line error,
// 8 not enough memory.
//
// No process-wide state: any number of threads may run it at once. The
// observer is called on the calling thread, during `x` only.

#include <cstdint>
#include <string>
#include <vector>

// Progress of an extraction. The caller owns it and keeps it alive for the call.
class IExtractNotifer
{
public:
    virtual ~IExtractNotifer() = default;
    // Once per archive as extraction starts: the unpacked size of its files.
    virtual void setFileTotalSize(uint64_t totalSize) = 0;
    // During extraction: the unpacked bytes written so far.
    virtual void setFileCompleteSize(uint64_t completedSize) = 0;
    // Before each item is written: its full output path, valid during the call.
    virtual void setCurrentFile(const wchar_t *currentFile) = 0;
};

namespace ArchiveTool {
enum ExitCode {
    Success = 0,
    Warning = 1,
    FatalError = 2,
    CommandLineError = 7,
    OutOfMemory = 8,
};

int run(const std::vector<std::wstring> &arguments, IExtractNotifer *notifier);
} // namespace ArchiveTool

// "exec", "x", archive, "-o" + folder, "-y"; true when the tool returns 0.
bool extractArchive(const std::wstring &archive, const std::wstring &folder, IExtractNotifer *notifier);
// "exec", "u", archive, each item, "-y"; the tool's exit code.
int compressFiles(const std::vector<std::wstring> &files, const std::wstring &archive,
                  IExtractNotifer *notifier);
