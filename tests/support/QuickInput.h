#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QWindow>
#include <QtTest>

// Clicks and typing as a child does them, on the items of a Qt Quick window.
namespace QuickInput {

// A left click at the centre of the item; false without an item.
inline bool click(QWindow *window, QQuickItem *item)
{
    if (!window || !item)
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

// Key clicks for ASCII; other characters arrive as key events with their text.
inline void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(window, c.toLatin1());
        } else {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(window, &press);
            QCoreApplication::sendEvent(window, &release);
        }
    }
}

} // namespace QuickInput
