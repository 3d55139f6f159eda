// "x": zip extraction into one folder, with the entry checks that keep every
// write inside it.
#include "ArchiveInternal.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unordered_set>

namespace ArchiveTool {

namespace {

constexpr size_t kReadBlock = 128 * 1024;

struct ReadCloser
{
    void operator()(struct archive *a) const { archive_read_free(a); }
};
struct WriteCloser
{
    void operator()(struct archive *a) const { archive_write_free(a); }
};
using Reader = std::unique_ptr<struct archive, ReadCloser>;
using Writer = std::unique_ptr<struct archive, WriteCloser>;

// Creates the folder and its parents; true when it exists as a folder.
bool makeFolders(const std::string &path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty())
            continue;
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Reader openZip(const std::string &path)
{
    Reader reader(archive_read_new());
    if (!reader)
        return reader;
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), path.c_str(), kReadBlock) != ARCHIVE_OK)
        reader.reset();
    return reader;
}

// The entry's name as stored (UTF-8 where the archive says so).
std::string entryName(struct archive_entry *entry)
{
    if (const char *utf8 = archive_entry_pathname_utf8(entry))
        return utf8;
    if (const char *raw = archive_entry_pathname(entry))
        return raw;
    return std::string();
}

enum class NameCheck { Relative, Root, Refused };

// The entry's path inside the folder: "\" taken as "/", "." and empty parts
// dropped. An absolute name or one with a ".." part is refused.
NameCheck relativePath(std::string name, std::string &relative)
{
    for (char &c : name) {
        if (c == '\\')
            c = '/';
    }
    if (name.empty() || name.front() == '/')
        return NameCheck::Refused;
    relative.clear();
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..")
            return NameCheck::Refused;
        if (!part.empty() && part != ".") {
            if (!relative.empty())
                relative += '/';
            relative += part;
        }
        start = end + 1;
    }
    return relative.empty() ? NameCheck::Root : NameCheck::Relative;
}

// No folder between the root and the entry is a symbolic link (libarchive
// would refuse the entry, or with ARCHIVE_EXTRACT_UNLINK replace the link by a
// folder). `checked` remembers folders already found sound: the archive itself
// can create no links.
bool ancestorsSound(const std::string &root, const std::string &relative,
                    std::unordered_set<std::string> &checked)
{
    size_t pos = 0;
    while ((pos = relative.find('/', pos)) != std::string::npos) {
        const std::string prefix = relative.substr(0, pos);
        ++pos;
        if (checked.count(prefix))
            continue;
        struct stat st;
        const std::string path = root + '/' + prefix;
        if (::lstat(path.c_str(), &st) != 0)
            return true; // not there yet: nothing deeper exists either
        if (S_ISLNK(st.st_mode))
            return false;
        checked.insert(prefix);
    }
    return true;
}

bool acceptedType(struct archive_entry *entry)
{
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry))
        return false;
    const mode_t type = archive_entry_filetype(entry);
    return type == AE_IFREG || type == AE_IFDIR;
}

// The unpacked size of the regular files, for the observer; false when the
// archive cannot be read through.
bool totalSize(const std::string &archivePath, uint64_t &total)
{
    Reader reader = openZip(archivePath);
    if (!reader)
        return false;
    total = 0;
    struct archive_entry *entry = nullptr;
    int rc;
    while ((rc = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK || rc == ARCHIVE_WARN) {
        if (archive_entry_filetype(entry) == AE_IFREG && archive_entry_size_is_set(entry)
            && archive_entry_size(entry) > 0)
            total += static_cast<uint64_t>(archive_entry_size(entry));
    }
    return rc == ARCHIVE_EOF;
}

int copyData(struct archive *reader, struct archive *disk, IExtractNotifer *notifier, uint64_t &completed,
             bool &warned)
{
    for (;;) {
        const void *buffer = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int rc = archive_read_data_block(reader, &buffer, &size, &offset);
        if (rc == ARCHIVE_EOF)
            return Success;
        if (rc < ARCHIVE_WARN)
            return failureCode(reader);
        if (rc == ARCHIVE_WARN)
            warned = true;
        rc = static_cast<int>(archive_write_data_block(disk, buffer, size, offset));
        if (rc < ARCHIVE_WARN)
            return failureCode(disk);
        if (rc == ARCHIVE_WARN)
            warned = true;
        completed += size;
        if (notifier)
            notifier->setFileCompleteSize(completed);
    }
}

} // namespace

int extractZip(const std::string &archivePath, const std::string &folder, IExtractNotifer *notifier)
{
    // Entries are joined to the folder's canonical path: its own ancestors
    // may be links (a home folder on another volume), which is not the
    // archive's doing and must not make it fail.
    if (!makeFolders(folder))
        return FatalError;
    std::unique_ptr<char, decltype(&std::free)> canonical(::realpath(folder.c_str(), nullptr), &std::free);
    if (!canonical)
        return FatalError;
    const std::string root = canonical.get();

    uint64_t total = 0;
    if (notifier) {
        if (!totalSize(archivePath, total))
            return FatalError;
        notifier->setFileTotalSize(total);
    }

    Reader reader = openZip(archivePath);
    if (!reader)
        return FatalError;
    Writer disk(archive_write_disk_new());
    if (!disk)
        return OutOfMemory;
    // No owners, no absolute-path refusal (the targets are absolute by
    // construction); links on the way and ".." stay refused by libarchive too.
    archive_write_disk_set_options(disk.get(),
                                   ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_UNLINK
                                       | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);

    std::unordered_set<std::string> checked;
    uint64_t completed = 0;
    bool warned = false;
    int result = Success;
    struct archive_entry *entry = nullptr;
    for (;;) {
        int rc = archive_read_next_header(reader.get(), &entry);
        if (rc == ARCHIVE_EOF)
            break;
        if (rc < ARCHIVE_WARN) {
            result = failureCode(reader.get());
            break;
        }
        if (rc == ARCHIVE_WARN)
            warned = true;
        if (!acceptedType(entry)) {
            result = FatalError;
            break;
        }
        std::string relative;
        const NameCheck check = relativePath(entryName(entry), relative);
        if (check == NameCheck::Refused
            || (check == NameCheck::Root && archive_entry_filetype(entry) != AE_IFDIR)) {
            result = FatalError;
            break;
        }
        if (check == NameCheck::Root)
            continue; // "./": the folder itself, which exists
        // A folder entry counts as its own ancestor: libarchive would replace
        // a link standing at its place.
        const bool isFolder = archive_entry_filetype(entry) == AE_IFDIR;
        if (!ancestorsSound(root, isFolder ? relative + '/' : relative, checked)) {
            result = FatalError;
            break;
        }
        const std::string target = root + '/' + relative;
        archive_entry_copy_pathname(entry, target.c_str());
        if (notifier)
            notifier->setCurrentFile(fromUtf8(target).c_str());
        rc = archive_write_header(disk.get(), entry);
        if (rc < ARCHIVE_WARN) {
            result = failureCode(disk.get());
            break;
        }
        if (rc == ARCHIVE_WARN)
            warned = true;
        if (!isFolder) {
            result = copyData(reader.get(), disk.get(), notifier, completed, warned);
            if (result != Success)
                break;
        }
        rc = archive_write_finish_entry(disk.get());
        if (rc < ARCHIVE_WARN) {
            result = failureCode(disk.get());
            break;
        }
        if (rc == ARCHIVE_WARN)
            warned = true;
    }
    // Closing applies the folders' times; a failure there is a warning.
    if (archive_write_close(disk.get()) != ARCHIVE_OK && result == Success)
        warned = true;
    if (result != Success)
        return result;
    return warned ? Warning : Success;
}

} // namespace ArchiveTool
