/*
 * Wraps Qt's call by name and QML loading so that a failure leaves a log line instead of passing
 * silently. The order matters for a view: its context properties and initial properties have to be
 * in place before the source is set.
 */
#include "ClassWindow/ClassViewCalls.h"

#include "BaseWindow/WindowUrls.h"
#include "common/ClientLog.h"

#include "VdWindowShape.h"

#include <QMetaObject>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickView>

namespace ClassViewCalls {

bool call(QObject *target, const char *method, QGenericArgument a0, QGenericArgument a1, QGenericArgument a2,
          QGenericArgument a3, QGenericArgument a4, QGenericArgument a5, QGenericArgument a6,
          QGenericArgument a7, QGenericArgument a8)
{
    if (!target) {
        LOG_WARN("[CLIENT] class view call %s without a receiver", method);
        return false;
    }
    // A direct connection runs the slot before this returns, in the calling thread.
    // Default-constructed arguments carry no name and count as absent.
    const bool ok
        = QMetaObject::invokeMethod(target, method, Qt::DirectConnection, a0, a1, a2, a3, a4, a5, a6, a7, a8);
    if (!ok)
        LOG_WARN("[CLIENT] class view call %s not taken by %s", method, target->metaObject()->className());
    return ok;
}

void loadQml(QQuickView *view, const QString &file, QVariantMap initial)
{
    // The map is the function's own copy, so the caller's stays unchanged; a "view" entry passed
    // in by the caller is replaced.
    initial.insert(QStringLiteral("view"), QVariant::fromValue<QObject *>(view));
    view->setInitialProperties(initial);
    view->setSource(getQmlUrl(file));
    if (view->status() == QQuickView::Error) {
        for (const QQmlError &error : view->errors())
            LOG_ERROR("[CLIENT] %s qml error: %s", qPrintable(file), error.toString().toUtf8().constData());
    }
}

void shapeToPaint(QQuickView *view)
{
    auto *shape = new VdWindowShape(view);
    view->rootContext()->setContextProperty(QStringLiteral("WindowShape"), shape);
}

} // namespace ClassViewCalls
