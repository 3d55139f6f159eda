#pragma once

#include "VdGlobal.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QQmlContext>
#include <QRect>
#include <QSet>
#include <QUrl>
#include <QVariant>
#include <QWindow>

class QQuickItem;
class QQuickWindow;
class VdBaseWindow;

// The handle of one top-level window described by a QML file whose root is a
// BaseWindow. create() builds the window item through the factory; the view
// publishes itself to the QML as "ViewObject", relays activation and
// visibility, decides what a close does (destroy, refuse through
// beforeCloseWindow, or only hide) and deletes itself once its window is
// destroyed. All views are registered; the first one made while none is the
// main window. GUI thread only.
class VDGUI_EXPORT QmlView : public QObject
{
    Q_OBJECT
public:
    explicit QmlView(const QUrl &qml);
    ~QmlView() override;

    static QmlView *mainWindow();

    virtual bool create();
    void show(bool center = false);
    void show(QPoint pos);
    void exec();
    void exec(QPoint pos);
    void close();
    void hide();
    void showNormal();
    void showMaximized();
    void showMinimized();
    void activateWindow();
    void requestActivate();
    void center(bool onParent);

    double x() const;
    double y() const;
    void setX(double x);
    void setY(double y);
    QPoint position() const;
    void move(const QPoint &pos);
    double width() const;
    double height() const;
    void resize(const QSize &size);
    QRect geometry() const;
    double contentItemX() const;
    double contentItemY() const;
    void setContentItemX(double x);
    void setContentItemY(double y);
    double opacity() const;
    void setOpacity(double opacity);

    unsigned long flags() const;
    void setFlags(unsigned long flags);
    void addWindowFlags(Qt::WindowFlags flags);
    void setIcon(const QIcon &icon);
    QString windowTitle() const;
    void setWindowTitle(const QString &title);
    unsigned int winId() const;
    bool isVisible() const;
    bool isWindowBlocked() const;
    void setParentWindow(QmlView *parent);
    void setParentWindow(VdBaseWindow *parent);
    void setDestoryAfterClosing(bool destroy);

    VdBaseWindow *baseWindowItem() const;
    QQuickItem *getBaseItem() const;
    QQuickItem *findItem(const QString &name) const;
    QPoint getItemPosition(const QString &name) const;
    QVariant windowProperty(const char *name) const;
    void setWindowProperty(const char *name, const QVariant &value);
    // Never reach the window item: use windowProperty/setWindowProperty.
    QVariant property(const char *name) const;
    void setProperty(const char *name, const QVariant &value);
    void setContextProperty(const QString &name, const QVariant &value);
    void setContextProperty(const QString &name, QObject *object);

signals:
    void windowClosed(QmlView *window = nullptr);
    void activeChanged();
    void visibilityChanged(QWindow::Visibility visibility);

public slots:
    virtual void beforeCloseWindow(bool &accept);
    void onClosing(bool &skip);
    void onBeforeDestroy();
    void onAfterDestroy();
    void onViewDestroyed() { }
    void refresh() { }
    void reset() { }

protected:
    QPointer<QWindow> window() const;
    QPointer<QQuickWindow> quickWindow() const;

private:
    void CheckAndCreate() { }
    QWindow *nativeWindow() const;

    QUrl m_source;
    QPointer<QQmlContext> m_context;
    bool m_created = false;
    unsigned long m_pendingFlags = 0;
    bool m_destroyAfterClosing = true;
    QPointer<VdBaseWindow> mWindow;
    bool m_closing = false;
    QString m_tag;

    static QSet<QmlView *> sViews;
    static QmlView *sMainWindow;
};

Q_DECLARE_METATYPE(QmlView *)
