#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class QQuickItem;
class QQuickWindow;

// The screen checks of the view tests: grab the real window as shown, crop
// it to a named item, read the crop's text back with Tesseract and tell a
// picture from a flat area. GUI thread only (library tovrel_screencheck).
namespace ScreenCheck {

// The window's content as it is on screen now.
QImage grab(QQuickWindow *window);

// The visible item of that object name (the first in item order); null when
// there is none.
QQuickItem *findItem(QQuickWindow *window, const QString &objectName);

// The visible items of that object name under root (delegates have no
// QObject parent, so the visual tree is walked), left to right on screen.
QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &objectName);

// The item's rectangle in the grab's pixels, cut to the window; empty when
// the item is missing or hidden.
QRect itemRect(QQuickWindow *window, const QString &objectName);

// The grab cut to the item (an empty image when it is missing).
QImage crop(const QImage &grab, QQuickWindow *window, const QString &objectName);

// What Tesseract reads in the image as one line of text (`languages` as its
// -l takes them), with white space and punctuation removed.
QString readText(const QImage &image, const QString &languages = QStringLiteral("eng+chi_sim"));

// What Tesseract reads in the PNG file `png` (`layout` as its --psm takes
// it), with white space removed and punctuation kept; empty when Tesseract
// is missing or fails.
QString readFile(const QString &png, const QString &languages, const QString &layout = QStringLiteral("6"));

// The text as readText compares it: no white space, no punctuation.
QString comparable(const QString &text);

// True when every pixel is within `tolerance` of the first in each channel.
bool isOneColour(const QImage &image, int tolerance = 6);

} // namespace ScreenCheck
