/*
 * Checks the zoom calculation for a screen area and what two kinds of QML window publish to their
 * pages. Each window test loads a small probe page whose properties are bound to the published
 * context values, then compares them after a resize, a zoom change or a theme change. The
 * process-wide zoom info and the current theme are shared by the tests, so a test that changes
 * either puts it back. The theme folders are written by the callback in main, before the
 * application object exists.
 */
#include "BaseWindow/CBaseWindow.h"
#include "BaseWindow/CBaseZoomWindow.h"
#include "BaseWindow/CFontConfig.h"
#include "BaseWindow/WindowUrls.h"
#include "ProgramDirRun.h"
#include "TestApp.h"
#include "ThemeManager/ThemeManager.h"
#include "TovrelQmlResources.h"

#include "FontInfo.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {
// A small QML that reads back what the base published.
const QByteArray kProbe = R"(import QtQuick 2.0
Item {
    property var zoom: Zoom
    property var baseZoom: BaseZoom
    property string local: ResourceLocal
    property string url: ResourceUrl
    property string app: AppPath
    property string theme: Theme
    property bool hasTools: VdApi !== null && ToolTipManager !== null && GlobalLanguage !== null
    // The text after "#" makes the binding ask again when the zoom changes.
    property int fontSize: FontConfig.getFontInfo("NewUi_ffffff20#" + Zoom).pixelSize
})";

// Writes the probe into the shared folder and loads it into either window type. The window must
// already be constructed, since the probe's bindings read the context values as soon as its root
// object is created. A test may call it twice: each call writes the same text over the file.
template<typename Window> void loadProbe(Window &window, QTemporaryDir &dir)
{
    QFile f(dir.filePath("probe.qml"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kProbe);
    // Closing flushes the text to disk; the window reads the file by its path, so unflushed bytes
    // would be missing from the page.
    f.close();
    window.setSource(QUrl::fromLocalFile(f.fileName()));
    // A local file loads at once, so the root object is there when setSource returns, and the
    // first QML error becomes the failure message.
    QVERIFY2(window.rootObject(), qPrintable(window.errors().value(0).toString()));
}
} // namespace

class TestZoomWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initTovrelQmlResources(); }
    void calcZoomInfo_data();
    void calcZoomInfo();
    void calcForScreen();
    void autoZoom_data();
    void autoZoom();
    void noAutoZoom();
    void zoomWindowContext();
    void baseWindowContext();
    void resourceLocalFollowsTheme();
    void urlHelpers();
    void safeHide();

private:
    // Holds probe.qml for the window tests and is deleted with the test object.
    QTemporaryDir m_dir;
};

// Expected geometry is 80 % of the height, widened to 16:9, centred in the area and cut to whole
// pixels. For 1920x1040: 1040 * 0.8 = 832 high, 832 * 16 / 9 = 1479 wide, x = (1920 - 1479) / 2 =
// 220, y = (1040 - 832) / 2 = 104. The zoom is the cut width over the design width of 1440.
void TestZoomWindow::calcZoomInfo_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<double>("zoom");
    QTest::newRow("1920x1040") << QRect(0, 0, 1920, 1040) << QRect(220, 104, 1479, 832) << 1479 / 1440.0;
    // The height rule would ask for 2730 pixels of width here, so the width decides: 1040 * 0.8 =
    // 832, then 832 * 9 / 16 = 468 high.
    QTest::newRow("portrait 1040x1920")
        << QRect(0, 0, 1040, 1920) << QRect(104, 726, 832, 468) << 832 / 1440.0;
    // Landscape areas narrower than 16:9 are still sized by the height.
    QTest::newRow("16:10 1920x1200") << QRect(0, 0, 1920, 1200) << QRect(107, 120, 1706, 960)
                                     << 1706 / 1440.0;
    QTest::newRow("16:10 1440x900") << QRect(0, 0, 1440, 900) << QRect(80, 90, 1280, 720) << 1280 / 1440.0;
    // Sized by the height they would spill over the sides (1035 and 1399
    // wide): sized by the width.
    QTest::newRow("1024x728") << QRect(0, 0, 1024, 728) << QRect(102, 134, 819, 460) << 819 / 1440.0;
    QTest::newRow("1280x984") << QRect(0, 0, 1280, 984) << QRect(128, 204, 1024, 576) << 1024 / 1440.0;
    // The area's own origin is added to the margins: 1920 + 160 = 2080 and 40 + 90 = 130. A result
    // computed from the size alone would land on another screen.
    QTest::newRow("exactly 16:9, offset")
        << QRect(1920, 40, 1600, 900) << QRect(2080, 130, 1280, 720) << 1280 / 1440.0;
    QTest::newRow("ultra wide") << QRect(0, 0, 3440, 1400) << QRect(724, 140, 1991, 1120) << 1991 / 1440.0;
}

void TestZoomWindow::calcZoomInfo()
{
    QFETCH(QRect, area);
    QFETCH(QRect, geometry);
    QFETCH(double, zoom);
    const ZoomInfo info = CommonFunc::calcZoomInfo(area);
    QCOMPARE(info.geometry, geometry);
    QCOMPARE(info.width, geometry.width());
    QCOMPARE(info.height, geometry.height());
    // QCOMPARE compares doubles with a small relative tolerance, so the quotient need not match
    // bit for bit.
    QCOMPARE(info.zoom, zoom);
    QCOMPARE(info.offsetX, 0);
    QCOMPARE(info.offsetY, 0);
    QVERIFY(area.contains(info.geometry));
}

void TestZoomWindow::calcForScreen()
{
    // Xvfb's one screen of 1920x1080: a null point is the cursor's screen.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(CommonFunc::calcZoomInfo(QPoint()).geometry, CommonFunc::calcZoomInfo(available).geometry);
    QCOMPARE(CommonFunc::calcZoomInfo(QPoint(10, 10)).geometry, CommonFunc::calcZoomInfo(available).geometry);
    // Relies on no earlier test having left a global zoom behind; zoomWindowContext, which sets
    // one, resets it itself.
    const ZoomInfo defaults = CommonFunc::globalZoomInfo();
    QCOMPARE(defaults.width, 1440);
    QCOMPARE(defaults.height, 810);
    QCOMPARE(defaults.zoom, 1.0);
    QVERIFY(defaults.geometry.isNull());
}

// The smaller of width / 1440 and height / 810 is expected, so the whole design fits. 2000x900
// gives 1.39 and 1.11, and the height wins; 1440x1000 gives 1.0 and 1.23, and the width wins.
void TestZoomWindow::autoZoom_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("zoom");
    QTest::newRow("1600x900") << QSize(1600, 900) << 1600 / 1440.0;
    QTest::newRow("2000x900, wider than 16:9") << QSize(2000, 900) << 900 / 810.0;
    QTest::newRow("1440x1000") << QSize(1440, 1000) << 1.0;
}

void TestZoomWindow::autoZoom()
{
    QFETCH(QSize, size);
    QFETCH(double, zoom);
    CBaseZoomWindow window(nullptr, true, true);
    loadProbe(window, m_dir);
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Showing and resizing finish in the event loop, so the size and the zoom that follows from it
    // are polled.
    QTRY_COMPARE(window.width(), size.width());
    QTRY_COMPARE(window.zoomInfo().zoom, zoom);
    QCOMPARE(window.rootObject()->property("zoom").toDouble(), zoom);
    // Font sizes are cut, not rounded: base size 20 at zoom 1600 / 1440 is 22.2 and becomes 22.
    QCOMPARE(window.rootObject()->property("fontSize").toInt(), int(20 * zoom));
}

void TestZoomWindow::noAutoZoom()
{
    CBaseZoomWindow window(nullptr, false, false);
    loadProbe(window, m_dir);
    window.resize(1600, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // With automatic zoom this size would give 400 / 810, about 0.49. The zoom must stay at 1.0
    // until setZoom is called.
    window.resize(800, 400);
    QTRY_COMPARE(window.width(), 800);
    QCOMPARE(window.zoomInfo().zoom, 1.0);
    window.setZoom(1.5);
    QCOMPARE(window.rootObject()->property("zoom").toDouble(), 1.5);
    QCOMPARE(window.rootObject()->property("fontSize").toInt(), 30);
}

void TestZoomWindow::zoomWindowContext()
{
    // The window has to take the global zoom in its constructor. The value is changed to 2.0 and
    // then reset before the page is loaded, so reading 0.75 proves the window kept its own value.
    // Resetting ahead of the checks also means a failing one cannot leave the global zoom altered
    // for later tests.
    ZoomInfo global;
    global.zoom = 0.75;
    CommonFunc::setGlobalZoomInfo(global);
    CBaseZoomWindow window(nullptr, true, false);
    global.zoom = 2.0;
    CommonFunc::setGlobalZoomInfo(global); // later changes do not reach the window
    CommonFunc::setGlobalZoomInfo(ZoomInfo());
    loadProbe(window, m_dir);
    QObject *root = window.rootObject();
    QCOMPARE(window.zoomInfo().zoom, 0.75);
    QCOMPARE(root->property("zoom").userType(), int(QMetaType::Double));
    QCOMPARE(root->property("zoom").toDouble(), 0.75);
    QVERIFY(root->property("baseZoom").isNull() || !root->property("baseZoom").value<QObject *>());
    QCOMPARE(root->property("url").toString(), QStringLiteral("image://external/:Res/"));
    QCOMPARE(root->property("app").toString(), QCoreApplication::applicationDirPath() + "/");
    QCOMPARE(root->property("theme").toString(), QString());
    QVERIFY(root->property("hasTools").toBool());
    QCOMPARE(root->property("fontSize").toInt(), 15);
    QCOMPARE(window.flags() & (Qt::Window | Qt::FramelessWindowHint), Qt::Window | Qt::FramelessWindowHint);
    QCOMPARE(window.color(), QColor(Qt::transparent));
    QCOMPARE(window.resizeMode(), QQuickView::SizeRootObjectToView);
}

void TestZoomWindow::baseWindowContext()
{
    CBaseWindow window(nullptr, false);
    loadProbe(window, m_dir);
    QObject *root = window.rootObject();
    // This window starts with an integer 1 as its zoom, where the other window type publishes a
    // double; after setZoom(1.5) the page must see the fraction.
    QCOMPARE(root->property("zoom").userType(), int(QMetaType::Int));
    QCOMPARE(root->property("zoom").toInt(), 1);
    QCOMPARE(root->property("baseZoom").toBool(), true);
    QVERIFY(root->property("hasTools").toBool());
    QCOMPARE(root->property("fontSize").toInt(), 20);
    window.setZoom(1.5);
    QCOMPARE(root->property("zoom").toDouble(), 1.5);
    QCOMPARE(root->property("fontSize").toInt(), 30);
}

void TestZoomWindow::resourceLocalFollowsTheme()
{
    // The program folder holds the themes "default" (current at start) and
    // "winter" (its dates passed; chosen by name).
    ThemeManager *themes = testApp()->themeManager().data();
    QCOMPARE(themes->currentTheme()->name, QStringLiteral("default"));
    const QString builtIn = getResourceUrl();
    const QString winter = "image://external/" + QCoreApplication::applicationDirPath() + "/Res/winter/";
    CBaseZoomWindow zoomWindow(nullptr, true, false);
    CBaseWindow baseWindow(nullptr, true);
    loadProbe(zoomWindow, m_dir);
    loadProbe(baseWindow, m_dir);
    // The "default" theme must resolve to the built-in resources, not to a folder of its own.
    QCOMPARE(zoomWindow.rootObject()->property("local").toString(), builtIn);
    QCOMPARE(baseWindow.rootObject()->property("local").toString(), builtIn);

    QSignalSpy changed(themes, &ThemeManager::signalThemeChanged);
    QVERIFY(themes->setCurrentTheme("winter"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(getResourceLocal(), winter);
    // The pages are not reloaded: the new path can only arrive through the binding on
    // ResourceLocal, so both windows must publish it again when the theme changes.
    QCOMPARE(zoomWindow.rootObject()->property("local").toString(), winter);
    QCOMPARE(baseWindow.rootObject()->property("local").toString(), winter);

    QVERIFY(themes->setCurrentTheme("")); // no theme: an empty name
    QCOMPARE(zoomWindow.rootObject()->property("local").toString(), builtIn);
    QCOMPARE(baseWindow.rootObject()->property("local").toString(), builtIn);
    // The theme manager belongs to the application object and outlives this test, so the starting
    // theme is restored.
    QVERIFY(themes->setCurrentTheme("default"));
}

void TestZoomWindow::urlHelpers()
{
    QCOMPARE(getQmlUrl("ClassWindow/CommonPopup.qml"), QUrl("qrc:/qml/ClassWindow/CommonPopup.qml"));
    // Qt resource paths are case-sensitive: pages live under "/qml", the font configuration under
    // "/Qml".
    QCOMPARE(getFontConfigPath(), QStringLiteral(":/Qml/fontconfig.xml"));
    QCOMPARE(getAppPath(), QCoreApplication::applicationDirPath() + "/");
}

void TestZoomWindow::safeHide()
{
    CBaseZoomWindow zoomWindow(nullptr, false, false);
    // Hiding a window that was not shown yet must leave it hidden; the second call covers one that
    // is on screen.
    zoomWindow.safe_hide();
    QVERIFY(!zoomWindow.isVisible());
    zoomWindow.resize(200, 100);
    zoomWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&zoomWindow));
    zoomWindow.safe_hide();
    QVERIFY(!zoomWindow.isVisible());
    CBaseWindow baseWindow(nullptr, false);
    baseWindow.safe_hide();
    QVERIFY(!baseWindow.isVisible());
}

int main(int argc, char **argv)
{
    const int parent = runInProgramDir(argc, argv, [](const TempProgramDir &dir) {
        dir.writeFile("Res/default/info.config", themeInfo(true));
        dir.writeFile("Res/winter/info.config", themeInfo(false));
    });
    // A result of 0 or more is this process's exit code and ends it here; a negative one means the
    // suite itself runs now.
    if (parent >= 0)
        return parent;
    TestApp app(argc, argv);
    TestZoomWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zoomwindow.moc"
