#pragma once

#include <QString>

namespace CommonFunc {
// Extracts the zip into the folder with up to three attempts of the archive
// layer, one directly after another; true at the first success. Refused
// archives (entries that would leave the folder, links) fail every attempt.
bool extractArchiveWithRetry(const QString &archive, const QString &folder);
} // namespace CommonFunc
