/*
 * Prepares the private folder and the names used in it, and accounts for files on their way from
 * disk into an archive. takeSnapshot records path, entry name, size and time before packing;
 * archiveHoldsSnapshot compares the finished archive with that snapshot and answers with indices
 * into its file list; removePacked uses both to delete files. No state is shared between calls:
 * everything travels in the Snapshot and the index list, so the three must run in that order on
 * one unaltered snapshot.
 */
#include "ReportFiles.h"

#include "PrivateFolder.h"

#include <QDir>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace ReportFiles {

namespace {

int64_t mtimeOf(const struct stat &st)
{
    // Widened before multiplying, so the product is computed in 64 bits: 2 s and 5 ns give
    // 2000000005.
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::string baseName(std::string path)
{
    // Without this a trailing slash would leave an empty name; "/opt/app/logs/" gives "logs".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct DirCloser
{
    void operator()(DIR *dir) const { ::closedir(dir); }
};

// Disk path and entry name grow in step through the recursion, because archiveHoldsSnapshot later
// finds each file by exact entry name.
void walk(const std::string &path, const std::string &entry, Snapshot &snapshot)
{
    struct stat st;
    // A path that vanished since its folder was read goes into none of the lists.
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISREG(st.st_mode)) {
        snapshot.files.push_back({ path, entry, int64_t(st.st_size), mtimeOf(st) });
        return;
    }
    if (!S_ISDIR(st.st_mode)) {
        snapshot.skipped.push_back(entry);
        return;
    }
    // Recorded before its children, which lets removePacked go backwards and reach the deepest
    // folders first.
    snapshot.folders.push_back(path);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
    if (!dir) {
        snapshot.skipped.push_back(entry + '/');
        return;
    }
    // The set sorts the names, so the snapshot's order does not depend on the order readdir
    // returns.
    std::set<std::string> children;
    while (struct dirent *d = ::readdir(dir.get())) {
        const std::string child = d->d_name;
        if (child != "." && child != "..")
            children.insert(child);
    }
    for (const std::string &child : children)
        walk(path + '/' + child, entry + '/' + child, snapshot);
}

std::string entryName(struct archive_entry *entry)
{
    // The raw name serves when no UTF-8 form is available; trailing slashes, which mark folders in
    // a zip, are cut.
    const char *utf8 = archive_entry_pathname_utf8(entry);
    const char *raw = utf8 ? utf8 : archive_entry_pathname(entry);
    std::string name = raw ? raw : "";
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    return name;
}

struct ReadCloser
{
    void operator()(struct archive *a) const { archive_read_free(a); }
};

} // namespace

QString safeName(const QString &text)
{
    QString out = text;
    // Works on UTF-16 units: "a b/c" becomes "a_b_c", and a character stored as a surrogate pair
    // becomes two underscores.
    for (QChar &c : out) {
        const ushort u = c.unicode();
        const bool allowed = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')
            || u == '_' || u == '.' || u == '=' || u == '-';
        if (!allowed)
            c = QLatin1Char('_');
    }
    return out;
}

QString safeRole(const QString &role)
{
    const QString safe = safeName(role);
    // Dots pass safeName, yet these two names would lead to the cache folder itself or its parent.
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        return QStringLiteral("Tovrel");
    return safe;
}

bool ensurePrivateFolder(const QString &path)
{
    return winapi::EnsurePrivateFolder(QFile::encodeName(path).toStdString());
}

QString reportsFolder(const QString &cacheLocation, const QString &role)
{
    if (cacheLocation.isEmpty() || !QDir().mkpath(cacheLocation))
        return QString();
    const QString roleFolder = cacheLocation + QLatin1Char('/') + role;
    const QString reports = roleFolder + QStringLiteral("/reports");
    // The role folder comes first, since it is the parent the second call needs.
    if (!ensurePrivateFolder(roleFolder) || !ensurePrivateFolder(reports))
        return QString();
    return reports;
}

QStringList leftoverArchives(const QString &folder)
{
    struct Found
    {
        int64_t mtime;
        QString name;
    };
    std::vector<Found> found;
    const QByteArray native = QFile::encodeName(folder);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(native.constData()));
    if (!dir)
        return {};
    while (struct dirent *d = ::readdir(dir.get())) {
        const QString name = QFile::decodeName(d->d_name);
        if (!name.endsWith(QLatin1String(".zip")))
            continue;
        struct stat st;
        // Uses the raw bytes from readdir, so the check does not depend on decoding the name and
        // encoding it again.
        const std::string path = native.toStdString() + '/' + d->d_name;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            found.push_back({ mtimeOf(st), name });
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.mtime != b.mtime ? a.mtime < b.mtime : a.name < b.name;
    });
    QStringList paths;
    for (const Found &f : found)
        paths << folder + QLatin1Char('/') + f.name;
    return paths;
}

Snapshot takeSnapshot(const QStringList &items)
{
    Snapshot snapshot;
    for (const QString &item : items) {
        const std::string path = QFile::encodeName(item).toStdString();
        walk(path, baseName(path), snapshot);
    }
    return snapshot;
}

bool archiveHoldsSnapshot(const QString &archive, const Snapshot &snapshot, std::vector<size_t> &confirmed)
{
    confirmed.clear();
    std::unique_ptr<struct archive, ReadCloser> in(archive_read_new());
    if (!in)
        return false;
    archive_read_support_format_zip(in.get());
    if (archive_read_open_filename(in.get(), QFile::encodeName(archive).constData(), 128 * 1024)
        != ARCHIVE_OK)
        return false;
    std::map<std::string, int64_t> sizes;
    std::vector<char> buffer(128 * 1024);
    struct archive_entry *entry = nullptr;
    for (;;) {
        const int rc = archive_read_next_header(in.get(), &entry);
        if (rc == ARCHIVE_EOF)
            break;
        // Worse results have lower codes: an entry with a mere warning is still read, a failed or
        // fatal one ends the check.
        if (rc < ARCHIVE_WARN)
            return false;
        int64_t size = 0;
        for (;;) {
            const la_ssize_t n = archive_read_data(in.get(), buffer.data(), buffer.size());
            if (n < 0)
                return false;
            if (n == 0)
                break;
            size += n;
        }
        // The size is counted from the data actually read, not taken from the header; if a name
        // occurs twice, the last entry counts.
        sizes[entryName(entry)] = size;
    }
    for (size_t i = 0; i < snapshot.files.size(); ++i) {
        const auto it = sizes.find(snapshot.files[i].entry);
        if (it == sizes.end())
            return false;
        // A differing size is no failure: a log seen at 100 bytes but packed at 120 is left
        // unconfirmed, so removePacked does not touch it.
        if (it->second == snapshot.files[i].size)
            confirmed.push_back(i);
    }
    return true;
}

int removePacked(const Snapshot &snapshot, const std::vector<size_t> &confirmed)
{
    int removed = 0;
    for (size_t index : confirmed) {
        const PackedFile &file = snapshot.files.at(index);
        struct stat st;
        // Looked at again just before unlinking: a file rewritten at the same size still differs
        // in its time and is kept.
        if (::lstat(file.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || int64_t(st.st_size) != file.size
            || mtimeOf(st) != file.mtimeNs)
            continue;
        if (::unlink(file.path.c_str()) == 0)
            ++removed;
    }
    // Children before parents; a folder that is not empty stays.
    for (auto it = snapshot.folders.rbegin(); it != snapshot.folders.rend(); ++it)
        ::rmdir(it->c_str());
    return removed;
}

} // namespace ReportFiles
