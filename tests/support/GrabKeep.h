#pragma once

#include <QDir>
#include <QImage>
#include <QString>

// Window grabs that a person looks at. Tests write only into their temporary
// folders; with TOVREL_GRAB_DIR set, the grabs are kept there as well.
namespace GrabKeep {

// The grab folder, made when it is set; empty when none is set.
inline QString folder()
{
    const QString dir = qEnvironmentVariable("TOVREL_GRAB_DIR");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return dir;
}

// Saves `image` as `name` in the grab folder; true when none is set.
inline bool keep(const QImage &image, const QString &name)
{
    const QString dir = folder();
    if (dir.isEmpty())
        return true;
    return image.save(QDir(dir).filePath(name));
}

} // namespace GrabKeep
