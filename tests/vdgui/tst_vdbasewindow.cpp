// The frameless window item, as a translucent Qt Quick window and as a
// layered window, under Xvfb without a window manager.
#include "GrabKeep.h"
#include "QLayerWindow.h"
#include "VdApplication.h"
#include "VdBaseWindow.h"
#include "VdCreator5.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using Hit = VdBaseWindow::HitTest;
// Lets a QVariant hold the enum, which the test table needs for its "hit" column.
Q_DECLARE_METATYPE(VdBaseWindow::HitTest)

class tst_VdBaseWindow : public QObject
{
    Q_OBJECT
private slots:
    void hitTest_data();
    void hitTest();
    void maximizedGeometry_data();
    void maximizedGeometry();

    // QtTest does not run a slot whose name ends in _data as a test. It looks up the table by the
    // name of the test, so the tests below have small forwarders to this shared table and run once
    // per window kind.
    void kinds_data();
    void vetoedCloseLeavesWindowUsable_data() { kinds_data(); }
    void vetoedCloseLeavesWindowUsable();
    void modalBlockedClose_data() { kinds_data(); }
    void modalBlockedClose();
    void centring_data() { kinds_data(); }
    void centring();
    void limits_data() { kinds_data(); }
    void limits();
    void maximise_data() { kinds_data(); }
    void maximise();
    void resizeBandFollowsTheMouse_data() { kinds_data(); }
    void resizeBandFollowsTheMouse();
    void destroyOrder_data() { kinds_data(); }
    void destroyOrder();

private:
    VdBaseWindow *create(bool layered, const QByteArray &properties);
    // Reads the window's pixels back from the screen and not from the scene graph, so a test sees
    // what was really presented, including the alpha values.
    static QImage grab(VdBaseWindow *w)
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(static_cast<QWindow *>(w->window())->winId())
            .toImage();
    }
    static QWindow *native(VdBaseWindow *w) { return static_cast<QWindow *>(w->window()); }
    QTemporaryDir m_dir;
    // Gives each QML file a name of its own. The engine caches components by URL, so a reused name
    // could bring back the content of an earlier test.
    int m_files = 0;
};

// The points lie in a window of 400 x 300 with a border of 5. On the right the border starts at
// 400 - 5 = 395, so 397 is inside it, and where two borders meet the corner wins.
void tst_VdBaseWindow::hitTest_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<Hit>("hit");
    QTest::newRow("top left") << QPoint(2, 2) << false << Hit::HitTopLeft;
    QTest::newRow("top") << QPoint(200, 2) << false << Hit::HitTop;
    QTest::newRow("top right") << QPoint(397, 2) << false << Hit::HitTopRight;
    QTest::newRow("right") << QPoint(397, 150) << false << Hit::HitRight;
    QTest::newRow("left") << QPoint(1, 150) << false << Hit::HitLeft;
    QTest::newRow("bottom") << QPoint(200, 298) << false << Hit::HitBottom;
    QTest::newRow("bottom left") << QPoint(0, 299) << false << Hit::HitBottomLeft;
    QTest::newRow("bottom right") << QPoint(399, 299) << false << Hit::HitBottomRight;
    QTest::newRow("client") << QPoint(200, 150) << false << Hit::HitClient;
    // At y = 20 the point is below the top border but still inside the caption strip, while y =
    // 150 is ordinary client area.
    QTest::newRow("caption strip") << QPoint(200, 20) << false << Hit::HitCaption;
    // A maximised window has no resize borders: the point that was "right" above is now client
    // area. The corner at (2, 2) becomes client area too and not caption, although the caption
    // strip itself still works.
    QTest::newRow("maximised edge") << QPoint(397, 150) << true << Hit::HitClient;
    QTest::newRow("maximised corner") << QPoint(2, 2) << true << Hit::HitClient;
    QTest::newRow("maximised caption") << QPoint(200, 20) << true << Hit::HitCaption;
}

void tst_VdBaseWindow::hitTest()
{
    QFETCH(QPoint, pos);
    QFETCH(bool, maximized);
    QFETCH(Hit, hit);
    QCOMPARE(VdBaseWindow::hitTest(pos, QSize(400, 300), 5, maximized), hit);
}

void tst_VdBaseWindow::maximizedGeometry_data()
{
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<QRect>("result");
    // The available area grows by the border of 8 on each side: the origin moves to -8, the width
    // is 1920 + 16 = 1936 and the height is 1040 + 16 = 1056. A window of fixed size keeps its
    // current geometry instead.
    QTest::newRow("resizable") << true << QRect(-8, -8, 1936, 1056);
    QTest::newRow("fixed") << false << QRect(100, 100, 400, 300);
}

void tst_VdBaseWindow::maximizedGeometry()
{
    QFETCH(bool, resizable);
    QFETCH(QRect, result);
    QCOMPARE(
        VdBaseWindow::maximizedGeometry(QRect(0, 0, 1920, 1040), QRect(100, 100, 400, 300), 8, resizable),
        result);
}

void tst_VdBaseWindow::kinds_data()
{
    QTest::addColumn<bool>("layered");
    QTest::newRow("Qt Quick window") << false;
    QTest::newRow("layered window") << true;
}

// Writes a small QML file around the given properties and builds the window from it. The result is
// null when creation fails or the window is of the wrong kind, so callers check it before use.
VdBaseWindow *tst_VdBaseWindow::create(bool layered, const QByteArray &properties)
{
    VdApplication *app = VdApplication::instance();
    // A layered window is wanted exactly when alpha is not supported, so equal values mean that
    // the present factory makes the wrong kind. With layered true and alpha true, for example, the
    // factory is rebuilt with alpha off.
    if (VdCreator5::instance()->isPlatformSupportAlphaChannel() == layered) {
        // The kind follows the factory's alpha flag: make a factory anew.
        app->uninitVdGui();
        // The flag is set between the teardown and the new start, so that the new factory is built
        // with it.
        VdApplication::setIsSupportAlphaChannel(!layered);
        app->initVdGui();
    }
    const QString path = m_dir.filePath(QStringLiteral("w%1.qml").arg(++m_files));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // The red box leaves a margin of 10 pixels, where a translucent window must stay transparent.
    // The alias lets a test recolour the box from outside.
    file.write("import QtQuick 2.5\nimport BaseWindow 1.0\nBaseWindow { " + properties
               + "\n  property alias fill: box.color\n"
                 "  Rectangle { id: box; anchors.fill: parent; anchors.margins: 10; color: '#ff0000' } }");
    file.close();
    // Fetched again at this point, because the rebuild above may have replaced the factory.
    VdCreator5 *creator = VdCreator5::instance();
    VdBaseWindow *w = creator->createWindowFromQML(QUrl::fromLocalFile(path),
                                                   creator->vdGlobalEngine()->rootContext(), nullptr);
    if (w && layered != bool(qobject_cast<QLayerWindow *>(w->window())))
        return nullptr;
    return w;
}

void tst_VdBaseWindow::vetoedCloseLeavesWindowUsable()
{
    QFETCH(bool, layered);
    // The window deletes itself after a successful close. The guarded pointer then turns null, so
    // the test can observe this without touching freed memory.
    QPointer<VdBaseWindow> w = create(layered, "x: 100; y: 100; width: 200; height: 120");
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(native(w)));
    // The point (100, 60) is the middle of the 200 x 120 window and so lies inside the box.
    QTRY_COMPARE(grab(w).pixel(100, 60), qRgb(255, 0, 0));

    int asked = 0;
    // The argument is a reference: setting it to true calls the close off.
    auto veto = connect(w.data(), &VdBaseWindow::closing, this, [&](bool &skip) {
        ++asked;
        skip = true;
    });
    w->close();
    QTRY_COMPARE(asked, 1);
    // Leaves time for a destruction that was wrongly queued, so that the next two checks would
    // notice it.
    QTest::qWait(50);
    QVERIFY(w);
    QVERIFY(w->window());
    // Shown again, it renders again: also a layered window.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(native(w)));
    // The new colour makes sure that a fresh frame is drawn. With red again, an old image left on
    // the screen would pass.
    w->setProperty("fill", QColor(0, 0, 255));
    QTRY_COMPARE(grab(w).pixel(100, 60), qRgb(0, 0, 255));
    // The margin around the box is transparent.
    QCOMPARE(qAlpha(grab(w).pixel(3, 3)), 0);
    if (!GrabKeep::folder().isEmpty())
        GrabKeep::keep(grab(w), QStringLiteral("basewindow-%1.png").arg(layered));

    // A later close works: the first one was cleared.
    disconnect(veto);
    QSignalSpy after(w.data(), &VdBaseWindow::afterDestroy);
    w->close();
    // The signal comes before the item itself is gone, so the guarded pointer is waited for
    // separately.
    QTRY_COMPARE(after.count(), 1);
    QTRY_VERIFY(w.isNull());
}

void tst_VdBaseWindow::modalBlockedClose()
{
    QFETCH(bool, layered);
    QPointer<VdBaseWindow> w = create(layered, "x: 100; y: 100; width: 200; height: 120");
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(native(w)));

    QWindow dialog;
    dialog.setModality(Qt::ApplicationModal);
    dialog.resize(50, 50);
    dialog.show();
    QTRY_VERIFY(w->windowBlocked());

    QSignalSpy after(w.data(), &VdBaseWindow::afterDestroy);
    w->close();
    // A close during a modal dialog hides the window at once but puts off its destruction.
    QVERIFY(!native(w)->isVisible());
    // In 200 ms about twelve retries of 16 ms pass, and none of them may destroy the window while
    // the dialog is open.
    QTest::qWait(200);
    QCOMPARE(after.count(), 0);

    QElapsedTimer clock;
    dialog.hide();
    clock.start();
    QTRY_VERIFY(!w->windowBlocked());
    QTRY_COMPARE(after.count(), 1);
    // One retry period (16 ms) and a few event-loop turns.
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
}

void tst_VdBaseWindow::centring()
{
    QFETCH(bool, layered);
    // The QML text sets no position, and a window without one is centred on the available area of
    // the screen. For an area of 1920 x 1040 at the origin that is (960 - 100, 520 - 50) = (860,
    // 470).
    QScopedPointer<VdBaseWindow> w(create(layered, "width: 200; height: 100"));
    QVERIFY(w);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint expected(available.left() + available.width() / 2 - 100,
                          available.top() + available.height() / 2 - 50);
    QCOMPARE(native(w.data())->position(), expected);

    // On its parent window.
    w->setGeometry(300, 200, 400, 300);
    QScopedPointer<VdBaseWindow> child(create(layered, "width: 100; height: 60"));
    child->setParentWindow(w.data());
    child->center();
    // The parent's centre is (500, 350). Taking off half of the child's 100 x 60 gives (450, 320).
    QCOMPARE(native(child.data())->position(), QPoint(300 + 200 - 50, 200 + 150 - 30));
    child->destroyLater();
    // The window deletes itself after destroyLater, so the scoped pointer has to let go of it, or
    // it would be deleted twice.
    child.take();
    w->destroyLater();
    w.take();
}

void tst_VdBaseWindow::limits()
{
    QFETCH(bool, layered);
    // Both limits are absent from the QML text, and each absence is logged during creation. The
    // messages are announced before create() because they appear inside it.
    QTest::ignoreMessage(QtDebugMsg, "the maximumsize of the window has not set");
    QTest::ignoreMessage(QtDebugMsg, "the mimimumsize of the window has not set");
    QPointer<VdBaseWindow> w = create(layered, "x: 50; y: 60; width: 240; height: 130");
    QVERIFY(w);
    // Without explicit limits, the initial size becomes the minimum and the full screen size, not
    // just the available area, becomes the maximum.
    QCOMPARE(native(w)->minimumSize(), QSize(240, 130));
    QCOMPARE(native(w)->maximumSize(), QGuiApplication::primaryScreen()->geometry().size());
    QCOMPARE(w->minimumSize(), QSize(240, 130));

    QPointer<VdBaseWindow> fixed = create(layered, "x: 50; y: 60; width: 240; height: 130; resizable: false");
    // A window that is not resizable has its minimum and maximum both set to its initial size.
    QCOMPARE(native(fixed)->minimumSize(), QSize(240, 130));
    QCOMPARE(native(fixed)->maximumSize(), QSize(240, 130));

    // Moving a complete window emits no xChanged.
    QSignalSpy xChanged(w.data(), &VdBaseWindow::xChanged);
    QSignalSpy widthChanged(w.data(), &VdBaseWindow::widthChanged);
    w->setX(77);
    QCOMPARE(native(w)->x(), 77);
    QCOMPARE(w->getX(), 77);
    QCOMPARE(xChanged.count(), 0);
    w->setWidth(300);
    QCOMPARE(native(w)->width(), 300);
    // Unlike the move above, a change of width on a complete window does emit its signal.
    QCOMPARE(widthChanged.count(), 1);
    // The qualified call reads the width of the Qt Quick item and not that of the native window.
    // The item follows the window, possibly after some events, hence the wait.
    QTRY_COMPARE(w->QQuickItem::width(), 300.0);
    w->destroyLater();
    fixed->destroyLater();
    QTRY_VERIFY(w.isNull() && fixed.isNull());
}

void tst_VdBaseWindow::maximise()
{
    QFETCH(bool, layered);
    QPointer<VdBaseWindow> w = create(layered, "x: 50; y: 60; width: 240; height: 130; borderWidth: 8");
    QPointer<VdBaseWindow> fixed
        = create(layered, "x: 70; y: 80; width: 200; height: 100; borderWidth: 8; resizable: false");
    QVERIFY(w && fixed);
    w->showMaximized();
    fixed->showMaximized();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The window reaches 8 pixels past the available area on each side, which puts its resize
    // border outside the visible part.
    QTRY_COMPARE(native(w)->geometry(), available.adjusted(-8, -8, 8, 8));
    // The fixed window should not change, so there is no event to wait for. The pause gives a
    // wrong change time to show up.
    QTest::qWait(50);
    QCOMPARE(native(fixed)->geometry(), QRect(70, 80, 200, 100));
    w->destroyLater();
    fixed->destroyLater();
    QTRY_VERIFY(w.isNull() && fixed.isNull());
}

void tst_VdBaseWindow::resizeBandFollowsTheMouse()
{
    QFETCH(bool, layered);
    QPointer<VdBaseWindow> w = create(layered, "x: 100; y: 100; width: 200; height: 120");
    QVERIFY(w);
    w->show();
    QWindow *window = native(w);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The band shows a resize cursor.
    QTest::mouseMove(window, QPoint(198, 60));
    QTRY_COMPARE(window->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(window, QPoint(100, 60));
    QTRY_COMPARE(window->cursor().shape(), Qt::ArrowCursor);

    // No window manager takes the resize: the window follows the mouse.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(198, 118));
    // The mouse moves by (50, 30) from the bottom right corner, so 200 x 120 grows to 250 x 150
    // and the top left corner stays in place.
    QTest::mouseMove(window, QPoint(248, 148));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(248, 148));
    QTRY_COMPARE(window->size(), QSize(250, 150));
    QCOMPARE(window->position(), QPoint(100, 100));
    QTRY_COMPARE(w->QQuickItem::width(), 250.0);
    // The caption strip does not move the window.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
    QTest::mouseMove(window, QPoint(150, 40));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(150, 40));
    QTest::qWait(50);
    QCOMPARE(window->geometry(), QRect(100, 100, 250, 150));
    w->destroyLater();
    QTRY_VERIFY(w.isNull());
}

void tst_VdBaseWindow::destroyOrder()
{
    QFETCH(bool, layered);
    QPointer<VdBaseWindow> w = create(layered, "x: 100; y: 100; width: 200; height: 120");
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(native(w)));
    // Turns null as soon as the native window is deleted, which lets the handlers below record
    // whether it still exists when they run.
    QPointer<QWindow> window = native(w);
    QStringList order;
    connect(w.data(), &VdBaseWindow::closing, this, [&](bool &) { order << "closing"; });
    connect(w.data(), &VdBaseWindow::beforeDestroy, this,
            [&] { order << (window ? "before" : "before, gone"); });
    connect(w.data(), &VdBaseWindow::afterDestroy, this,
            [&] { order << (window ? "after, alive" : "after"); });
    w->close();
    // The native window still exists at beforeDestroy and is gone at afterDestroy. Handlers that
    // need the window therefore belong to the earlier signal.
    QTRY_COMPARE(order, (QStringList { "closing", "before", "after" }));
    QVERIFY(window.isNull());
    QTRY_VERIFY(w.isNull());
}

int main(int argc, char **argv)
{
    VdApplication app(argc, argv);
    tst_VdBaseWindow test;
    const int result = QTest::qExec(&test, argc, argv);
    // The library is taken down while the application object still exists. The result is stored
    // first, as the process returns it afterwards.
    app.uninitVdGui();
    return result;
}
#include "tst_vdbasewindow.moc"
