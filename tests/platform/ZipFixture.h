/*
 * Builds small archives on disk from a list of entries, so that a test decides exactly which
 * names, contents and link targets an archive holds. The helpers file, folder and linkTo each fill
 * an Entry, and write feeds the list in order to one libarchive writer, stopping at the first
 * entry that fails. Names and targets are passed on unchecked, which is what makes the hostile
 * cases possible.
 */
#pragma once

// Test-made archives, written with libarchive: ordinary, hostile (names that
// climb out, absolute names, links) and other formats.

#include <archive.h>
#include <archive_entry.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace ZipFixture {

struct Entry
{
    enum Kind { File, Folder, Link };
    QByteArray name; // stored as given (UTF-8)
    // Stays empty for a folder.
    QByteArray data; // file content, or the link's target
    Kind kind = File;
};

inline Entry file(const QByteArray &name, const QByteArray &data)
{
    return { name, data, Entry::File };
}
inline Entry folder(const QByteArray &name)
{
    return { name, QByteArray(), Entry::Folder };
}
inline Entry linkTo(const QByteArray &name, const QByteArray &target)
{
    return { name, target, Entry::Link };
}

// Writes the entries in order; `tar` writes a tar archive instead of a zip.
inline bool write(const QString &path, const QList<Entry> &entries, bool tar = false)
{
    struct archive *a = archive_write_new();
    if (tar)
        archive_write_set_format_pax_restricted(a);
    else
        archive_write_set_format_zip(a);
    // Names are handed over as UTF-8 below, and this option has the headers store them as such.
    archive_write_set_options(a, tar ? "hdrcharset=UTF-8" : "zip:hdrcharset=UTF-8");
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const Entry &e : entries) {
        if (!ok)
            break;
        struct archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, e.name.constData());
        archive_entry_set_mtime(entry, 1700000000, 0);
        if (e.kind == Entry::Folder) {
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
        } else if (e.kind == Entry::Link) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink_utf8(entry, e.data.constData());
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            // Must be set before the header is written, because libarchive accepts no more content
            // than the header announces.
            archive_entry_set_size(entry, e.data.size());
        }
        ok = archive_write_header(a, entry) == ARCHIVE_OK;
        if (ok && e.kind == Entry::File && !e.data.isEmpty())
            ok = archive_write_data(a, e.data.constData(), size_t(e.data.size())) == e.data.size();
        archive_entry_free(entry);
    }
    // Closing writes the end of the archive, so its failure counts as well. It stands first in the
    // condition so that it runs even when an entry has failed.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

} // namespace ZipFixture
