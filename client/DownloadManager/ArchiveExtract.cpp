/*
 * Converts both paths once and repeats the same archive call until it succeeds; the loop itself
 * clears nothing from the folder between attempts.
 */
#include "DownloadManager/ArchiveExtract.h"

#include "ArchiveTool.h"

namespace CommonFunc {

bool extractArchiveWithRetry(const QString &archive, const QString &folder)
{
    const std::wstring archivePath = archive.toStdWString();
    const std::wstring folderPath = folder.toStdWString();
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (extractArchive(archivePath, folderPath, nullptr))
            return true;
    }
    return false;
}

} // namespace CommonFunc
