/*
 * Turns an image id into a picture for QML. requestImage unifies the slashes, and loadImage
 * decides by the last segment of the id whether a strip frame, a rectangle or the whole file is
 * wanted. For strips and whole files it tries the built-in copy when the named file is absent. A
 * failed load comes back as a null image.
 */
#include "BaseWindow/ExternalImageProvider.h"

#include "ThemeManager/ThemeManager.h"
#include "common/CorvaleAppBase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

QString currentThemeName()
{
    if (CorvaleAppBase *app = CorvaleAppBase::instance()) {
        if (const QSharedPointer<ThemeManager> themes = app->themeManager()) {
            if (const QSharedPointer<ThemeInfo> theme = themes->currentTheme())
                return theme->name;
        }
    }
    return QString();
}

// The built-in counterpart of a path inside the current theme's folder, or
// an empty text for any other path.
QString fallbackFor(const QString &id)
{
    // With the program in C:/App and the theme Dark, "C:/App/Res/Dark/btn.png" becomes
    // ":Res/btn.png".
    const QString root
        = QDir::fromNativeSeparators(QDir(QCoreApplication::applicationDirPath()).absolutePath())
        + QStringLiteral("/Res/") + currentThemeName();
    if (!id.contains(root))
        return QString();
    return QStringLiteral(":Res") + id.mid(root.length());
}

QString firstExisting(const QString &path, const QString &fallback)
{
    if (!path.isEmpty() && QFile::exists(path))
        return path;
    if (!fallback.isEmpty() && QFile::exists(fallback))
        return fallback;
    return QString();
}

// Takes the strip suffix off a fallback path: ":Res/btn.png/4,1" becomes ":Res/btn.png". An empty
// path stays empty, and firstExisting then skips it.
QString folderPart(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.left(slash);
}

// Only a last segment of exactly two integers joined by "," (blanks allowed,
// as in "/-4, 1") or four joined by ":" asks for a part of the image; a ","
// or ":" anywhere else belongs to the path.
const QRegularExpression &stripPattern()
{
    static const QRegularExpression re(QStringLiteral("/\\s*(-?\\d+)\\s*,\\s*(-?\\d+)\\s*$"));
    return re;
}

const QRegularExpression &cropPattern()
{
    static const QRegularExpression re(
        QStringLiteral("/\\s*(-?\\d+)\\s*:\\s*(-?\\d+)\\s*:\\s*(-?\\d+)\\s*:\\s*(-?\\d+)\\s*$"));
    return re;
}

// A positive count cuts the image into rows, a negative one into columns, and zero gives a null
// image. Indexes start at 0: count 4 and index 1 on a height of 100 take rows 25 to 49, and count
// -4 and index 1 on a width of 200 take columns 50 to 99.
QImage stripFrame(const QImage &image, int count, int index)
{
    const int w = image.width();
    const int h = image.height();
    if (count > 0)
        return image.copy(0, (h * index) / count, w, h / count);
    if (count < 0)
        return image.copy((w * index) / -count, 0, w / -count, h);
    return QImage();
}

QImage cropRect(const QImage &image, int x, int y, int w, int h)
{
    if (image.isNull() || x < 0 || y < 0 || w < 0 || h < 0)
        return QImage();
    // The sums are made in 64 bits because x + w near the int limit would overflow and could slip
    // past the check.
    if (qint64(x) + w > image.width() || qint64(y) + h > image.height())
        return QImage();
    return image.copy(x, y, w, h);
}

QImage loadImage(const QString &id)
{
    const QString fallback = fallbackFor(id);

    const QRegularExpressionMatch strip = stripPattern().match(id);
    // A start of at least 1 leaves a non-empty file name before the suffix; otherwise the id falls
    // through to the next form.
    if (strip.hasMatch() && strip.capturedStart() >= 1) {
        const QString file = firstExisting(id.left(strip.capturedStart()), folderPart(fallback));
        if (file.isEmpty())
            return QImage();
        return stripFrame(QImage(file), strip.captured(1).toInt(), strip.captured(2).toInt());
    }

    const QRegularExpressionMatch crop = cropPattern().match(id);
    if (crop.hasMatch() && crop.capturedStart() >= 1) {
        return cropRect(QImage(id.left(crop.capturedStart())), crop.captured(1).toInt(),
                        crop.captured(2).toInt(), crop.captured(3).toInt(), crop.captured(4).toInt());
    }

    const QString file = firstExisting(id, fallback);
    return file.isEmpty() ? QImage() : QImage(file);
}

} // namespace

ExternalImageProvider::ExternalImageProvider(QObject *parent)
    : QObject(parent)
    , QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage ExternalImageProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    QString path = id;
    // The patterns, folderPart and the theme folder comparison all work on forward slashes.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QImage image = loadImage(path);
    // Reports the size of the piece cut out, not of the file it came from; the requested size
    // plays no part.
    if (size)
        *size = image.size();
    return image;
}
