/*
 * Offers stateless helpers for mapping item coordinates, creating fonts, handling skin image paths
 * and checking hotkey texts. The shorter overloads fill in defaults and end in the fullest one.
 * For images, qmlResourcePathToGuiPath() first strips the URL prefixes and then falls back to the
 * default skin when the file is missing.
 */
#include "VdApi.h"

#include "FontInfo.h"

#ifndef VDGUI_SHARED_COPY
#include "VdApplication.h"
#endif

#include <QDebug>
#include <QFileInfo>
#include <QFontMetrics>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickWindow>

namespace {
QString skinImageProtocol()
{
#ifdef VDGUI_SHARED_COPY
    // The programs compile this class in without the library's application object.
    return QStringLiteral("image://tileimage/");
#else
    return VdApplication::imageProtocal();
#endif
}
} // namespace

VdApi::VdApi(QObject *parent)
    : QObject(parent)
{
}

VdApi::~VdApi() = default;

// An item that is null or not yet in a window gives (0, 0), which callers cannot tell from the
// scene's origin.
QPoint VdApi::mapToScene(QQuickItem *item, QPoint pt)
{
    if (!item || !item->window())
        return QPoint(0, 0);
    return item->mapToScene(QPointF(pt)).toPoint();
}

QPoint VdApi::mapToScene(QQuickItem *item)
{
    return mapToScene(item, QPoint(0, 0));
}

QPoint VdApi::mapToGlobal(QQuickItem *item, QPoint pt)
{
    if (!item || !item->window())
        return QPoint(0, 0);
    const QPoint scenePoint = item->mapToScene(QPointF(pt)).toPoint();
    QQuickWindow *window = item->window();
    // A scene rendered off screen (a layered window) lies in the window its
    // render control names.
    QPoint offset;
    if (QWindow *renderWindow = QQuickRenderControl::renderWindowFor(window, &offset))
        return renderWindow->mapToGlobal(scenePoint + offset);
    return window->mapToGlobal(scenePoint);
}

QPoint VdApi::mapToGlobal(QQuickItem *item)
{
    return mapToGlobal(item, QPoint(0, 0));
}

QPoint VdApi::getPosition(QQuickItem *item)
{
    return mapToGlobal(item, QPoint(0, 0));
}

FontInfo *VdApi::VdFont(QString family, QString color, int pixelSize, bool bold)
{
    return FontInfo::createFontInfo(family, color, pixelSize, bold);
}

FontInfo *VdApi::VdFont(QString family, QString color, int pixelSize)
{
    return VdFont(family, color, pixelSize, false);
}

FontInfo *VdApi::VdFont(QString family, QString color)
{
    return VdFont(family, color, 12, false);
}

// Size 12 is in pixels here, whereas getTextMetrics() takes points, so the two sizes are not
// interchangeable.
FontInfo *VdApi::VdFont(QString family)
{
    return VdFont(family, QStringLiteral("#aeaeae"), 12, false);
}

FontInfo *VdApi::VdFont()
{
    return VdFont(QStringLiteral("宋体"), QStringLiteral("#aeaeae"), 12, false);
}

QString VdApi::makeMaskImageRequestURL(QString sourceImage, QString maskImage)
{
    return skinImageProtocol() + QStringLiteral("&mask:") + maskImage + QLatin1Char('&') + sourceImage;
}

QSize VdApi::getTextMetrics(QString fontName, int fontSize, QString text)
{
    QFont font(fontName);
    font.setPointSize(fontSize);
    const QFontMetrics metrics(font);
    // The width is that of the text on a single line. The height is that of the font and does not
    // depend on the text.
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

// Walks the visual tree level by level, starting with the item itself, and leaves other types of
// item untouched.
void VdApi::disableInputMethod(QQuickItem *item, bool disable)
{
    QList<QQuickItem *> level { item };
    while (!level.isEmpty()) {
        QList<QQuickItem *> next;
        for (QQuickItem *current : qAsConst(level)) {
            if (!current)
                continue;
            // Compared by prefix because QML appends a suffix such as _QMLTYPE_3 to the class name
            // of a type written in QML.
            if (QLatin1String(current->metaObject()->className()).startsWith(QLatin1String("TextInput")))
                current->setFlag(QQuickItem::ItemAcceptsInputMethod, !disable);
            next += current->childItems();
        }
        level = next;
    }
}

bool VdApi::isKeyCombination(QString keySequenceString)
{
    return keySequenceString.contains(QLatin1Char('+'));
}

// A text with n plus signs names n + 1 keys, so maxNum is the largest number of keys allowed.
// "Ctrl+Shift+A" has two signs: too many for 2, accepted for 3.
bool VdApi::isTooManyHotkeys(QString key, int maxNum)
{
    return key.count(QLatin1Char('+')) >= maxNum;
}

// Swaps the skin directory after "resp/" for "default" when the file is missing:
// "/a/resp/blue/x.png" has its skin name at 8 with length 4 and becomes "/a/resp/default/x.png".
// The new path is not checked for existence.
QString VdApi::getAvailableImagePath(const QString &path)
{
    if (QFileInfo::exists(path))
        return path;
    const int i = path.lastIndexOf(QLatin1String("resp"));
    const int start = i + 5;
    if (start > path.size())
        return QString();
    const int j = path.indexOf(QLatin1Char('/'), start);
    const int length = (j < 0 ? path.size() : j) - start;
    // The missing file was already the default skin's, so there is nothing left to fall back on.
    if (path.midRef(start, length) == QLatin1String("default"))
        return QString();
    QString result = path;
    return result.replace(start, length, QStringLiteral("default"));
}

QString VdApi::qmlResToNativePath(const QString &url)
{
    QString path = url;
    if (path.startsWith(QLatin1String("image://tileimage/")))
        path.remove(0, int(qstrlen("image://tileimage/")));
    // "file://" only, so that the "/" of an absolute Linux path stays.
    if (path.startsWith(QLatin1String("qrc")))
        path.remove(0, 3);
    else if (path.startsWith(QLatin1String("file://")))
        path.remove(0, int(qstrlen("file://")));
    return path;
}

QString VdApi::qmlResourcePathToGuiPath(const QString &url)
{
    return getAvailableImagePath(qmlResToNativePath(url));
}

QImage VdApi::loadImage(QString path)
{
    QImage image;
    // Opaque images gain an alpha channel; images that have one keep their format. A failed load
    // returns a null image.
    if (image.load(path) && !image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_ARGB32);
    return image;
}

void VdApi::printMemoryInfo()
{
    vdPrintMemoryInfo();
}
