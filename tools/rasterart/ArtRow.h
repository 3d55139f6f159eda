#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// One row of the artwork manifest: the image's path under Res/, the size of
// one slice in design pixels, the slice count as the image providers cut it
// (1; 4 = normal, hovered, pressed, disabled in a column; 8 = check box;
// negative = a row), the source (an SVG under the art folder, or
// "tango:<context>/<name>" from Debian's tango-icon-theme) and an optional
// label put in place of "{label}".
struct ArtRow
{
    QString path;
    QSize slice;
    int slices = 1;
    QString source;
    QString label;
    int line = 0;

    // The size of the whole file.
    QSize imageSize() const;
};

// Reads a manifest; blank lines and lines starting with "#" are skipped.
// A malformed row fills *error with its line and makes the result empty.
QList<ArtRow> readManifest(const QString &path, QString *error);

// Renders one row into outDir/<path>; the SVG sources lie in artDir, the
// Tango icons in tangoDir. Returns an empty text or what failed.
QString renderRow(const ArtRow &row, const QString &artDir, const QString &tangoDir, const QString &outDir);
