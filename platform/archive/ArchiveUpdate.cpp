// "u": creates a zip or updates one (items added or replaced, other entries
// kept) by writing the new archive beside the old and renaming it over it.
#include "ArchiveInternal.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace ArchiveTool {

namespace {

constexpr size_t kBlock = 128 * 1024;

struct DirCloser
{
    void operator()(DIR *dir) const { ::closedir(dir); }
};

// One file or folder to store. The type, permissions and modification time of the entry come from
// st, which is taken when the item is collected; the size is read again when the file is opened.
struct Item
{
    std::string name; // entry name, "/" separated, no trailing "/"
    std::string path; // on disk
    struct stat st;
};

// The last component decides the entry name: "a/docs/" gives "docs". "/" gives an empty name,
// which updateZip refuses.
std::string baseName(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The item and, for a folder, everything below it (links are not followed and
// not stored). False when something could not be read: a warning.
bool collect(const std::string &path, const std::string &name, std::vector<Item> &items)
{
    Item item;
    item.name = name;
    item.path = path;
    // lstat sees a symbolic link as a link, so it fails both type tests below and is reported as
    // not stored.
    if (::lstat(path.c_str(), &item.st) != 0)
        return false;
    if (S_ISREG(item.st.st_mode)) {
        items.push_back(item);
        return true;
    }
    if (!S_ISDIR(item.st.st_mode))
        return false;
    // The folder is added before it is opened: its entry precedes those of its children, and a
    // folder that cannot be listed is still stored.
    items.push_back(item);
    // Stays open while the children are collected, so each level of nesting holds one descriptor.
    std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
    if (!dir)
        return false;
    bool complete = true;
    std::set<std::string> children; // a stable order
    while (struct dirent *d = ::readdir(dir.get())) {
        const std::string child = d->d_name;
        if (child != "." && child != "..")
            children.insert(child);
    }
    // The call stands left of "&&" so that it runs even after an earlier child has failed; the
    // other way round, one unreadable file would drop all its later siblings.
    for (const std::string &child : children)
        complete = collect(path + '/' + child, name + '/' + child, items) && complete;
    return complete;
}

// Brings an old entry's name into the form of Item::name so that the two can be compared:
// "docs\sub\" becomes "docs/sub". When no UTF-8 form is available the plain name is used, and an
// entry with no name gives an empty string.
std::string storedName(struct archive_entry *entry)
{
    const char *utf8 = archive_entry_pathname_utf8(entry);
    std::string name = utf8 ? utf8 : (archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "");
    for (char &c : name) {
        if (c == '\\')
            c = '/';
    }
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    return name;
}

// Readers and writers share one handle type but are freed by different functions, hence two
// deleters.
struct ReadCloser
{
    void operator()(struct archive *a) const { archive_read_free(a); }
};
struct WriteCloser
{
    void operator()(struct archive *a) const { archive_write_free(a); }
};

// Copies the entries of the old archive that no item replaces.
int copyKept(const std::string &archivePath, const std::set<std::string> &replaced, struct archive *out)
{
    std::unique_ptr<struct archive, ReadCloser> in(archive_read_new());
    if (!in)
        return OutOfMemory;
    archive_read_support_format_zip(in.get());
    if (archive_read_open_filename(in.get(), archivePath.c_str(), kBlock) != ARCHIVE_OK)
        return failureCode(in.get());
    struct archive_entry *entry = nullptr;
    std::vector<char> buffer(kBlock);
    for (;;) {
        const int rc = archive_read_next_header(in.get(), &entry);
        if (rc == ARCHIVE_EOF)
            return Success;
        // A header that only raised a warning is still copied; anything worse ends the update.
        if (rc < ARCHIVE_WARN)
            return failureCode(in.get());
        // The data of a replaced entry need not be read: asking for the next header skips it.
        if (replaced.count(storedName(entry)))
            continue;
        // The entry goes out under the name it had; the normalized name serves for the comparison
        // alone.
        if (archive_write_header(out, entry) < ARCHIVE_WARN)
            return failureCode(out);
        for (;;) {
            const la_ssize_t n = archive_read_data(in.get(), buffer.data(), buffer.size());
            if (n < 0)
                return failureCode(in.get());
            if (n == 0)
                break;
            // A short write counts as a failure, since the new entry would lack data.
            if (archive_write_data(out, buffer.data(), static_cast<size_t>(n)) != n)
                return failureCode(out);
        }
    }
}

// Writes the header and then the data of one item. The buffer belongs to the caller and is reused
// from item to item.
int writeItem(const Item &item, struct archive *out, std::vector<char> &buffer)
{
    std::unique_ptr<struct archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                               &archive_entry_free);
    if (!entry)
        return OutOfMemory;
    const bool folder = S_ISDIR(item.st.st_mode);
    // The trailing "/" marks a folder in a zip; Item::name leaves it out, so it is put back here.
    archive_entry_set_pathname_utf8(entry.get(), folder ? (item.name + '/').c_str() : item.name.c_str());
    archive_entry_set_filetype(entry.get(), folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry.get(), item.st.st_mode & 07777);
    archive_entry_set_mtime(entry.get(), item.st.st_mtim.tv_sec, item.st.st_mtim.tv_nsec);
    int fd = -1;
    if (!folder) {
        fd = ::open(item.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return FatalError;
        struct stat st;
        // The size comes from the open file, not from the earlier lstat, because the header must
        // match what is about to be read and the file may have changed since.
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return FatalError;
        }
        archive_entry_set_size(entry.get(), st.st_size);
    } else {
        archive_entry_set_size(entry.get(), 0);
    }
    int result = archive_write_header(out, entry.get()) < ARCHIVE_WARN ? failureCode(out) : Success;
    // A folder has fd -1 and skips the loop. Failures set result instead of returning, so that the
    // close below is reached.
    while (result == Success && fd >= 0) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            result = FatalError;
        if (n <= 0)
            break;
        if (archive_write_data(out, buffer.data(), static_cast<size_t>(n)) != n)
            result = failureCode(out);
    }
    if (fd >= 0)
        ::close(fd);
    return result;
}

} // namespace

// The old archive stays untouched until the final rename; an error on the way removes the
// temporary file and returns its code. Skipped items do not stop the update but turn Success into
// Warning.
int updateZip(const std::string &archivePath, const std::vector<std::string> &itemPaths)
{
    std::vector<Item> items;
    bool warned = false;
    for (const std::string &path : itemPaths) {
        const std::string name = baseName(path);
        // These names could not stand for the item inside the archive, so it is skipped with a
        // warning.
        if (name.empty() || name == "." || name == ".." || name == "/") {
            warned = true;
            continue;
        }
        if (!collect(path, name, items))
            warned = true;
    }
    // Names are matched whole, so updating a folder merges it. If the archive holds docs/a and
    // docs/b and the disk has only docs/a, then docs and docs/a are replaced and docs/b is kept.
    std::set<std::string> replaced;
    for (const Item &item : items)
        replaced.insert(item.name);

    struct stat st;
    const bool exists = ::stat(archivePath.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return FatalError;

    // The temporary file lies in the archive's own folder, because rename cannot cross file
    // systems.
    std::string temp = archivePath + ".XXXXXX";
    const int fd = ::mkstemp(&temp[0]);
    if (fd < 0)
        return FatalError;
    int result = Success;
    {
        // The writer lives in an inner block so that it is freed before fd is closed; it does not
        // own the descriptor.
        std::unique_ptr<struct archive, WriteCloser> out(archive_write_new());
        if (!out) {
            result = OutOfMemory;
        } else {
            archive_write_set_format_zip(out.get());
            archive_write_zip_set_compression_deflate(out.get());
            // Names are stored as UTF-8 and flagged so, whatever the locale.
            archive_write_set_options(out.get(), "zip:hdrcharset=UTF-8");
            if (archive_write_open_fd(out.get(), fd) != ARCHIVE_OK)
                result = failureCode(out.get());
        }
        if (result == Success && exists)
            result = copyKept(archivePath, replaced, out.get());
        std::vector<char> buffer(kBlock);
        for (size_t i = 0; result == Success && i < items.size(); ++i)
            result = writeItem(items[i], out.get(), buffer);
        // Closing writes the zip's central directory, so it can still fail. It is called here
        // because the deleter would drop the error.
        if (result == Success && archive_write_close(out.get()) != ARCHIVE_OK)
            result = failureCode(out.get());
    }
    // The data must be on disk before the rename, or a power loss could leave the archive's name
    // on an incomplete file.
    if (result == Success && (::fsync(fd) != 0))
        result = FatalError;
    ::close(fd);
    // mkstemp creates the file for its owner alone (0600), so the old archive's permissions are
    // carried over, or 0644 set for a new one.
    if (result == Success && exists)
        ::chmod(temp.c_str(), st.st_mode & 07777);
    else if (result == Success)
        ::chmod(temp.c_str(), 0644);
    if (result == Success && ::rename(temp.c_str(), archivePath.c_str()) != 0)
        result = FatalError;
    if (result != Success) {
        ::unlink(temp.c_str());
        return result;
    }
    return warned ? Warning : Success;
}

} // namespace ArchiveTool
