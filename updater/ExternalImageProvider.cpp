/*
 * Supplies pictures to Qt Quick by id: a picture registered in memory, a whole file, or one cell
 * cut from a file. requestImage() tries the numeric key first, then looks for a comma that may
 * mark a cell suffix, and otherwise loads the id as a path. The registered picture and its key are
 * shared by all instances.
 */
#include "ExternalImageProvider.h"

#include <QFile>

namespace {
QImage g_image;
qint64 g_key = 0;

QImage cell(const QImage &picture, int count, int index)
{
    if (count > 0) {
        const int h = picture.height() / count;
        // Multiplying before dividing keeps rounding errors from adding up: at height 100 with 3
        // cells, cell 2 starts at 66 and is 33 high.
        return picture.copy(0, picture.height() * index / count, picture.width(), h);
    }
    if (count < 0) {
        const int n = -count;
        const int w = picture.width() / n;
        return picture.copy(picture.width() * index / n, 0, w, picture.height());
    }
    return QImage();
}

QImage loadPath(const QString &path)
{
    return QFile::exists(path) ? QImage(path) : QImage();
}
} // namespace

ExternalImageProvider::ExternalImageProvider(QObject *parent)
    : QObject(parent)
    , QQuickImageProvider(QQuickImageProvider::Image)
{
}

void ExternalImageProvider::setImage(const QImage &image)
{
    g_image = image;
}

void ExternalImageProvider::setImageKey(qint64 key)
{
    g_key = key;
}

QImage ExternalImageProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    QImage result;
    bool isNumber = false;
    const qint64 key = id.toLongLong(&isNumber);
    // A key of 0 means that none is registered, so the id "0" is treated as a path.
    if (isNumber && g_key != 0 && key == g_key) {
        result = g_image.copy();
    } else if (id.indexOf(QLatin1Char(','), 1) < 0) {
        result = loadPath(id);
    } else {
        // ":/a/btn.png/3,1" splits at the last slash into the path ":/a/btn.png" and the pieces 3
        // and 1. With "x,y/c.png" the last part has no comma, so the id is loaded whole.
        const int slash = id.lastIndexOf(QLatin1Char('/'));
        const QStringList pieces = id.mid(slash + 1).split(QLatin1Char(','));
        if (slash >= 0 && pieces.size() >= 2) {
            result = cell(QImage(id.left(slash)), pieces.at(0).toInt(), pieces.at(1).toInt());
        } else {
            result = loadPath(id);
        }
    }
    if (size)
        *size = result.isNull() ? QSize() : result.size();
    return result;
}
