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
    void setFrame(const QImage &image)
    {
        m_image = image;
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
    }

private:
    QImage m_image;
};

struct Binding
{
    QWindow *foreign = nullptr;
    QPointer<FrameWindow> window;
};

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
    delete it->second.foreign;
    bindings().erase(it);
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
            Binding &b = bindings()[view];
            if (!b.foreign)
                b.foreign = QWindow::fromWinId(view);
            if (!b.foreign)
                return;
            if (!b.window) {
                b.window = new FrameWindow(b.foreign);
                b.window->setGeometry(QRect(QPoint(0, 0), b.foreign->size()));
                b.window->show();
            } else if (b.window->size() != b.foreign->size()) {
                b.window->setGeometry(QRect(QPoint(0, 0), b.foreign->size()));
            }
            b.window->setFrame(image);
            if (drawn && b.window->isExposed())
                drawn();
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
