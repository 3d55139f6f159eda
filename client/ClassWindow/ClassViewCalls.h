#pragma once

#include <QGenericArgument>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QQuickView;

// The classroom views reach their owners (the class window, the lobby window,
// the door keeper) by slot name, so that a view depends only on the names it
// calls and a test can stand in for an owner with an object of its own.
// GUI thread only.
namespace ClassViewCalls {

// Calls `method` on `target` at once; logs and returns false when the target
// is null or has no such invokable.
bool call(QObject *target, const char *method, QGenericArgument a0 = QGenericArgument(),
          QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
          QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument(),
          QGenericArgument a5 = QGenericArgument(), QGenericArgument a6 = QGenericArgument(),
          QGenericArgument a7 = QGenericArgument(), QGenericArgument a8 = QGenericArgument());

// Sets the view's QML source ("ClassWindow/Toast.qml" under the QML
// resources) and logs the errors when it does not load. The root item's
// property "view" is set to the view first: a file named like its view's
// context property (ClassToastView.qml and "ClassToastView") sees its own
// type under that name, so its QML reaches the view through root.view.
void loadQml(QQuickView *view, const QString &file, QVariantMap initial = {});

// For a see-through view over the lesson: where the screen does not blend
// translucent windows, the view is shaped to what it paints (VdWindowShape),
// so that the page and the tiles stay in sight around it. Publishes the
// shape to the view's QML as "WindowShape" (its `composited` says whether a
// dimming film would blend). Call before loadQml.
void shapeToPaint(QQuickView *view);

} // namespace ClassViewCalls
