/*
 * Loads images for Qt Quick from ids of the form "&mask:<path>&<image>", where the mask part is
 * optional and the image may end in "/count,index" to pick one frame of a strip. requestImage
 * takes off the mask, resolves the path with a fall-back to the default skin, cuts the frame and
 * applies the mask's alpha. The mutex guards the two skin paths, since Qt may request images from
 * other threads.
 */
#include "vdImageProvider.h"

#include "VdApi.h"

#include <QDebug>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

vdImageProvider::vdImageProvider(const QString &defaultResUrl)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_defaultResUrl(defaultResUrl)
{
}

vdImageProvider::~vdImageProvider() = default;

void vdImageProvider::setResUrl(const QString &skinResUrl, const QString &defaultResUrl)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_skinResUrl = skinResUrl;
    m_defaultResUrl = defaultResUrl;
}

QString vdImageProvider::getAvailableImagePath(const QString &path)
{
    if (QFileInfo::exists(path))
        return path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // With skin "/s/red" and default "/s/base", a missing "/s/red/a.png" becomes
        // "/s/base/a.png". The result is not checked; if it is missing too, loading yields a null
        // image.
        if (!m_skinResUrl.isEmpty() && path.startsWith(m_skinResUrl))
            return QString(path).replace(m_skinResUrl, m_defaultResUrl);
    }
    qWarning() << "Image not Found: " << path;
    return QString();
}

// On success the caller owns the new pixmap and id keeps only the image part:
// "&mask:/m.png&/a.png" has its second '&' at 12, giving "/m.png" and "/a.png". On failure id is
// unchanged.
bool vdImageProvider::isMaskImage(QString &id, QPixmap **mask)
{
    static const QString kMaskTag = QStringLiteral("&mask:");
    if (!id.startsWith(kMaskTag))
        return false;
    const int amp = id.indexOf(QLatin1Char('&'), 1);
    if (amp < 0) {
        qDebug() << "image provider format is not correct " << id;
        return false;
    }
    if (!mask) {
        qDebug() << "vdImageProvider::isMaskImage param error!";
        return false;
    }
    const QString maskPath
        = getAvailableImagePath(VdApi::qmlResToNativePath(id.mid(kMaskTag.size(), amp - kMaskTag.size())));
    if (!QFileInfo::exists(maskPath))
        qDebug() << "vdImageProvider::isMaskImage mask file not found" << maskPath;
    *mask = new QPixmap(maskPath);
    id = id.mid(amp + 1);
    return true;
}

QImage vdImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    Q_UNUSED(requestedSize)
    QImage image;
    QString work = id;
    QPixmap *mask = nullptr;
    isMaskImage(work, &mask);
    work = VdApi::qmlResToNativePath(work);

    if (!work.isEmpty() && work.indexOf(QLatin1Char(','), 1) < 0) {
        const QString path = getAvailableImagePath(work);
        if (!path.isEmpty())
            image.load(path);
    } else if (!work.isEmpty()) {
        // "/a/btn.png/4,1" splits into the file "/a/btn.png", count 4 and index 1.
        const int slash = work.lastIndexOf(QLatin1Char('/'));
        const QString base = work.left(slash);
        const QStringList parts = work.mid(slash + 1).split(QLatin1Char(','));
        const QString path = getAvailableImagePath(base);
        if (parts.size() >= 2) {
            const int count = parts.at(0).trimmed().toInt();
            const int index = parts.at(1).trimmed().toInt();
            QImage strip;
            if (!path.isEmpty() && strip.load(path)) {
                const int sw = strip.width();
                const int sh = strip.height();
                // A positive count stacks frames vertically, a negative one sets them side by
                // side; the index starts at 0. Count 4, index 1 on a 20 by 80 strip copies (0, 20,
                // 20, 20). A count of 0, also the result of text that is no number, leaves the
                // image null.
                if (count >= 1) {
                    image = strip.copy(0, sh * index / count, sw, sh / count);
                } else if (count <= -1) {
                    const int n = -count;
                    image = strip.copy(sw * index / n, 0, sw / n, sh);
                }
            }
        } else if (!path.isEmpty()) {
            image.load(path);
        }
    }
    if (size)
        *size = image.size();

    if (mask) {
        if (!image.isNull()) {
            QPixmap maskPixmap = *mask;
            if (maskPixmap.size() != image.size())
                maskPixmap = maskPixmap.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QImage target = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // A mask that failed to load is null here, and the image stays unmasked.
            if (!maskPixmap.isNull()) {
                QPainter painter(&target);
                // Keeps the image's colours and multiplies its alpha by the mask's; the mask's own
                // colours do not matter.
                painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                painter.drawPixmap(0, 0, maskPixmap);
            }
            image = target;
        }
        delete mask;
    }
    return image;
}
