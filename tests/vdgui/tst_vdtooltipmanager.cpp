// The tooltip manager: hover, press and the tip window, with the programs'
// copy (always a plain Qt Quick window).
#include "VdApi.h"
#include "VdToolTipManager.h"

#include <QGuiApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// Sends hand-made hover and mouse events to two items in a real window and checks when the manager
// shows, places, resizes and hides its one tip window. init() builds the window, the items and a
// manager anew for every test, and cleanup() deletes them. A test registers a tip with
// addToolTip(), sends HoverEnter and lets the event loop run, since even an interval of 0 needs
// it. Hiding is checked directly after the event, without the loop, because it has to happen at
// once.
class tst_VdToolTipManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tipWindowKind();
    void intervalZeroShowsOnNextTurn();
    void movingToAnotherItem();
    void leavingBeforeTheInterval();
    void anchors_data();
    void anchors();
    void growingTip();
    void secondRegistrationReplaces();
    void pressHides();
    void tipItemInvisible();
    void tipItemDestroyedFirst();
    void attachedItemDestroyed();
    void nullItemsIgnored();

private:
    QQuickItem *makeTip(int w, int h);
    // sendEvent() delivers straight to the item before it returns, independent of the real cursor,
    // so the next line can already check the effect.
    static void hover(QQuickItem *item, QEvent::Type type)
    {
        QHoverEvent event(type, QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(item, &event);
    }
    static void press(QQuickItem *item)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(item, &event);
    }
    // The tip window does not exist until the first addToolTip(), hence the null check.
    bool tipShown() const { return m_manager->tipWindow() && m_manager->tipWindow()->isVisible(); }

    QQuickWindow *m_window = nullptr;
    // Both items belong to the window's content item and are deleted with it, unless a test
    // deletes them earlier.
    QQuickItem *m_a = nullptr;
    QQuickItem *m_b = nullptr;
    VdToolTipManager *m_manager = nullptr;
};

void tst_VdToolTipManager::init()
{
    m_window = new QQuickWindow;
    // Without a frame the content starts exactly at the window's position, which anchors() relies
    // on.
    m_window->setFlags(Qt::FramelessWindowHint);
    m_window->setGeometry(200, 150, 400, 300);
    m_a = new QQuickItem(m_window->contentItem());
    m_a->setPosition(QPointF(10, 20));
    m_a->setSize(QSizeF(80, 30));
    m_b = new QQuickItem(m_window->contentItem());
    m_b->setPosition(QPointF(150, 20));
    m_b->setSize(QSizeF(80, 30));
    m_window->show();
    // If the window never appears, init() stops here and m_manager stays null.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_manager = new VdToolTipManager;
}

void tst_VdToolTipManager::cleanup()
{
    // The manager goes first, while the window and the items registered with it still exist.
    delete m_manager;
    delete m_window;
    // Cleared so that, should the next init() stop before creating a manager, cleanup() deletes
    // null and not the old pointer again.
    m_manager = nullptr;
    m_window = nullptr;
}

QQuickItem *tst_VdToolTipManager::makeTip(int w, int h)
{
    // Declared inside the attached item's window, as the components do.
    auto *tip = new QQuickItem(m_window->contentItem());
    tip->setSize(QSizeF(w, h));
    return tip;
}

void tst_VdToolTipManager::tipWindowKind()
{
    QVERIFY(!m_manager->tipWindow());
    // The first call creates the tip window even when both items are null; it stays hidden.
    m_manager->addToolTip(nullptr, nullptr);
    QWindow *tipWindow = m_manager->tipWindow();
    QVERIFY(tipWindow);
    QVERIFY(qobject_cast<QQuickWindow *>(tipWindow));
    // Compared as a whole, so one window flag more or less fails.
    QCOMPARE(int(tipWindow->flags()), 0x4000D);
    QVERIFY(!tipWindow->isVisible());
}

void tst_VdToolTipManager::intervalZeroShowsOnNextTurn()
{
    QQuickItem *tip = makeTip(60, 20);
    m_manager->addToolTip(m_a, tip, QPoint(0, 0), QStringLiteral("Item"), 0);
    // Registering takes the tip out of the scene it was declared in, so it is not drawn there, and
    // turns on hover events for the attached item.
    QVERIFY(!tip->parentItem());
    QVERIFY(m_a->acceptHoverEvents());
    hover(m_a, QEvent::HoverEnter);
    // Interval 0 does not mean inside the event handler: the tip waits for the next turn of the
    // event loop.
    QVERIFY(!tipShown());
    QCoreApplication::processEvents();
    QVERIFY(tipShown());
    QCOMPARE(tip->window(), m_manager->tipWindow());
}

void tst_VdToolTipManager::movingToAnotherItem()
{
    QQuickItem *tipA = makeTip(60, 20);
    QQuickItem *tipB = makeTip(70, 25);
    m_manager->addToolTip(m_a, tipA, QPoint(0, 0), QStringLiteral("Item"), 0);
    // B's interval differs from A's 0, so the waits below show whose interval is used.
    m_manager->addToolTip(m_b, tipB, QPoint(0, 0), QStringLiteral("Item"), 150);
    hover(m_a, QEvent::HoverEnter);
    QTRY_VERIFY(tipShown());
    hover(m_a, QEvent::HoverLeave);
    QVERIFY(!tipShown());
    hover(m_a, QEvent::HoverEnter);
    QTRY_VERIFY(tipShown());
    // Entering B before leaving A hides A's tip at once.
    hover(m_b, QEvent::HoverEnter);
    QVERIFY(!tipShown());
    QVERIFY(!tipA->parentItem());
    // 60 of B's 150 ms have passed: a tip now would mean that A's interval was applied.
    QTest::qWait(60);
    QVERIFY(!tipShown());
    QTRY_VERIFY(tipShown());
    QCOMPARE(tipB->window(), m_manager->tipWindow());
    // The window takes the size of B's tip and does not keep A's 60x20.
    QCOMPARE(m_manager->tipWindow()->size(), QSize(70, 25));
}

void tst_VdToolTipManager::leavingBeforeTheInterval()
{
    QQuickItem *tip = makeTip(60, 20);
    m_manager->addToolTip(m_a, tip, QPoint(0, 0), QStringLiteral("Item"), 200);
    hover(m_a, QEvent::HoverEnter);
    QTest::qWait(50);
    hover(m_a, QEvent::HoverLeave);
    // 50 + 300 ms is well past the interval of 200, so a timer that survived the leave would have
    // shown the tip.
    QTest::qWait(300);
    QVERIFY(!tipShown());
    // Entering again restarts the whole interval.
    hover(m_a, QEvent::HoverEnter);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY(tipShown());
    // The 10 ms of slack allow for a clock started after the event and for a timer that fires
    // slightly early.
    QVERIFY(clock.elapsed() >= 190);
}

void tst_VdToolTipManager::anchors_data()
{
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<bool>("atMouse");
    QTest::newRow("Item") << "Item" << false;
    // The anchor name is case-sensitive: "mouse" is placed like "Item".
    QTest::newRow("mouse, lower case") << "mouse" << false;
    QTest::newRow("Mouse") << "Mouse" << true;
}

void tst_VdToolTipManager::anchors()
{
    QFETCH(QString, anchor);
    QFETCH(bool, atMouse);
    // The cursor is put outside the window, so that the two anchors cannot lead to the same place.
    QCursor::setPos(QPoint(700, 500));
    QQuickItem *tip = makeTip(60, 20);
    m_manager->addToolTip(m_a, tip, QPoint(5, 7), anchor, 0);
    hover(m_a, QEvent::HoverEnter);
    QTRY_VERIFY(tipShown());
    // The item anchor places the tip below the item: offset 7 plus the item's height 30. With the
    // window at (200, 150) and the item at (10, 20) that is (215, 207).
    const QPoint expected
        = atMouse ? QCursor::pos() + QPoint(5, 7) : VdApi::mapToGlobal(m_a, QPoint(0, 0)) + QPoint(5, 7 + 30);
    QTRY_COMPARE(m_manager->tipWindow()->geometry(), QRect(expected, QSize(60, 20)));
}

void tst_VdToolTipManager::growingTip()
{
    QQuickItem *tip = makeTip(60, 20);
    m_manager->addToolTip(m_a, tip, QPoint(0, 0), QStringLiteral("Item"), 0);
    hover(m_a, QEvent::HoverEnter);
    QTRY_VERIFY(tipShown());
    // The fraction is cut off, not rounded: 120.7 gives a window 120 wide.
    tip->setWidth(120.7);
    tip->setHeight(44);
    QTRY_COMPARE(m_manager->tipWindow()->size(), QSize(120, 44));
}

void tst_VdToolTipManager::secondRegistrationReplaces()
{
    QQuickItem *first = makeTip(60, 20);
    QQuickItem *second = makeTip(90, 30);
    m_manager->addToolTip(m_a, first, QPoint(0, 0), QStringLiteral("Item"), 0);
    m_manager->addToolTip(m_a, second, QPoint(0, 0), QStringLiteral("Item"), 0);
    hover(m_a, QEvent::HoverEnter);
    QTRY_VERIFY(tipShown());
    QCOMPARE(second->window(), m_manager->tipWindow());
    // The replaced tip is in no window at all, neither the tip window nor the one it was declared
    // in.
    QVERIFY(!first->window());
}

void tst_VdToolTipManager::pressHides()
{
    QQuickItem *tip = makeTip(60, 20);
    m_manager->addToolTip(m_a, tip, QPoint(0, 0), QStringLiteral("Item"), 0);
    hover(m_a, QEvent::HoverEnter);
    QTRY_VERIFY(tipShown());
    press(m_a);
    QVERIFY(!tipShown());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(m_a, &release);
    // With interval 0, 50 ms are ample for the tip to return if the release brought it back; only
    // a new HoverEnter may do that.
    QTest::qWait(50);
    QVERIFY(!tipShown());
    hover(m_a, QEvent::HoverEnter);
    QTRY_VERIFY(tipShown());
}

void tst_VdToolTipManager::tipItemInvisible()
{
    QQuickItem *tip = makeTip(60, 20);
    tip->setVisible(false);
    m_manager->addToolTip(m_a, tip, QPoint(0, 0), QStringLiteral("Item"), 0);
    hover(m_a, QEvent::HoverEnter);
    QTest::qWait(30);
    QVERIFY(!tipShown());
    tip->setVisible(true);
    // A second HoverEnter without a leave in between has to be enough to show the tip.
    hover(m_a, QEvent::HoverEnter);
    QTRY_VERIFY(tipShown());
    // Turning invisible while shown hides the tip.
    tip->setVisible(false);
    QVERIFY(!tipShown());
}

void tst_VdToolTipManager::tipItemDestroyedFirst()
{
    QQuickItem *tip = makeTip(60, 20);
    m_manager->addToolTip(m_a, tip, QPoint(0, 0), QStringLiteral("Item"), 0);
    hover(m_a, QEvent::HoverEnter);
    QTRY_VERIFY(tipShown());
    delete tip;
    QVERIFY(!tipShown());
    // The record went with its tip item: the next hover shows nothing.
    hover(m_a, QEvent::HoverLeave);
    hover(m_a, QEvent::HoverEnter);
    QTest::qWait(30);
    QVERIFY(!tipShown());
    // No check follows: the press only has to get through without touching the deleted tip.
    press(m_a);
}

void tst_VdToolTipManager::attachedItemDestroyed()
{
    QQuickItem *tip = makeTip(60, 20);
    m_manager->addToolTip(m_a, tip, QPoint(0, 0), QStringLiteral("Item"), 50);
    hover(m_a, QEvent::HoverEnter);
    // Deleted while the 50 ms interval is still running; the wait of 100 ms outlasts it, so a
    // timer left behind would fire.
    delete m_a;
    m_a = nullptr;
    QTest::qWait(100);
    QVERIFY(!tipShown());

    // Destroyed while its tip is shown: the tip goes with it.
    QQuickItem *tipB = makeTip(60, 20);
    m_manager->addToolTip(m_b, tipB, QPoint(0, 0), QStringLiteral("Item"), 0);
    hover(m_b, QEvent::HoverEnter);
    QTRY_VERIFY(tipShown());
    delete m_b;
    m_b = nullptr;
    QVERIFY(!tipShown());
    // The tip item outlives the item it was attached to and is only taken out of the tip window.
    QVERIFY(!tipB->parentItem());
}

void tst_VdToolTipManager::nullItemsIgnored()
{
    m_manager->addToolTip(m_a, nullptr);
    QVERIFY(m_manager->tipWindow());
    // Without a tip item nothing is registered, so the item's hover setting stays untouched.
    QVERIFY(!m_a->acceptHoverEvents());
    hover(m_a, QEvent::HoverEnter);
    QTest::qWait(30);
    QVERIFY(!tipShown());
}

// QTEST_MAIN defines main(), so these tests have to be built as a program of their own.
QTEST_MAIN(tst_VdToolTipManager)
#include "tst_vdtooltipmanager.moc"
