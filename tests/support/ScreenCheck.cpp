/*
 * Finds items of a Qt Quick window by object name, cuts their area out of a screenshot and reads
 * the text there with the tesseract program. Item rectangles are in device pixels, so crop()
 * expects a picture that grab() took of the same window. readText() tries up to three forms of a
 * picture and returns the first reading that is not empty.
 */
#include "ScreenCheck.h"

#include <QBuffer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <algorithm>

namespace ScreenCheck {

QImage grab(QQuickWindow *window)
{
    return window ? window->grabWindow() : QImage();
}

namespace {
// Searches depth first, so an item comes before its children and the first match wins. An item
// under a hidden parent is not visible either, so skipping the whole branch loses nothing.
QQuickItem *findVisible(QQuickItem *item, const QString &objectName)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVisible(child, objectName))
            return found;
    }
    return nullptr;
}

// Goes on below a match, unlike findVisible(), so nested items of the same name are all collected.
void collectVisible(QQuickItem *item, const QString &objectName, QList<QQuickItem *> &out)
{
    if (!item->isVisible())
        return;
    if (item->objectName() == objectName)
        out << item;
    for (QQuickItem *child : item->childItems())
        collectVisible(child, objectName, out);
}
} // namespace

QQuickItem *findItem(QQuickWindow *window, const QString &objectName)
{
    return window ? findVisible(window->contentItem(), objectName) : nullptr;
}

QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &objectName)
{
    QList<QQuickItem *> out;
    if (root)
        collectVisible(root, objectName, out);
    // Left to right by scene position, since the items may have different parents and their own x
    // values would not compare.
    std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).x() < b->mapToScene(QPointF()).x();
    });
    return out;
}

QRect itemRect(QQuickWindow *window, const QString &objectName)
{
    QQuickItem *item = findItem(window, objectName);
    if (!item)
        return QRect();
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // Scene units become pixels: at ratio 2 the corners (10, 5) and (110, 45) turn into (20, 10)
    // and (220, 90).
    const qreal ratio = window->effectiveDevicePixelRatio();
    const QRect pixels(QPointF(scene.topLeft() * ratio).toPoint(),
                       QPointF(scene.bottomRight() * ratio).toPoint());
    // An item wholly outside the window leaves an empty rectangle, for which crop() returns a null
    // image.
    return pixels.intersected(QRect(QPoint(0, 0), window->size() * ratio));
}

QImage crop(const QImage &grab, QQuickWindow *window, const QString &objectName)
{
    const QRect rect = itemRect(window, objectName);
    return rect.isEmpty() ? QImage() : grab.copy(rect);
}

// Keeps letters and digits but no spaces, punctuation or symbols: "Hello, 5 + 3!" becomes
// "Hello53". Expected text must pass through here too before it is compared with a readText()
// result.
QString comparable(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (!c.isSpace() && !c.isPunct() && !c.isSymbol())
            out += c;
    }
    return out;
}

namespace {
// Tesseract's output for `input` (a file name, or "stdin" with `png` written
// to it); one OpenMP thread, since many suites read screens at the same time
// and Tesseract's own threads then only slow each other down.
QString runTesseract(const QString &input, const QByteArray &png, const QString &languages,
                     const QString &layout)
{
    QProcess tesseract;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    tesseract.setProcessEnvironment(env);
    tesseract.start(QStringLiteral("tesseract"),
                    { input, QStringLiteral("stdout"), QStringLiteral("-l"), languages,
                      QStringLiteral("--psm"), layout });
    // A program that does not start or finish in time gives an empty string, just like a picture
    // without text.
    if (!tesseract.waitForStarted(10000))
        return QString();
    if (!png.isEmpty())
        tesseract.write(png);
    // Marks the end of the picture; without it Tesseract would go on waiting for input.
    tesseract.closeWriteChannel();
    if (!tesseract.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(tesseract.readAllStandardOutput());
}

QString tesseractLine(const QImage &image, const QString &languages)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Layout 7 makes Tesseract treat the picture as a single line of text.
    return comparable(runTesseract(QStringLiteral("stdin"), png, languages, QStringLiteral("7")));
}
} // namespace

QString readFile(const QString &png, const QString &languages, const QString &layout)
{
    // Only white space goes here; punctuation and symbols stay, unlike in readText().
    QString text = runTesseract(png, QByteArray(), languages, layout);
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

QString readText(const QImage &image, const QString &languages)
{
    if (image.isNull())
        return QString();
    // Tesseract reads the screen's antialiased text best untouched; a tight
    // crop on a gradient reads better on a margin of its own edge colour.
    const QString plain = tesseractLine(image, languages);
    if (!plain.isEmpty())
        return plain;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // 12 pixels on each side: a 100 by 20 picture becomes 124 by 44. The top left pixel gives the
    // margin its colour.
    QImage framed(rgb.size() + QSize(24, 24), QImage::Format_RGB32);
    framed.fill(rgb.pixel(0, 0));
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x)
            framed.setPixel(x + 12, y + 12, rgb.pixel(x, y));
    }
    const QString onMargin = tesseractLine(framed, languages);
    if (!onMargin.isEmpty())
        return onMargin;
    // Small text (a window zoomed below its design size) reads at twice the size.
    return tesseractLine(framed.scaled(framed.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                         languages);
}

// Compares each pixel with the top left one, not with its neighbour, so a slow gradient is noticed
// too: at tolerance 8 a channel running from 100 to 109 gives false. Alpha is ignored, and a null
// image counts as one colour.
bool isOneColour(const QImage &image, int tolerance)
{
    if (image.isNull())
        return true;
    // The conversion gives 32 bits a pixel, which the cast of the scan line below relies on.
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (qAbs(qRed(line[x]) - qRed(first)) > tolerance
                || qAbs(qGreen(line[x]) - qGreen(first)) > tolerance
                || qAbs(qBlue(line[x]) - qBlue(first)) > tolerance)
                return false;
        }
    }
    return true;
}

} // namespace ScreenCheck
