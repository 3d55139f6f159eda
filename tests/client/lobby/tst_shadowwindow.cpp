// The eye-protection overlay on real windows of a display without a window
// manager: its rule of visibility, the stacking order as the X server keeps
// it, a real click through the film, and the watched-window list.
#include "../basewindow/ProgramDirRun.h"
#include "GrabKeep.h"
#include "TovrelQmlResources.h"
#include "common/CConfigManager.h"
#include "lobby/ShadowWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>

#include <xcb/xcb.h>

#include <memory>

namespace {
// A plain window standing in for the lobby: paints a pattern and counts the
// presses and keys that reach it.
class TestLobby : public QRasterWindow
{
public:
    int presses = 0;
    int keys = 0;
    // In the window's own coordinates, so a click aimed at the top left corner plus an offset must
    // give back exactly that offset.
    QPoint lastPress;
    QColor colour = Qt::white;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRect(QPoint(), size()), colour);
        // The block covers x 40 to 239 and y 40 to 159. The point (600, 300), where the film's
        // effect is measured, lies outside it on plain white.
        p.fillRect(QRect(40, 40, 200, 120), QColor("#3a7bd5"));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        lastPress = event->pos();
    }
    void keyPressEvent(QKeyEvent *) override { ++keys; }
};

// The top-level windows of the display, bottom to top, as the X server keeps them.
QList<quint32> stackingOrder()
{
    QList<quint32> order;
    // A connection of its own, apart from Qt's, shows what the server has really carried out. A
    // change just requested through Qt may not be in it yet, so tests poll the first comparison
    // after a change.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that object still has to be
    // disconnected. The empty list then tells initTestCase that there is no display.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return order;
    }
    // The iterator starts at the first screen, and only that one is read.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (tree) {
        // The children lie inside the reply's memory, so they are copied into the list before the
        // reply is freed.
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            order << children[i];
        free(tree);
    }
    xcb_disconnect(c);
    return order;
}

int stackIndex(QWindow *window)
{
    // A higher index means nearer to the top. Only direct children of the root window are found,
    // which top-level windows are without a window manager to put frames around them; anything
    // else gives -1.
    return stackingOrder().indexOf(quint32(window->winId()));
}

bool focusOn(QWindow *window)
{
    window->requestActivate();
    // Activation is a request to the server, so the result is true only once the window has become
    // active, within 3 seconds.
    return QTest::qWaitForWindowActive(window, 3000);
}

void setShadow(bool on)
{
    // Changes the setting only; a film already shown has to be told separately. The setting
    // belongs to the whole process and outlasts a test, so init switches it on again.
    CConfigManager::GetInstance()->SetShadowEnable(on);
}

QString xdotool()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdotool"));
}

// Whether a compositing manager owns the screen's selection.
bool compositorRuns()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(c)) {
        // 13 is the length of the name, which ends in the screen's number, 0. The 0 before it
        // creates the atom if it is missing, so without a compositing manager the answer is an
        // atom whose selection has no owner.
        xcb_intern_atom_reply_t *atom
            = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_NET_WM_CM_S0"), nullptr);
        if (atom) {
            xcb_get_selection_owner_reply_t *owner
                = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
            // A missing reply counts as no owner. Both replies are the caller's to free, and free
            // accepts null.
            owned = owner && owner->owner != XCB_WINDOW_NONE;
            free(owner);
        }
        free(atom);
    }
    xcb_disconnect(c);
    return owned;
}
} // namespace

class TestShadowWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void updateOverlay_data();
    void updateOverlay();
    void followsMoveAndResize();
    void restacksAboveCoveredWindows();
    void destroyedWindowsAreSkipped();
    void clickOnTheFilmReachesTheLobby();
    void focusedChildIsWatchedOnce();
    void listsKeepOneEntryEach();
    void filmColour();
    // Qt Test runs the slots in the order declared here, so the test that stops the compositing
    // manager comes after those that need it.
    void noCompositorNoFilm();
    void cleanupTestCase();

private:
    // Not a slot, or Qt Test would run it as a test.
    bool startCompositor();
    std::unique_ptr<TestLobby> m_lobby;
    QProcess m_compositor;
};

// The display is the suite's own: a compositing manager blends the film there
// as a desktop's does.
bool TestShadowWindow::startCompositor()
{
    m_compositor.setProcessChannelMode(QProcess::ForwardedChannels);
    m_compositor.start(QStringLiteral("xcompmgr"), QStringList());
    // A started process does not yet own the selection, so the loop below waits up to another 5
    // seconds for that.
    if (!m_compositor.waitForStarted(5000))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (!compositorRuns() && waited.elapsed() < 5000)
        QTest::qWait(20);
    return compositorRuns();
}

void TestShadowWindow::cleanupTestCase()
{
    TestEnv::stopProcess(m_compositor);
}

void TestShadowWindow::initTestCase()
{
    initTovrelQmlResources();
    // The display is checked first because compositorRuns() also answers false when it cannot
    // connect.
    QVERIFY2(!stackingOrder().isEmpty(), "display reachable");
    // A foreign manager would hold the selection that xcompmgr needs, and noCompositorNoFilm could
    // not stop it.
    QVERIFY2(!compositorRuns(), "the suite's display has a compositing manager of its own already");
    QVERIFY2(startCompositor(), "xcompmgr");
}

void TestShadowWindow::init()
{
    setShadow(true);
    m_lobby.reset(new TestLobby);
    m_lobby->setTitle(QStringLiteral("Tovrel少儿英语"));
    // No window manager moves or frames the window, so tests can compare geometry exactly. It
    // covers x 100 to 899 and y 80 to 529 of the screen.
    m_lobby->setGeometry(100, 80, 800, 450);
}

void TestShadowWindow::cleanup()
{
    m_lobby.reset();
}

void TestShadowWindow::updateOverlay_data()
{
    // The target is the state the lobby is brought to after being shown; "shown" takes no further
    // step.
    QTest::addColumn<bool>("setting");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("shown");
    QTest::newRow("mode on, lobby shown") << true << "shown" << true;
    QTest::newRow("mode off, lobby shown") << false << "shown" << false;
    QTest::newRow("mode on, lobby hidden") << true << "hidden" << false;
    QTest::newRow("mode on, lobby minimized") << true << "minimized" << false;
    QTest::newRow("mode on, minimized and restored") << true << "restored" << true;
}

void TestShadowWindow::updateOverlay()
{
    QFETCH(bool, setting);
    QFETCH(QString, target);
    QFETCH(bool, shown);
    setShadow(setting);
    ShadowWindow shadow(m_lobby.get());
    // Building the film must not show it while the lobby is hidden.
    QVERIFY(!shadow.isVisible());
    m_lobby->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_lobby.get()));
    if (target == "hidden") {
        m_lobby->hide();
    } else if (target == "minimized" || target == "restored") {
        QCOMPARE(shadow.isVisible(), setting);
        m_lobby->setWindowStates(Qt::WindowMinimized);
        QTRY_VERIFY(m_lobby->windowStates() & Qt::WindowMinimized);
        // The film must be seen to go before the lobby is restored, otherwise one that ignored
        // minimizing would pass the "restored" row.
        QTRY_VERIFY(!shadow.isVisible());
        if (target == "restored")
            m_lobby->setWindowStates(Qt::WindowNoState);
    }
    QTRY_COMPARE(shadow.isVisible(), shown);
    if (shown) {
        QCOMPARE(shadow.geometry(), m_lobby->geometry());
        // The lobby's own call after the setting changed.
        setShadow(false);
        shadow.onVisibleChanged(false);
        QVERIFY(!shadow.isVisible());
    }
}

void TestShadowWindow::followsMoveAndResize()
{
    ShadowWindow shadow(m_lobby.get());
    m_lobby->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_lobby.get()));
    QTRY_VERIFY(shadow.isVisible());
    // Position and size change in one step, from 800x450 at (100, 80), and the film has to take
    // over both.
    m_lobby->setGeometry(300, 200, 640, 360);
    QTRY_COMPARE(shadow.geometry(), QRect(300, 200, 640, 360));
}

void TestShadowWindow::restacksAboveCoveredWindows()
{
    ShadowWindow shadow(m_lobby.get());
    // Declared after the film, these windows are destroyed before it, so the film has to cope with
    // losing them at the end as well.
    TestLobby quitPopup, tipsView, webWindow;
    quitPopup.setGeometry(200, 150, 300, 200);
    tipsView.setGeometry(250, 180, 300, 200);
    webWindow.setGeometry(150, 100, 500, 300);
    // The order of adding is the order expected from bottom to top: lobby, quitPopup, tipsView,
    // film.
    shadow.addCoveredWindow(&quitPopup);
    shadow.addCoveredWindow(&tipsView);
    shadow.addWatchedWindow(&webWindow);
    m_lobby->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_lobby.get()));
    QTRY_VERIFY(shadow.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&shadow));
    // The list's type is spelled out because the pointers are to TestLobby. Each window is waited
    // for before the next is shown, which makes webWindow the last.
    for (QWindow *w : std::initializer_list<QWindow *> { &quitPopup, &tipsView, &webWindow }) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    // The last one shown lies on top now; activating the lobby re-stacks.
    QVERIFY(stackIndex(&webWindow) > stackIndex(&shadow));
    QVERIFY(focusOn(m_lobby.get()));
    // Only this relation is waited for; the two below it are expected to hold by then.
    QTRY_VERIFY(stackIndex(&shadow) > stackIndex(&tipsView));
    QVERIFY(stackIndex(&tipsView) > stackIndex(&quitPopup));
    QVERIFY(stackIndex(&quitPopup) > stackIndex(m_lobby.get()));

    // An activated covered window stays below the film.
    QVERIFY(focusOn(&quitPopup));
    QTRY_VERIFY(stackIndex(&shadow) > stackIndex(&quitPopup));
    QVERIFY(stackIndex(&quitPopup) > stackIndex(m_lobby.get()));
    QVERIFY(stackIndex(&shadow) > stackIndex(&webWindow) || !webWindow.isActive());

    // A watched window's activation does not count as the lobby's: nothing moves.
    const QList<quint32> before = stackingOrder();
    QVERIFY(focusOn(&webWindow));
    // That nothing moves cannot be polled for, so a fixed wait gives a wrong re-stacking time to
    // show.
    QTest::qWait(200);
    QCOMPARE(stackingOrder(), before);
    QVERIFY(stackIndex(&shadow) >= 0);
}

void TestShadowWindow::destroyedWindowsAreSkipped()
{
    ShadowWindow shadow(m_lobby.get());
    // On the heap, so that it can be destroyed while the film lives. It is in both lists, and both
    // must drop it.
    auto *gone = new TestLobby;
    TestLobby kept;
    gone->setGeometry(200, 150, 300, 200);
    kept.setGeometry(220, 160, 300, 200);
    shadow.addCoveredWindow(gone);
    shadow.addCoveredWindow(&kept);
    shadow.addWatchedWindow(gone);
    m_lobby->show();
    gone->show();
    kept.show();
    QVERIFY(QTest::qWaitForWindowExposed(&kept));
    QTRY_VERIFY(shadow.isVisible());
    delete gone;
    QCOMPARE(shadow.coveredWindows(), QList<QWindow *>({ &kept }));
    QVERIFY(shadow.watchedWindows().isEmpty());
    // Activating the lobby makes the film go through its covered windows again, where a pointer
    // left to the deleted one would be used.
    QVERIFY(focusOn(m_lobby.get()));
    QTRY_VERIFY(stackIndex(&shadow) > stackIndex(&kept));
    QVERIFY(stackIndex(&kept) > stackIndex(m_lobby.get()));
}

void TestShadowWindow::clickOnTheFilmReachesTheLobby()
{
    // The click must come from the X server: QTest::mouseClick hands the event straight to a
    // chosen window and would prove nothing about the film letting it through.
    if (xdotool().isEmpty())
        QSKIP("xdotool is not installed");
    ShadowWindow shadow(m_lobby.get());
    m_lobby->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_lobby.get()));
    QTRY_VERIFY(shadow.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&shadow));
    // The key sent later goes to the window with the focus, and there is no window manager to give
    // it on a click.
    QVERIFY(focusOn(m_lobby.get()));
    QTRY_VERIFY(stackIndex(&shadow) > stackIndex(m_lobby.get()));
    // With the lobby at (100, 80) this is (421, 203) on the screen.
    const QPoint at = m_lobby->geometry().topLeft() + QPoint(321, 123);
    QCOMPARE(QProcess::execute(
                 xdotool(), { "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1" }),
             0);
    QTRY_COMPARE(m_lobby->presses, 1);
    QCOMPARE(m_lobby->lastPress, QPoint(321, 123));
    QCOMPARE(QProcess::execute(xdotool(), { "key", "a" }), 0);
    QTRY_COMPARE(m_lobby->keys, 1);
    QVERIFY(stackIndex(&shadow) > stackIndex(m_lobby.get()));
    // What a person sees: the lobby's white under the amber film at 20 %.
    QImage screen;
    const QPoint white = m_lobby->geometry().topLeft() + QPoint(600, 300);
    // The whole screen is grabbed because only there are the film and the lobby blended. The grab
    // is repeated until the compositing manager has painted the film.
    QTRY_VERIFY((screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage()).pixelColor(white)
                != QColor(Qt::white));
    GrabKeep::keep(screen, QStringLiteral("shadow_screen.png"));
    const QColor seen = screen.pixelColor(white);
    // Alpha 0x33 is 51 of 255, or 0.2. Over white, green gives 0.8 * 255 + 0.2 * 196 = 243, blue
    // 0.8 * 255 + 0.2 * 15 = 207, and red stays 255.
    QVERIFY2(seen.red() >= 250 && qAbs(seen.green() - 243) <= 4 && qAbs(seen.blue() - 207) <= 5,
             qPrintable(seen.name()));
}

void TestShadowWindow::focusedChildIsWatchedOnce()
{
    ShadowWindow shadow(m_lobby.get());
    // A native child window inside the lobby, as the embedded web view is.
    auto *child = new TestLobby;
    // The lobby now owns the child, so cleanup deletes it if a check ends the test before the
    // delete below.
    child->setParent(m_lobby.get());
    child->setGeometry(20, 20, 200, 100);
    m_lobby->show();
    child->show();
    QVERIFY(QTest::qWaitForWindowExposed(child));
    QTRY_VERIFY(shadow.isVisible());
    // The child takes the focus three times and would be listed three times if the film did not
    // look for it first. The test never adds it itself.
    for (int round = 0; round < 3; ++round) {
        QVERIFY(focusOn(m_lobby.get()));
        child->requestActivate();
        // Qt counts a child as active when its parent is, so focusOn could return too early; the
        // focus window itself is compared instead.
        QTRY_COMPARE(QGuiApplication::focusWindow(), child);
    }
    QTRY_COMPARE(shadow.watchedWindows().count(child), 1);
    QCOMPARE(shadow.watchedWindows().size(), 1);
    // A window outside the lobby that takes the focus is not watched.
    TestLobby other;
    // Starts at x 950, clear of the lobby, which ends at 899.
    other.setGeometry(950, 80, 200, 200);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QVERIFY(focusOn(m_lobby.get()));
    QVERIFY(focusOn(&other));
    QCOMPARE(shadow.watchedWindows().size(), 1);
    delete child;
    QVERIFY(shadow.watchedWindows().isEmpty());
}

void TestShadowWindow::listsKeepOneEntryEach()
{
    ShadowWindow shadow(m_lobby.get());
    TestLobby a, b;
    shadow.addWatchedWindow(&a);
    shadow.addWatchedWindow(&a);
    shadow.addWatchedWindow(&b);
    // The same window may be in both lists, and removing it from the watched ones leaves the
    // covered ones alone.
    shadow.addCoveredWindow(&a);
    shadow.addCoveredWindow(&a);
    QCOMPARE(shadow.watchedWindows(), QList<QWindow *>({ &a, &b }));
    QCOMPARE(shadow.coveredWindows(), QList<QWindow *>({ &a }));
    shadow.removeWatchedWindow(&a);
    // Removing a window that is no longer listed changes nothing.
    shadow.removeWatchedWindow(&a);
    QCOMPARE(shadow.watchedWindows(), QList<QWindow *>({ &b }));
}

void TestShadowWindow::filmColour()
{
    ShadowWindow shadow(m_lobby.get());
    m_lobby->show();
    QTRY_VERIFY(shadow.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&shadow));
    QVERIFY(shadow.flags() & Qt::WindowTransparentForInput);
    QVERIFY(shadow.flags() & Qt::FramelessWindowHint);
    QImage film;
    // A failed grab is a null image of width 0, so it is tried again. It shows the film alone,
    // with its alpha, not the blended screen.
    QTRY_VERIFY((film = shadow.grabWindow()).width() > 0);
    GrabKeep::keep(film, QStringLiteral("shadow_film.png"));
    const QColor c = film.pixelColor(film.width() / 2, film.height() / 2);
    // #ffc40f at alpha 0x33.
    QVERIFY2(qAbs(c.alpha() - 0x33) <= 2, qPrintable(c.name(QColor::HexArgb)));
    // The tolerance allows for premultiplied colours: at alpha 51 one stored step is worth 5
    // levels, so green 196 is stored as 39 and comes back as 195.
    QVERIFY2(qAbs(c.red() - 0xff) <= 3 && qAbs(c.green() - 0xc4) <= 3 && qAbs(c.blue() - 0x0f) <= 3,
             qPrintable(c.name(QColor::HexArgb)));
}

void TestShadowWindow::noCompositorNoFilm()
{
    TestEnv::stopProcess(m_compositor);
    // The selection loses its owner only once the server has noticed that the manager's connection
    // is gone.
    QTRY_VERIFY(!compositorRuns());
    {
        // Without a compositing manager the film's alpha would not be blended and it would hide
        // the lobby, so it must not appear. The inner scope destroys it before the manager is
        // started again.
        ShadowWindow shadow(m_lobby.get());
        m_lobby->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_lobby.get()));
        QTest::qWait(100);
        QVERIFY(!shadow.isVisible());
    }
    QVERIFY(startCompositor());
}

int main(int argc, char **argv)
{
    // The setting is written beside the program: run from a copy of it.
    const int copy = runInProgramDir(argc, argv, [](const TempProgramDir &) {});
    // A result of 0 or more is handed on as the exit code; with a negative one this process runs
    // the tests itself.
    if (copy >= 0)
        return copy;
    QApplication app(argc, argv);
    TestShadowWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shadowwindow.moc"
