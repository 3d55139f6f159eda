// "x": zip extraction into one folder, with the entry checks that keep every
// write inside it.
//
// libarchive reads and decodes the archive; the files are written here,
// relative to a descriptor of the folder, every folder on the way opened with
// O_NOFOLLOW, so no link (planted beside the archive or anywhere on the way)
// is ever followed, and each file is unlinked and created anew (O_EXCL), so
// no existing link or hard link is written through. libarchive's own disk
// writer is not used: it changes the process's umask for every entry (umask(0)
// then back), which races with the other extraction threads and with every
// thread that creates files, and may leave the process with a umask of 0.
#include "ArchiveInternal.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ArchiveTool {

namespace {

constexpr size_t kReadBlock = 128 * 1024;

struct ReadCloser
{
    void operator()(struct archive *a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<struct archive, ReadCloser>;

class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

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

// Opens the folder `name` inside `parent`, creating it when missing; a file
// in its place is replaced, a link refused. -1 on failure.
int openFolder(int parent, const std::string &name)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            return fd;
        if (errno == ENOENT) {
            if (::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST)
                return -1;
            continue;
        }
        struct stat st;
        if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return -1;
        if (S_ISLNK(st.st_mode))
            return -1;
        if (S_ISDIR(st.st_mode) || ::unlinkat(parent, name.c_str(), 0) != 0)
            return -1;
        if (::mkdirat(parent, name.c_str(), 0755) != 0)
            return -1;
    }
    return -1;
}

// The folders of one archive, opened from the root without following links.
// Entries usually come folder by folder, so the last folder stays open.
class FolderWalker
{
public:
    explicit FolderWalker(int root)
        : m_root(root)
    {
    }

    // A descriptor of the folder `path` ("" for the root); -1 on failure,
    // also when a link stands on the way.
    int open(const std::string &path)
    {
        if (path.empty())
            return m_root;
        if (m_current.get() >= 0 && path == m_currentPath)
            return m_current.get();
        m_current.reset();
        m_currentPath.clear();
        Fd walked;
        int at = m_root;
        size_t start = 0;
        while (start < path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string::npos)
                end = path.size();
            const int next = openFolder(at, path.substr(start, end - start));
            if (next < 0)
                return -1;
            walked.reset(next);
            at = next;
            start = end + 1;
        }
        m_current.reset(walked.get() >= 0 ? ::dup(walked.get()) : -1);
        if (m_current.get() < 0)
            return -1;
        m_currentPath = path;
        return m_current.get();
    }

private:
    int m_root;
    Fd m_current;
    std::string m_currentPath;
};

void split(const std::string &relative, std::string &folder, std::string &name)
{
    const size_t slash = relative.find_last_of('/');
    folder = slash == std::string::npos ? std::string() : relative.substr(0, slash);
    name = slash == std::string::npos ? relative : relative.substr(slash + 1);
}

struct timespec entryTime(bool isSet, time_t seconds, long nanoseconds)
{
    struct timespec t;
    if (isSet) {
        t.tv_sec = seconds;
        t.tv_nsec = nanoseconds;
    } else {
        t.tv_sec = 0;
        t.tv_nsec = UTIME_OMIT;
    }
    return t;
}

bool writeAll(int fd, const char *data, size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

int writeFile(struct archive *reader, struct archive_entry *entry, int folder, const std::string &name,
              IExtractNotifer *notifier, uint64_t &completed, bool &warned)
{
    // A new file in every case: whatever stood there (a file, a link, a hard
    // link to something outside) is replaced, never written through.
    if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT)
        return FatalError;
    mode_t mode = archive_entry_perm(entry) & 0777;
    if ((mode & 0600) != 0600)
        mode |= 0600;
    Fd file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (file.get() < 0)
        return errno == ENOMEM ? OutOfMemory : FatalError;
    off_t end = 0;
    for (;;) {
        const void *buffer = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int rc = archive_read_data_block(reader, &buffer, &size, &offset);
        if (rc == ARCHIVE_EOF)
            break;
        if (rc < ARCHIVE_WARN)
            return failureCode(reader);
        if (rc == ARCHIVE_WARN)
            warned = true;
        if (size > 0 && !writeAll(file.get(), static_cast<const char *>(buffer), size, offset))
            return FatalError;
        end = std::max<off_t>(end, offset + static_cast<off_t>(size));
        completed += size;
        if (notifier)
            notifier->setFileCompleteSize(completed);
    }
    // A hole at the end of a sparse entry.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > end
        && ::ftruncate(file.get(), archive_entry_size(entry)) != 0)
        return FatalError;
    const struct timespec times[2]
        = { entryTime(archive_entry_atime_is_set(entry), archive_entry_atime(entry),
                      archive_entry_atime_nsec(entry)),
            entryTime(archive_entry_mtime_is_set(entry), archive_entry_mtime(entry),
                      archive_entry_mtime_nsec(entry)) };
    if (::futimens(file.get(), times) != 0)
        warned = true;
    return Success;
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
    const Fd rootFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (rootFd.get() < 0)
        return FatalError;

    uint64_t total = 0;
    if (notifier) {
        if (!totalSize(archivePath, total))
            return FatalError;
        notifier->setFileTotalSize(total);
    }

    Reader reader = openZip(archivePath);
    if (!reader)
        return FatalError;

    FolderWalker folders(rootFd.get());
    // Folder times are set last: the files written into them change them.
    std::vector<std::pair<std::string, struct timespec>> folderTimes;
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
        const bool isFolder = archive_entry_filetype(entry) == AE_IFDIR;
        std::string relative;
        const NameCheck check = relativePath(entryName(entry), relative);
        if (check == NameCheck::Refused || (check == NameCheck::Root && !isFolder)) {
            result = FatalError;
            break;
        }
        if (check == NameCheck::Root)
            continue; // "./": the folder itself, which exists
        if (notifier)
            notifier->setCurrentFile(fromUtf8(root + '/' + relative).c_str());
        if (isFolder) {
            if (folders.open(relative) < 0) {
                result = FatalError;
                break;
            }
            if (archive_entry_mtime_is_set(entry))
                folderTimes.emplace_back(
                    relative, entryTime(true, archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)));
            continue;
        }
        std::string parent;
        std::string name;
        split(relative, parent, name);
        const int parentFd = folders.open(parent);
        if (parentFd < 0) {
            result = FatalError;
            break;
        }
        result = writeFile(reader.get(), entry, parentFd, name, notifier, completed, warned);
        if (result != Success)
            break;
    }
    if (result != Success)
        return result;
    for (const auto &folderTime : folderTimes) {
        const struct timespec times[2] = { folderTime.second, folderTime.second };
        if (::utimensat(rootFd.get(), folderTime.first.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
            warned = true;
    }
    return warned ? Warning : Success;
}

} // namespace ArchiveTool
