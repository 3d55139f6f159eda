#include "Renderer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QRasterWindow>

#include <map>

namespace rtcsim {
namespace {

class FrameWindow : public QRasterWindow
{
public:
    explicit FrameWindow(QWindow *parent)
        : QRasterWindow(parent)
    {
    }
    // `drawn` runs once the frame is painted.
    void setFrame(const QImage &image, std::function<void()> drawn)
    {
        m_image = image;
        if (drawn)
            m_drawn = std::move(drawn);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (m_image.isNull())
            p.fillRect(QRect(QPoint(), size()), Qt::black);
        else
            p.drawImage(QRect(QPoint(), size()), m_image);
        if (!m_image.isNull() && m_drawn) {
            std::function<void()> drawn = std::move(m_drawn);
            m_drawn = nullptr;
            drawn();
        }
    }

private:
    QImage m_image;
    std::function<void()> m_drawn;
};

struct Binding
{
    QPointer<QWindow> parent;
    bool foreign = false; // a wrapper of ours, deleted with the binding
    // The view was one of this process's own windows: once that window is
    // gone (a tile closed at the leave), its id names a destroyed native
    // window, and a frame still on its way must not wrap it as a foreign one
    // (that would make, show and destroy a child of a window that no longer
    // exists).
    bool own = false;
    QPointer<FrameWindow> window;
};

QWindow *ownWindow(WId view)
{
    for (QWindow *w : QGuiApplication::allWindows()) {
        if (w->handle() && w->winId() == view)
            return w;
    }
    return nullptr;
}

// The view as a window: one of this process's own when it has it, else a
// wrapper of the foreign native window.
QWindow *windowOf(WId view, bool *foreign)
{
    if (QWindow *w = ownWindow(view)) {
        *foreign = false;
        return w;
    }
    *foreign = true;
    return QWindow::fromWinId(view);
}

// GUI thread only.
std::map<WId, Binding> &bindings()
{
    static std::map<WId, Binding> map;
    return map;
}

void dropBinding(WId view)
{
    auto it = bindings().find(view);
    if (it == bindings().end())
        return;
    delete it->second.window.data();
    if (it->second.foreign)
        delete it->second.parent.data();
    // An own view's entry stays (without windows), so that late frames for
    // its id find only an own window of that id again.
    if (it->second.own)
        it->second.parent = nullptr;
    else
        bindings().erase(it);
}

// The frame windows and wrappers still bound when the application object goes
// (a view that was never unbound) go with it, while windows can still be
// destroyed.
bool g_dropAllQueued = false;

void dropAllBindings()
{
    for (auto &entry : bindings()) {
        delete entry.second.window.data();
        if (entry.second.foreign)
            delete entry.second.parent.data();
    }
    bindings().clear();
    g_dropAllQueued = false;
}

} // namespace

void renderFrame(WId view, const QImage &image, std::function<void()> drawn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!view || !qobject_cast<QGuiApplication *>(app))
        return;
    QMetaObject::invokeMethod(
        app,
        [view, image, drawn] {
            if (!g_dropAllQueued) {
                qAddPostRoutine(dropAllBindings);
                g_dropAllQueued = true;
            }
            Binding &b = bindings()[view];
            if (!b.parent) {
                delete b.window.data();
                if (b.own)
                    b.parent = ownWindow(view);
                else
                    b.parent = windowOf(view, &b.foreign);
                b.own = b.own || (b.parent && !b.foreign);
            }
            if (!b.parent)
                return;
            if (!b.window) {
                b.window = new FrameWindow(b.parent);
                b.window->setGeometry(QRect(QPoint(0, 0), b.parent->size()));
                b.window->show();
            } else if (b.window->size() != b.parent->size()) {
                b.window->setGeometry(QRect(QPoint(0, 0), b.parent->size()));
            }
            b.window->setFrame(image, drawn);
        },
        Qt::QueuedConnection);
}

void unbindView(WId view)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!view || !qobject_cast<QGuiApplication *>(app))
        return;
    QMetaObject::invokeMethod(
        app, [view] { dropBinding(view); }, Qt::QueuedConnection);
}

} // namespace rtcsim
