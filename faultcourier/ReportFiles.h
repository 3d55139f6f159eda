#pragma once

// File work of the report sender: the private folder the archives wait in, the
// names that become a folder and a file there, the files that go into an
// archive, the check that they all came out of it again, and their removal.
// All of it runs on the sender's one thread.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace ReportFiles {

// Every character outside [A-Za-z0-9_.=-] becomes "_": the text can name no
// other folder than the one it is put in.
QString safeName(const QString &text);
// safeName, and "Tovrel" for a role that is then empty, "." or "..".
QString safeRole(const QString &role);

// Creates the folder with mode 0700 when missing (its parent must exist). True
// when it is a real folder (not a link) owned by the effective user; its mode
// is narrowed to 0700 then.
bool ensurePrivateFolder(const QString &path);
// "<cache>/<role>/reports" with both levels private; empty when one of them is
// not (nothing may be packed or sent then). `role` is already safe.
QString reportsFolder(const QString &cacheLocation, const QString &role);

// The archives an earlier run left in the folder: regular "*.zip" files, oldest
// first (by modification time, then name).
QStringList leftoverArchives(const QString &folder);

// A regular file found below a packed folder, as it was before packing.
struct PackedFile
{
    std::string path; // on disk
    std::string entry; // its name inside the archive: "logs/..." or "crash_dump/..."
    int64_t size = 0;
    int64_t mtimeNs = 0;
};

struct Snapshot
{
    std::vector<PackedFile> files;
    std::vector<std::string> folders; // every folder below and including the items, parents first
    // Entry names of what is not packed: links, FIFOs, sockets, devices and
    // folders that cannot be read.
    std::vector<std::string> skipped;
};

// Walks the items (folders stored under their own name) without following links.
Snapshot takeSnapshot(const QStringList &items);

// Reads the archive to its end (every entry's data, so checksums are checked).
// True when that succeeds and every file of the snapshot is in it. `confirmed`
// gets the indices of the files whose entry has the size the snapshot saw.
bool archiveHoldsSnapshot(const QString &archive, const Snapshot &snapshot, std::vector<size_t> &confirmed);

// Removes the confirmed files that are still as the snapshot saw them (same
// size and time), then the folders that are empty afterwards. Anything that
// came or changed meanwhile stays. Returns the number of files removed.
int removePacked(const Snapshot &snapshot, const std::vector<size_t> &confirmed);

} // namespace ReportFiles
