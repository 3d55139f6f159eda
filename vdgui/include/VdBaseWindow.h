#pragma once

#include "VdGlobal.h"

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QSize>

class QLayerWindow;
class QWindow;
class QQuickWindow;

// The QML element "BaseWindow": an item that, once its declaration is
// complete, creates its own frameless native window (a translucent
// QQuickWindow, or a QLayerWindow where windows have no alpha), moves into it
// and mirrors it: geometry, visibility, activation, title, modality, limits.
// A band of resizeBorderWidth pixels along the edges resizes the window
// (QWindow::startSystemResize, or following the mouse without a window
// manager). Closing asks QML through closing(); it is held back while a modal
// window blocks this one; the item and its window go on a later turn of the
// event loop. GUI thread only.
class VDGUI_EXPORT VdBaseWindow : public QQuickItem, public QAbstractNativeEventFilter
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *activeFocusItem READ activeFocusItem NOTIFY activeFocusItemChanged)
    Q_PROPERTY(int x READ getX WRITE setX NOTIFY xChanged)
    Q_PROPERTY(int y READ getY WRITE setY NOTIFY yChanged)
    Q_PROPERTY(int width READ getWidth WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(int height READ getHeight WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(bool visible READ getVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool isChildWindow READ isChildWindow WRITE setIsChildWindow NOTIFY isChildWindowChanged)
    Q_PROPERTY(bool modal READ modal WRITE setModal NOTIFY modalChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QObject *window READ window NOTIFY windowChanged)
    Q_PROPERTY(VdBaseWindow *parentWindow READ parentWindow WRITE setParentWindow NOTIFY parentWindowChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool resizable READ resizable WRITE setResizable NOTIFY resizableChanged)
    Q_PROPERTY(bool isResizing READ isResizing NOTIFY isResizingChanged)
    Q_PROPERTY(
        bool closeOnInActive READ closeOnInActive WRITE setCloseOnInActive NOTIFY closeOnInActiveChanged)
    Q_PROPERTY(QSize maximumSize READ maximumSize WRITE setMaximumSize NOTIFY maximumSizeChanged)
    Q_PROPERTY(QSize minimumSize READ minimumSize WRITE setMinimumSize NOTIFY minimumSizeChanged)
    Q_PROPERTY(int resizeBorderWidth READ resizeBorderWidth WRITE setResizeBorderWidth NOTIFY
                   resizeBorderWidthChanged)
    Q_PROPERTY(bool windowBlocked READ windowBlocked NOTIFY windowBlockedChanged)
    Q_PROPERTY(bool showhideAnimation READ showhideAnimation WRITE setShowhideAnimation NOTIFY
                   showhideAnimationChanged)
    Q_PROPERTY(bool showWithoutActivating READ showWithoutActivating WRITE setShowWithoutActivating NOTIFY
                   showWithoutActivatingChanged)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY borderWidthChanged)
    Q_PROPERTY(bool destoryAfterRecvClosing READ destoryAfterRecvClosing WRITE setDestoryAfterRecvClosing
                   NOTIFY destoryAfterRecvClosingChanged)

public:
    // Hit-test answers, with the values of the Windows codes.
    enum HitTest {
        HitClient = 1,
        HitCaption = 2,
        HitLeft = 10,
        HitRight = 11,
        HitTop = 12,
        HitTopLeft = 13,
        HitTopRight = 14,
        HitBottom = 15,
        HitBottomLeft = 16,
        HitBottomRight = 17
    };

    explicit VdBaseWindow(QQuickItem *parent = nullptr);
    ~VdBaseWindow() override;

    // What a point (window coordinates) of a W x H window answers; HitCaption
    // is the caption strip, which nothing acts on (the strip does not move
    // the window).
    static HitTest hitTest(const QPoint &pos, const QSize &size, int border, bool maximized);
    // The geometry a maximised window takes: the available area grown by
    // borderWidth on each side when resizable, else its own geometry.
    static QRect maximizedGeometry(const QRect &available, const QRect &current, double borderWidth,
                                   bool resizable);

    QQuickItem *activeFocusItem() const;
    int getX() const;
    int getY() const;
    int getWidth() const;
    int getHeight() const;
    bool getVisible() const;
    void setX(int x);
    void setY(int y);
    void setWidth(int w);
    void setHeight(int h);
    void setVisible(bool visible);
    bool isChildWindow() const { return m_isChildWindow; }
    void setIsChildWindow(bool child) { m_isChildWindow = child; }
    bool modal() const { return m_modal; }
    void setModal(bool modal);
    QString title() const;
    void setTitle(const QString &title);
    VdBaseWindow *parentWindow() const { return m_parentWindow.data(); }
    void setParentWindow(VdBaseWindow *parent);
    bool active() const;
    void setActive(bool active);
    bool resizable() const { return m_resizable; }
    void setResizable(bool resizable);
    bool isResizing() const { return m_isResizing; }
    bool closeOnInActive() const { return m_closeOnInActive; }
    void setCloseOnInActive(bool close);
    QSize maximumSize() const { return m_maximumSize; }
    void setMaximumSize(const QSize &size);
    QSize minimumSize() const { return m_minimumSize; }
    void setMinimumSize(const QSize &size);
    int resizeBorderWidth() const { return m_resizeBorderWidth; }
    void setResizeBorderWidth(int width);
    bool windowBlocked() const { return m_windowBlocked; }
    void setWindowBlocked(bool blocked);
    bool showhideAnimation() const { return m_showhideAnimation; }
    // Stores and emits: true lets the show and close fades run.
    void setShowhideAnimation(bool animate);
    bool showWithoutActivating() const { return m_showWithoutActivating; }
    void setShowWithoutActivating(bool value);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    bool destoryAfterRecvClosing() const { return m_destoryAfterRecvClosing; }
    void setDestoryAfterRecvClosing(bool value) { m_destoryAfterRecvClosing = value; }

    void center();
    bool checkHandle();
    void setGeometry(int x, int y, int w, int h);
    QQuickWindow *quickWindow() const;
    void updateLater();
    void init() { }

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

    // Invalidates the layered window of every live item (library teardown).
    static void clearBaseWindowRes();

signals:
    void activeChanged();
    void activeFocusItemChanged();
    void xChanged();
    void yChanged();
    void widthChanged();
    void heightChanged();
    void visibleChanged();
    // A handler that sets skiped to true keeps the window open. QML handlers
    // cannot write through the reference: only C++ receivers (such as
    // QmlView) can veto a close.
    void closing(bool &skiped);
    void isChildWindowChanged();
    void windowChanged();
    void parentWindowChanged();
    void modalChanged();
    void resizableChanged();
    void isResizingChanged();
    void minimumSizeChanged();
    void maximumSizeChanged();
    void resizeBorderWidthChanged();
    void titleChanged();
    void closeOnInActiveChanged();
    void windowBlockedChanged();
    void showhideAnimationChanged();
    void startClosing();
    void startShowing();
    void showWithoutActivatingChanged();
    void borderWidthChanged();
    void beforeDestroy();
    void afterDestroy();
    void destoryAfterRecvClosingChanged();

public slots:
    QObject *window() const;
    void onGeometryChanged(QRect newRect, QRect oldRect);
    void onWindowHeightChanged(int height);
    void onWindowWidthChanged(int widht);
    void restoreActiveAndFocus() { }
    void alert(int msec);
    void lower();
    void raise();
    void close();
    void hide();
    void requestActivate();
    void show();
    void showFullScreen();
    void showMinimized();
    void showMaximized();
    void showNormal();
    void setModality(Qt::WindowModality modality) { Q_UNUSED(modality) }
    void setSize(QSize size);
    void hideItem();
    void showItem();
    void destroyLater();

protected:
    void componentComplete() override;

private slots:
    void destory();

private:
    bool handleResizeBand(QEvent *event);
    void applyGeometry(const QRect &rect);

    bool m_layered = false;
    QWindow *m_window = nullptr;
    QLayerWindow *m_layerWindow = nullptr;
    bool m_isChildWindow = false;
    QPointer<VdBaseWindow> m_parentWindow;
    bool m_modal = false;
    bool m_resizable = true;
    bool m_isResizing = false;
    QSize m_minimumSize;
    QSize m_maximumSize;
    int m_resizeBorderWidth = 5;
    QString m_title;
    bool m_closeOnInActive = false;
    bool m_closeRequested = false;
    bool m_windowBlocked = false;
    bool m_showhideAnimation = false;
    bool m_fadingOut = false;
    bool m_showWithoutActivating = false;
    bool m_complete = false;
    double m_borderWidth = 0.0;
    bool m_destoryAfterRecvClosing = true;
    // Resizing by following the mouse, when no window manager takes it.
    Qt::Edges m_dragEdges;
    QPoint m_dragStart;
    QRect m_dragGeometry;

    static QSet<VdBaseWindow *> sAllWindows;
};
