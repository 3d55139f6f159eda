// The shape of a see-through Qt Quick window on a screen without a
// compositing manager (Xvfb): only its painted pixels cover what lies below.
// Under a compositor (a stand-in that owns _NET_WM_CM_S<screen>) the window
// is left as it is. Grabs are of the screen, as a person sees it.
#include "GrabKeep.h"
#include "VdWindowShape.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QRasterWindow>
#include <QScreen>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {
// A window in one flat colour, the backdrop that the shaped window covers.
class Backdrop : public QRasterWindow
{
public:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::green); }
};

// Owns _NET_WM_CM_S<screen> for as long as it lives, as a compositing
// manager would.
class CompositorStandIn
{
public:
    CompositorStandIn()
    {
        int screen = 0;
        m_c = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(m_c))
            return;
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_screen_t *root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        const xcb_window_t owner = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, owner, root->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (atom)
            xcb_set_selection_owner(m_c, owner, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        xcb_flush(m_c);
        xcb_aux_sync();
    }
    ~CompositorStandIn() { xcb_disconnect(m_c); }

private:
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }
    xcb_connection_t *m_c = nullptr;
};

// A see-through view: a red box and a blue disc on nothing, over a film that
// only shows where the screen blends it.
std::unique_ptr<QQuickView> makeView(QRect geometry)
{
    auto view = std::make_unique<QQuickView>();
    QSurfaceFormat format = view->format();
    format.setAlphaBufferSize(8);
    view->setFormat(format);
    view->setColor(Qt::transparent);
    view->setFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    auto *shape = new VdWindowShape(view.get());
    view->rootContext()->setContextProperty(QStringLiteral("WindowShape"), shape);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setGeometry(geometry);
    return view;
}

const QByteArray kScene = R"(
import QtQuick 2.12
Rectangle {
    color: WindowShape.composited ? "#99000000" : "transparent"
    Rectangle { x: 40; y: 30; width: 120; height: 60; color: "red" }
    Rectangle { x: 220; y: 120; width: 80; height: 80; radius: 40; color: "blue" }
})";

std::unique_ptr<QQuickView> showScene(QRect geometry)
{
    std::unique_ptr<QQuickView> view = makeView(geometry);
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/sceneXXXXXX.qml"));
    file.setAutoRemove(false);
    if (!file.open())
        return nullptr;
    file.write(kScene);
    file.close();
    view->setSource(QUrl::fromLocalFile(file.fileName()));
    view->show();
    return view;
}

VdWindowShape *shapeOf(QQuickView &view)
{
    return view.findChild<VdWindowShape *>();
}
} // namespace

class tst_VdWindowShape : public QObject
{
    Q_OBJECT
private slots:
    void opaqueRegion_data();
    void opaqueRegion();
    void onlyPaintedPixelsCover();
    void hiddenWindowStartsFromNothing();
    void compositorLeavesTheWindowAlone();
};

void tst_VdWindowShape::opaqueRegion_data()
{
    QTest::addColumn<QImage>("frame");
    QTest::addColumn<QRegion>("expected");
    QImage clear(40, 30, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    QTest::newRow("nothing painted") << clear << QRegion();
    QImage full = clear;
    full.fill(Qt::white);
    QTest::newRow("all painted") << full << QRegion(0, 0, 40, 30);
    // Two boxes that share rows and an L shape: bands of equal runs.
    QImage shapes = clear;
    {
        QPainter p(&shapes);
        p.fillRect(2, 3, 5, 4, Qt::red);
        p.fillRect(10, 5, 6, 10, Qt::blue);
        p.fillRect(10, 15, 20, 2, Qt::blue);
    }
    QTest::newRow("boxes and an L") << shapes
                                    << (QRegion(2, 3, 5, 4) | QRegion(10, 5, 6, 10) | QRegion(10, 15, 20, 2));
    // Half opacity is the edge: 127 stays out, 128 is in.
    QImage faint = clear;
    faint.setPixelColor(3, 3, QColor(0, 0, 0, 127));
    faint.setPixelColor(5, 3, QColor(0, 0, 0, 128));
    faint.setPixelColor(39, 29, QColor(255, 255, 255, 255));
    QTest::newRow("faint pixels") << faint << (QRegion(5, 3, 1, 1) | QRegion(39, 29, 1, 1));
}

void tst_VdWindowShape::opaqueRegion()
{
    QFETCH(QImage, frame);
    QFETCH(QRegion, expected);
    QCOMPARE(VdWindowShape::opaqueRegion(frame), expected);
    // The rows of a frame read from OpenGL come in another byte order.
    QCOMPARE(VdWindowShape::opaqueRegion(frame.convertToFormat(QImage::Format_RGBA8888_Premultiplied)),
             expected);
}

void tst_VdWindowShape::onlyPaintedPixelsCover()
{
    QVERIFY(!VdWindowShape::screenComposites());
    Backdrop backdrop;
    backdrop.setFlags(Qt::FramelessWindowHint);
    backdrop.setGeometry(0, 0, 400, 300);
    backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&backdrop));

    std::unique_ptr<QQuickView> view = showScene(QRect(20, 20, 340, 240));
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QVERIFY(!shapeOf(*view)->composited());
    const QRegion painted = QRegion(40, 30, 120, 60) | QRegion(220, 120, 80, 80, QRegion::Ellipse);
    // The disc's edge is smoothed: compare its bounds, the box exactly.
    QTRY_VERIFY(view->mask().boundingRect() == painted.boundingRect());
    QVERIFY(view->mask().contains(QRect(40, 30, 120, 60)));
    QVERIFY(!view->mask().contains(QPoint(225, 125)));

    QTest::qWait(200); // the X server's copy after the shape
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 400, 300).toImage();
    GrabKeep::keep(screen, QStringLiteral("vdwindowshape_noncomposited.png"));
    QCOMPARE(screen.pixelColor(20 + 100, 20 + 60), QColor(Qt::red));
    QCOMPARE(screen.pixelColor(20 + 260, 20 + 160), QColor(Qt::blue));
    // Around the painted parts, inside the window: the backdrop, not black.
    for (const QPoint p : { QPoint(25, 25), QPoint(20 + 200, 20 + 60), QPoint(20 + 330, 20 + 230),
                            QPoint(20 + 221, 20 + 121) })
        QCOMPARE(screen.pixelColor(p), QColor(Qt::green));
}

void tst_VdWindowShape::hiddenWindowStartsFromNothing()
{
    std::unique_ptr<QQuickView> view = showScene(QRect(20, 20, 340, 240));
    QVERIFY(view);
    QTRY_VERIFY(view->mask().boundingRect().width() > 100);
    view->hide();
    QCOMPARE(view->mask(), QRegion(0, 0, 1, 1));
    // Shown again, the frame gives the mask again.
    view->show();
    QTRY_VERIFY(view->mask().boundingRect().width() > 100);
}

void tst_VdWindowShape::compositorLeavesTheWindowAlone()
{
    CompositorStandIn compositor;
    QVERIFY(VdWindowShape::screenComposites());
    std::unique_ptr<QQuickView> view = showScene(QRect(20, 20, 340, 240));
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QVERIFY(shapeOf(*view)->composited());
    QVERIFY(QTest::qWaitFor([&] { return view->isExposed(); }, 1000));
    QTest::qWait(300);
    QCOMPARE(view->mask(), QRegion());
    QCOMPARE(view->rootObject()->property("color").value<QColor>(), QColor(0, 0, 0, 0x99));
}

QTEST_MAIN(tst_VdWindowShape)
#include "tst_vdwindowshape.moc"
