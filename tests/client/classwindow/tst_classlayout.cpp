// The class window's geometry and tile layout: the layout rules as pure
// functions on an injected available area, then the window itself with our
// courseware page and the tiles of a class state, normal, maximized and
// minimized, with the page's layout calls, the home areas and the tile
// registry. The laid-out class is grabbed from the display.
#include "AnalyticsEvents.h"
#include "ClassFixture.h"
#include "ClassWindow/CClassMuteTipView.h"
#include "ClassWindow/CRoleIconView.h"
#include "ClassWindow/CRoleView.h"
#include "ClassWindow/CTrophyWidget.h"
#include "GrabKeep.h"
#include "common/CConfigManager.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QScreen>

namespace {
// Stands in for the screen in every test here. The expected offsets below come from these numbers,
// so a new size means working out the 160, 90 and similar values again.
const QRect kAvailable(0, 0, 1920, 1040);

// The teacher at home on the right, Mia in her seat, Leo up on the stage.
QString classState(int leoTrophies = 0, const QString &leoName = "Leo")
{
    // The three rectangles are chosen against the home areas: the teacher at x 1140 lies inside
    // 1140,0,300,810, Mia at y 610 inside 0,610,1440,200, and Leo's tile ends at y 479, above that
    // strip. Tests that check for overlap rely on this.
    QJsonObject state { { "teacher",
                          ClassFixture::participant("teacherId", "teacherName", 3001, "Ava", 0,
                                                    QRect(1140, 80, 280, 258), 0) } };
    state["students"] = QJsonArray { ClassFixture::participant("studentId", "studentName", 20001, "Mia", 1,
                                                               QRect(20, 610, 260, 180), 0),
                                     ClassFixture::participant("studentId", "studentName", 20002, leoName, 2,
                                                               QRect(600, 300, 260, 180), leoTrophies) };
    return QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
}

// A null view, or one whose QML root is not there, gives an invalid QVariant, which toInt() reads
// as 0.
QVariant rootProperty(QQuickView *view, const char *name)
{
    return view && view->rootObject() ? view->rootObject()->property(name) : QVariant();
}
} // namespace

// Qt Test runs the private slots as tests, so the helpers stay above that section. A slot ending
// in _data supplies the rows for the test of the same name, and init() runs before every row, not
// once per test.
class TestClassLayout : public QObject
{
    Q_OBJECT

    ClassFixture f;

    // A class with the three participants' tiles, the window shown normal.
    void startClass(CCourvaleClassWindow &window)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(ClassFixture::join(window));
        // The local user is set before the class state arrives, so Mia, 20001, is the one at this
        // computer and Leo is a classmate by the time tiles exist.
        window.setLocalUser(20001, CCourvaleClassWindow::Role_Student);
        ClassFixture::call(window, "'WsClassState', " + ClassFixture::jsText(classState()));
        // The state goes in as a call from the page, so the tiles are polled for. The count is 2
        // because the teacher's tile is kept apart from the student list.
        QTRY_COMPARE(window.studentViews().size(), 2);
        QVERIFY(window.teacherView());
    }
    // Every tile and backdrop at its design rectangle, zoomed and shifted.
    static void checkTiles(CCourvaleClassWindow &window, double zoom, QPoint offset)
    {
        // Position and size are each cut to whole pixels on their own, after the offset is added.
        // At zoom 1600/1440 and offset 160,90 the teacher's 1140,80,280,258 becomes
        // 1426,178,311,286. Rounding, or scaling the right and bottom edges instead, could differ
        // by a pixel.
        auto at = [&](const QRect &design) {
            return QRect(int(design.x() * zoom + offset.x()), int(design.y() * zoom + offset.y()),
                         int(design.width() * zoom), int(design.height() * zoom));
        };
        QList<CRoleView *> views = window.studentViews();
        views << window.teacherView();
        for (CRoleView *v : views)
            QCOMPARE(v->geometry(), at(v->designRect()));
        // The backdrops follow the same rule from their own design rectangles, so a backdrop keeps
        // its place when its tile is moved to the stage.
        QList<CRoleIconView *> icons = window.studentIconViews();
        icons << window.teacherIconView();
        for (CRoleIconView *v : icons)
            QCOMPARE(v->geometry(), at(v->designRect()));
    }
    // Sends the report the page makes once it knows its own size: width and height of the page
    // area and the height of the bar above it, in pixels.
    static void layoutFromPage(CCourvaleClassWindow &window, int w, int h, int bar)
    {
        ClassFixture::call(
            window,
            QStringLiteral("'CoursewareLayoutChanged', '{\"width\":%1,\"height\":%2,\"topBar\":%3}'")
                .arg(w)
                .arg(h)
                .arg(bar));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(f.start());
        // The same area is returned for whatever point is asked about, which makes the geometry
        // independent of the display the tests run on. The function is static state of the window
        // class, so cleanupTestCase() puts it back to null.
        CCourvaleClassWindow::setScreenAreaFunction([](const QPoint &) { return kAvailable; });
    }
    void cleanupTestCase()
    {
        CCourvaleClassWindow::setScreenAreaFunction(nullptr);
        f.stop();
    }
    void init()
    {
        QVERIFY(f.server.reset());
        // Tests compare exact log counts, such as 2 layout reports or 1 refusal, so the log has to
        // start empty for each row.
        f.clearLog();
        // The configuration is a singleton that outlives each window, so the mute guide is
        // switched on again before every test.
        CConfigManager::GetInstance()->SetShowMuteGuide(1);
    }

    void maximizedOffsets_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("page");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QPoint>("offset");
        // The page is centred in what the bar leaves free, then pushed down by the bar: x is (1920
        // - 1600) / 2 = 160, y is (1040 - 40 - 900) / 2 + 40 = 90.
        QTest::newRow("1920x1040, page 1600x900, bar 40")
            << kAvailable << QSize(1600, 900) << 40 << QPoint(160, 90);
        // Integer division drops the half pixel: 161 / 2 = 80.
        QTest::newRow("odd difference 161")
            << QRect(0, 0, 1761, 1040) << QSize(1600, 900) << 0 << QPoint(80, 70);
        // A page larger than the area gets negative offsets, cut toward zero: -81 / 2 = -40 and
        // -85 / 2 = -42.
        QTest::newRow("wider page") << kAvailable << QSize(2001, 1125) << 0 << QPoint(-40, -42);
        // Offsets count from the corner of the available area, not of the desktop: x stays 0
        // although this screen begins at 1920. The page fills the 720 pixels under the bar, so y
        // is just the bar's 40.
        QTest::newRow("second screen")
            << QRect(1920, 0, 1280, 760) << QSize(1280, 720) << 40 << QPoint(0, 40);
    }

    void maximizedOffsets()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, page);
        QFETCH(int, bar);
        QFETCH(QPoint, offset);
        // Unrelated to the available area on purpose of the check below: the normal geometry must
        // come back untouched in the result.
        const QRect normal(100, 100, 1440, 810);
        const ZoomInfo z
            = CCourvaleClassWindow::maximizedZoomInfo(available, page.width(), page.height(), bar, normal);
        QCOMPARE(QPoint(z.offsetX, z.offsetY), offset);
        QCOMPARE(QSize(z.width, z.height), page);
        // The zoom comes from the width alone, against the design width of 1440; 1600 gives about
        // 1.111. The page height only affects the offset.
        QCOMPARE(z.zoom, page.width() / 1440.0);
        QCOMPARE(z.geometry, normal);
    }

    void homeAreas_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<int>("role");
        QTest::addColumn<QRect>("area");
        QTest::newRow("student at zoom 1") << 1.0 << QPoint() << 1 << QRect(0, 610, 1440, 200);
        QTest::newRow("teacher at zoom 1") << 1.0 << QPoint() << 0 << QRect(1140, 0, 300, 810);
        // A role without a home area gets an empty rectangle, not the whole window.
        QTest::newRow("observer") << 1.0 << QPoint() << 2 << QRect();
        // 610 * 1.111 + 90 = 767.8 is cut to 767, and the height 200 * 1.111 = 222.2 to 222.
        QTest::newRow("student maximized")
            << 1600 / 1440.0 << QPoint(160, 90) << 1 << QRect(160, 767, 1600, 222);
        // 1140 * 1.111 + 160 = 1426.7 is cut to 1426, and the width 300 * 1.111 = 333.3 to 333.
        QTest::newRow("teacher maximized")
            << 1600 / 1440.0 << QPoint(160, 90) << 0 << QRect(1426, 90, 333, 900);
    }

    void homeAreas()
    {
        QFETCH(double, zoom);
        QFETCH(QPoint, offset);
        QFETCH(int, role);
        QFETCH(QRect, area);
        ZoomInfo z;
        z.zoom = zoom;
        z.offsetX = offset.x();
        z.offsetY = offset.y();
        QCOMPARE(CCourvaleClassWindow::hotArea(z, role), area);
        if (role == 1 && zoom == 1.0)
            QVERIFY(!area.intersects(QRect(200, 300, 260, 180))); // a tile up on the stage
    }

    void clientSizeValues()
    {
        QCOMPARE(CCourvaleClassWindow::windowStateText(Qt::WindowNoState), QString("normal"));
        QCOMPARE(CCourvaleClassWindow::windowStateText(Qt::WindowMinimized), QString("minimize"));
        QCOMPARE(CCourvaleClassWindow::windowStateText(Qt::WindowMaximized), QString("maximum"));
        // Full screen has no text of its own and is reported to the page as normal.
        QCOMPARE(CCourvaleClassWindow::windowStateText(Qt::WindowFullScreen), QString("normal"));
        // Compared as parsed JSON, so key order and spacing in the text are free to change.
        const QJsonObject value
            = QJsonDocument::fromJson(CCourvaleClassWindow::clientSizeValue(1536, 864, "normal").toUtf8())
                  .object();
        QCOMPARE(value, (QJsonObject { { "width", 1536 }, { "height", 864 }, { "state", "normal" } }));
    }

    void maximizedAndNormal()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        startClass(window);
        window.createMuteTipView();
        window.muteTipView()->setPosition(300, 400);

        // The page asks for the maximized window, then reports its area.
        ClassFixture::call(window, "'ZoomClientMessage', '{\"state\":\"maximum\"}'");
        // The order matters: the state changes first, the page is told its new size, and only the
        // page's answering layout report gives the offsets and zoom.
        QTRY_COMPARE(window.layoutWindowState(), Qt::WindowMaximized);
        QTRY_VERIFY(ClassFixture::lastDetail(window, "ClientSizeChanged").contains("\"state\":\"maximum\""));
        QCOMPARE(CConfigManager::GetInstance()->GetWindowState(), Qt::WindowMaximized);
        layoutFromPage(window, 1600, 900, 40);
        QTRY_COMPARE(window.geometry(), kAvailable);
        const ZoomInfo z = window.zoomInfo();
        QCOMPARE(QPoint(z.offsetX, z.offsetY), QPoint(160, 90));
        QCOMPARE(z.zoom, 1600 / 1440.0);
        // The window also publishes its zoom through CommonFunc, for code that has no window at
        // hand.
        QCOMPARE(CommonFunc::globalZoomInfo().offsetX, 160);
        checkTiles(window, z.zoom, QPoint(160, 90));
        QCOMPARE(rootProperty(window.trophyWidget(), "nBarHeight").toInt(), 40);
        // The tip is shifted by the offset but not scaled: 300 + 160 and 400 + 90. Scaling as for
        // the tiles would put x at 493.
        QCOMPARE(window.muteTipView()->position(), QPoint(460, 490));
        // A second report of the same area moves nothing further.
        layoutFromPage(window, 1600, 900, 40);
        // Waits for the second report to be fully handled before looking. Were the offset added
        // again each time, the tip would now stand at 620,580.
        QTRY_COMPARE(f.logCount("[REVNT] onCoursewareLayoutChanged end"), 2);
        QCOMPARE(window.muteTipView()->position(), QPoint(460, 490));
        // Leo's tile sits on the stage by the zoomed design rectangle.
        CRoleView *leo = window.studentViews().at(1);
        QCOMPARE(leo->geometry().topLeft(), QPoint(int(600 * z.zoom + 160), int(300 * z.zoom + 90)));
        QVERIFY(!leo->geometry().intersects(window.GetHotAreaByRole(1)));
        QVERIFY(window.studentViews().at(0)->geometry().intersects(window.GetHotAreaByRole(1)));

        // Gives the windows time to be painted before the screen is read.
        QTest::qWait(800);
        const QImage grab = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1920, 1040).toImage();
        QVERIFY(GrabKeep::keep(grab, "classlayout-maximized.png"));
        // The tiles are drawn over the page: the teacher's seat is not the page's colour.
        QVERIFY(grab.pixel(int(1200 * z.zoom + 160), int(150 * z.zoom + 90)) != grab.pixel(300, 120));

        // Back to normal: the standard window, offsets 0, bar 0, whatever the page says.
        ClassFixture::call(window, "'ZoomClientMessage', '{}'");
        QTRY_COMPARE(window.layoutWindowState(), Qt::WindowNoState);
        layoutFromPage(window, 1600, 900, 40);
        const ZoomInfo standard = CommonFunc::calcZoomInfo(kAvailable);
        QTRY_COMPARE(window.geometry(), standard.geometry);
        QCOMPARE(window.zoomInfo().offsetX, 0);
        QCOMPARE(window.zoomInfo().zoom, standard.zoom);
        checkTiles(window, standard.zoom, QPoint(0, 0));
        QCOMPARE(rootProperty(window.trophyWidget(), "nBarHeight").toInt(), 0);
        // The shift is taken back exactly, so switching to and fro does not make the tip drift.
        QCOMPARE(window.muteTipView()->position(), QPoint(300, 400));
        QTest::qWait(500);
        QVERIFY(GrabKeep::keep(QGuiApplication::primaryScreen()
                                   ->grabWindow(0, standard.geometry.x(), standard.geometry.y(),
                                                standard.geometry.width(), standard.geometry.height())
                                   .toImage(),
                               "classlayout-normal.png"));

        // Every tile home again; the backdrops stay.
        ClassFixture::call(window, "'ResetAllVideoPos'");
        // The same tile object is moved back by changing its design rectangle; leo stays valid.
        // The arguments are the role and the place: student 2 here, teacher 0 below.
        QTRY_COMPARE(leo->designRect(), CRoleView::defaultRect(1, 2));
        QCOMPARE(window.teacherView()->designRect(), CRoleView::defaultRect(0, 0));
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    void zoomClientMessages_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("state");
        QTest::newRow("maximum") << "{\"state\":\"maximum\"}" << int(Qt::WindowMaximized);
        // Only "normal" or a missing state leads to the normal window; an unknown word maximizes.
        QTest::newRow("any other text") << "{\"state\":\"big\"}" << int(Qt::WindowMaximized);
        QTest::newRow("normal") << "{\"state\":\"normal\"}" << int(Qt::WindowNoState);
        QTest::newRow("state missing") << "{}" << int(Qt::WindowNoState);
        // Text that does not parse yields an empty object and so behaves like a missing state.
        QTest::newRow("not JSON") << "maximum" << int(Qt::WindowNoState);
    }

    void zoomClientMessages()
    {
        QFETCH(QString, argument);
        QFETCH(int, state);
        CCourvaleClassWindow window(nullptr, nullptr);
        window.show();
        QVERIFY(ClassFixture::join(window));
        // From the other state, so that every row changes something.
        window.setWindowState(state == Qt::WindowMaximized ? Qt::WindowNoState : Qt::WindowMaximized);
        window.onZoomClientMessage({ argument });
        QCOMPARE(int(window.windowState()), state);
        QCOMPARE(int(window.layoutWindowState()), state);
        // A wrong argument count changes nothing.
        window.onZoomClientMessage({ argument, argument });
        QCOMPARE(int(window.windowState()), state);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        // Outside a class: refused.
        window.onZoomClientMessage({ "{\"state\":\"maximum\"}" });
        // The state from the row still holds; for the normal rows this shows that the request to
        // maximize had no effect.
        QCOMPARE(int(window.windowState()), state);
        QCOMPARE(f.logCount("[CLIENT] Error call onZoomClientMessage: m_bInClassRoom=0"), 1);
    }

    void minimizeKeepsTheState()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        window.show();
        QVERIFY(ClassFixture::join(window));
        QTest::qWait(2500); // the uploads of what came before
        // Cleared after the wait, so that late uploads from earlier tests cannot count among the
        // three events expected below.
        QVERIFY(AnalyticsEvents::clear(f.server));
        window.setWindowState(Qt::WindowMaximized);
        QTRY_COMPARE(window.layoutWindowState(), Qt::WindowMaximized);
        // The handler is called directly, so the window is not really minimized.
        window.onWindowStateChanged(Qt::WindowMinimized);
        QTRY_VERIFY(ClassFixture::lastDetail(window, "ClientSizeChanged").contains("\"state\":\"minimize\""));
        // Minimizing is reported to the page but neither replaces the layout state nor gets
        // stored, so the window can come back maximized.
        QCOMPARE(window.layoutWindowState(), Qt::WindowMaximized);
        QCOMPARE(CConfigManager::GetInstance()->GetWindowState(), Qt::WindowMaximized);
        window.onWindowStateChanged(Qt::WindowNoState);
        QTRY_VERIFY(ClassFixture::lastDetail(window, "ClientSizeChanged").contains("\"state\":\"normal\""));
        const QList<QJsonObject> layouts = AnalyticsEvents::waitNamed(f.server, "layout_state", 3);
        QStringList states;
        for (const QJsonObject &e : layouts) {
            states << e.value("layout_state").toString();
            QCOMPARE(e.value("join_classroom").toBool(), true);
        }
        // The analytics use their own word for the normal state, "middle", where the page is told
        // "normal".
        QCOMPARE(states, (QStringList { "maximum", "minimize", "middle" }));
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    void registry()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        startClass(window);
        // The same student again: the pair is updated, not doubled.
        CRoleView *leo = window.studentViews().at(1);
        ClassFixture::call(window, "'WsClassState', " + ClassFixture::jsText(classState(3, "Leo B")));
        QTRY_COMPARE(leo->getTrophy(), 3);
        QCOMPARE(window.studentViews().size(), 2);
        QCOMPARE(window.studentIconViews().size(), 2);
        // Compares pointers: the tile must be the same object, with its name and trophies updated
        // in place.
        QCOMPARE(window.studentViews().at(1), leo);
        QCOMPARE(leo->getName(), QString("Leo B"));
        // The overlay watches every tile and its picture surface.
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        // Leaving the class empties the registry, the teacher's tile included.
        QVERIFY(!window.teacherView());
        QVERIFY(window.studentViews().isEmpty());
    }

    void lowDeviceHidesOthersUnstored()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        window.show();
        QVERIFY(ClassFixture::join(window));
        window.setLocalUser(20001, CCourvaleClassWindow::Role_Student);
        // Set before the class state, so that the level is already known when the tiles are
        // created.
        window.setDeviceLevel(0);
        ClassFixture::call(window, "'WsClassState', " + ClassFixture::jsText(classState()));
        QTRY_COMPARE(window.studentViews().size(), 2);
        QCOMPARE(window.studentViews().at(0)->localVideoEnable(), true); // the child's own picture
        QCOMPARE(window.studentViews().at(1)->localVideoEnable(), false);
        QCOMPARE(window.teacherView()->localVideoEnable(), true);
        // Nothing stored: the settings hold no choice for the classmate.
        QVERIFY(!CConfigManager::GetInstance()->IsLocalVideoDisabled("cls-1001", 20002));
        QVERIFY(!CConfigManager::GetInstance()->IsLowDeviceVideoMuted("cls-1001", 20002));
        window.setDeviceLevel(2);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
CLASS_FIXTURE_MAIN(TestClassLayout)

#include "tst_classlayout.moc"
