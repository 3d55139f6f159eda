#pragma once

// Small helpers of the classroom view suites: items by object name, clicks
// on them, grabs kept for a person to look at, and the OCR read-back.
#include "GrabKeep.h"
#include "ScreenCheck.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QtTest>

namespace ViewTest {

// An item by object name in the visual tree (Repeater delegates have no
// object parent, so findChild alone misses them).
inline QQuickItem *findItem(QQuickItem *from, const QString &name)
{
    if (!from)
        return nullptr;
    if (from->objectName() == name)
        return from;
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

inline QQuickItem *item(QQuickView &view, const QString &name)
{
    if (QQuickItem *found = findItem(view.rootObject(), name))
        return found;
    return view.rootObject() ? view.rootObject()->findChild<QQuickItem *>(name) : nullptr;
}

// Any object of the QML by name (timers, animations).
inline QObject *object(QQuickView &view, const QString &name)
{
    return view.rootObject() ? view.rootObject()->findChild<QObject *>(name) : nullptr;
}

inline QPoint centreOf(QQuickItem *it)
{
    return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
}

inline bool click(QQuickView &view, const QString &name)
{
    QQuickItem *it = item(view, name);
    if (!it || !it->isVisible())
        return false;
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centreOf(it));
    return true;
}

inline bool flat(const QImage &image)
{
    return ScreenCheck::isOneColour(image, 0);
}

// What Tesseract reads in the image (simplified Chinese and English), blanks
// removed; empty when tesseract is missing.
inline QString ocr(const QString &png)
{
    if (QStandardPaths::findExecutable("tesseract").isEmpty())
        return QString();
    return ScreenCheck::readFile(png, QStringLiteral("chi_sim+eng"));
}

// Grabs the view, saves it in `dir` as `name` and keeps it (TOVREL_GRAB_DIR).
inline QImage grab(QQuickView &view, const QString &dir, const QString &name)
{
    QTest::qWait(300); // pictures load asynchronously
    const QImage shot = view.grabWindow();
    shot.save(dir + "/" + name);
    GrabKeep::keep(shot, name);
    return shot;
}

} // namespace ViewTest
