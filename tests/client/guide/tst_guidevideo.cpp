// The guide video: the play decision on the real settings store, the page's
// "Close" rule, load failures (404, an address that is not http or https, a
// page that takes longer than 30 s) and the retry view, pause and resume on
// minimizing, the window's placement, and the seed's guide page playing its
// SMPTE bars inside the mask until its end closes the window.
//
// The suite runs from a copy of its program, so that the settings file is
// its own. Pages come from a temporary folder holding the seed's guide page
// and a probe page that hands every "SendVideoState" back through "Close".
#include "BaseWindow/WindowContext.h"
#include "BaseWindow/WindowUrls.h"
#include "GrabKeep.h"
#include "ProgramCopy.h"
#include "QCefView.h"
#include "SchoolServer.h"
#include "ScreenCheck.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "common/CConfigManager.h"
#include "lobby/guide/CGuideVideoManager.h"
#include "lobby/guide/CGuideVideoWindow.h"
#include "services/ZorvanServerTriggers.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// The answer carries two arguments, which keeps it apart from the single 1 that marks a video as
// watched. The raw string ends at the first closing bracket followed by a double quote, so the
// page text must not contain that pair.
const char *const kProbePage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Probe</title></head>
<body style="background:#336699">
<script>
  window.addEventListener("SendVideoState", function (e) {
    window.tovrelBridge.invoke("Close", "state", JSON.parse(e.detail.value).state);
  });
</script>
</body></html>
)";

// The two stored values that decide whether an automatic start plays the video.
struct Settings
{
    int count;
    bool played;
};

// Reads the store on each call and keeps nothing, so a QTRY check can poll it until the page's end
// has been recorded.
Settings settings()
{
    CConfigManager *c = CConfigManager::GetInstance();
    return { c->GetGuideVideoPlayCount(), c->IsGuideVideoPlayed() };
}

// The store outlasts a single case, so a case sets both values before it shows the video.
void setSettings(int count, bool played)
{
    CConfigManager::GetInstance()->SetGuideVideoPlayCount(count);
    CConfigManager::GetInstance()->SetGuideVideoPlayed(played);
}

// Recognizes simplified Chinese, the language of the retry view.
QString ocr(const QString &png)
{
    return ScreenCheck::readFile(png, QStringLiteral("chi_sim"));
}

// The state the probe page reports: "Close" with ("state", n); -1 otherwise.
int pageState(const QList<QVariant> &signalArguments)
{
    // The signal's first parameter is itself the list of arguments sent by the page. An empty
    // record gives an empty list here and so ends in -1.
    const QVariantList arguments = signalArguments.value(0).toList();
    if (arguments.size() != 2 || arguments.at(0).toString() != QLatin1String("state"))
        return -1;
    return arguments.at(1).toInt();
}

// Compares channel by channel, because video coding and colour conversion shift the values a
// little. A green of 210 passes for 255, a green of 200 does not. Two different bar colours are
// 255 apart in at least one channel, so a tolerance of 48 cannot confuse them.
bool near(QRgb pixel, int r, int g, int b, int tolerance = 48)
{
    return qAbs(qRed(pixel) - r) <= tolerance && qAbs(qGreen(pixel) - g) <= tolerance
        && qAbs(qBlue(pixel) - b) <= tolerance;
}
} // namespace

// The server, the pages folder and the plain host serve the whole suite, while each case builds
// its own manager. A case goes through the same steps: set the stored values, build a manager for
// a page, attach spies, show the video and then hide it. The spies come before the call they
// watch, since they record nothing that was emitted earlier.
class TestGuideVideo : public QObject
{
    Q_OBJECT

    SchoolServer m_server;
    QTemporaryDir m_pages;
    // The host for cases that do not need the mask.
    std::unique_ptr<QWindow> m_plainHost;

    QString page(const QString &name) const { return m_server.url() + "/pages/" + name; }

    // Gives the manager its address, server switch and placement, so that a case can call
    // ShowWindow at once. A case that needs another placement calls SetGeometry again.
    std::unique_ptr<CGuideVideoManager> manager(QWindow *host, const QString &play, bool show = true)
    {
        auto m = std::make_unique<CGuideVideoManager>(host);
        ZorvanServerTriggers triggers;
        triggers.guidePlay = play;
        triggers.guideShow = show;
        m->SetGuideInfo(triggers);
        // Zoom 0.5 suits the plain host: half of the 1920x1080 design is 960x540.
        m->SetGeometry(0, 0, 0.5);
        return m;
    }

    // A host window 1280x720 holding the mask, with the manager published.
    struct MaskHost
    {
        QQuickView view;
        WindowContext context;
        // The view's root object, owned by the view; null if the QML could not be loaded.
        QQuickItem *mask = nullptr;
        // The QML goes before the objects it reads.
        ~MaskHost()
        {
            // An empty source destroys the root item. Without it the context, declared after the
            // view, would be destroyed first while the QML still refers to it.
            view.setSource(QUrl());
            context.release();
        }
    };
    // The manager is handed out twice, as an owner and as a plain pointer to the same object.
    // Callers declare the owner before the returned host, so the host is destroyed first and the
    // QML is gone before the manager it uses.
    std::unique_ptr<MaskHost> maskHost(CGuideVideoManager *&managerOut,
                                       std::unique_ptr<CGuideVideoManager> &owner, const QString &play)
    {
        auto host = std::make_unique<MaskHost>();
        const double zoom = 1280.0 / 1920.0;
        host->view.setResizeMode(QQuickView::SizeRootObjectToView);
        host->view.resize(1280, 720);
        host->context.create(&host->view, zoom);
        host->context.publish(&host->view, zoom, false);
        owner = manager(&host->view, play);
        // Replaces the 0.5 set by manager(): 1280 of 1920 is two thirds.
        owner->SetGeometry(0, 0, zoom);
        managerOut = owner.get();
        // Set before the source is loaded, because the QML looks the name up while it is being
        // created.
        host->view.rootContext()->setContextProperty("GuideVideoMgr", owner.get());
        host->view.setSource(getQmlUrl("GuideVideo/GuideVideoMask.qml"));
        host->mask = host->view.rootObject();
        host->view.show();
        return host;
    }

private slots:
    // Runs once before the cases. The seed's page and its video are copied beside the probe page,
    // so that one folder serves both.
    void initTestCase()
    {
        const QDir seed(QStringLiteral(TOVREL_SEED_PAGES));
        QVERIFY(QFile::copy(seed.filePath("guide.html"), m_pages.filePath("guide.html")));
        QVERIFY(QFile::copy(seed.filePath("guide.webm"), m_pages.filePath("guide.webm")));
        QFile probe(m_pages.filePath("probe.html"));
        QVERIFY(probe.open(QIODevice::WriteOnly) && probe.write(kProbePage) > 0);
        // Closing writes out the buffered text before the server can be asked for the page.
        probe.close();
        m_server.setPagesDir(m_pages.path());
        QVERIFY(m_server.start(false));
        m_plainHost = std::make_unique<QWindow>();
        m_plainHost->resize(960, 540);
        m_plainHost->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_plainHost.get()));
    }

    // Qt Test calls this before each data row as well as before each plain case, so a scenario
    // added to the server is followed by a reset before the next one.
    void init() { QVERIFY(m_server.reset()); }

    void decision_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("played");
        QTest::addColumn<bool>("serverSwitch");
        QTest::addColumn<bool>("windowOpen");
        QTest::addColumn<bool>("plays");
        QTest::addColumn<int>("countAfter");
        // An automatic start needs a count below 3 and a video not yet watched; a start by the
        // user ignores both. The server switch stops either kind. The count goes up by one when a
        // play begins, so a third run goes from 2 to 3 and a fourth is refused and leaves 3.
        QTest::newRow("automatic, first run") << true << 0 << false << true << false << true << 1;
        QTest::newRow("automatic, third run") << true << 2 << false << true << false << true << 3;
        QTest::newRow("automatic, fourth run") << true << 3 << false << true << false << false << 3;
        QTest::newRow("automatic, watched") << true << 0 << true << true << false << false << 0;
        QTest::newRow("user, watched, count 3") << false << 3 << true << true << false << true << 4;
        QTest::newRow("switch off, automatic") << true << 0 << false << false << false << false << 0;
        QTest::newRow("switch off, user") << false << 0 << false << false << false << false << 0;
        // The count of 1 comes from the first ShowWindow; the second is refused because a window
        // is already open.
        QTest::newRow("window open") << false << 0 << false << true << true << false << 1;
    }

    void decision()
    {
        QFETCH(bool, automatic);
        QFETCH(int, count);
        QFETCH(bool, played);
        QFETCH(bool, serverSwitch);
        QFETCH(bool, windowOpen);
        QFETCH(bool, plays);
        QFETCH(int, countAfter);
        setSettings(count, played);
        auto m = manager(m_plainHost.get(), page("probe.html"), serverSwitch);
        QSignalSpy loading(m.get(), &CGuideVideoManager::signalShowLoading);
        QSignalSpy shown(m.get(), &CGuideVideoManager::signalShowWindow);
        if (windowOpen)
            QVERIFY(m->ShowWindow(false));
        QCOMPARE(m->ShowWindow(automatic), plays);
        // The loading signal comes with each call, refused or not, while the window signal below
        // comes only with a play.
        QCOMPARE(loading.size(), windowOpen ? 2 : 1);
        QCOMPARE(shown.size(), (windowOpen ? 1 : 0) + (plays ? 1 : 0));
        QCOMPARE(m->videoWindow() != nullptr, plays || windowOpen);
        QCOMPARE(settings().count, countAfter);
        // Without an argument this ends the video and drops the window, unlike the minimizing form
        // used in minimizeThenShow.
        m->HideWindow();
        QVERIFY(!m->videoWindow());
    }

    void closeMarksPlayed_data()
    {
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<bool>("played");
        // The video counts as watched for exactly one argument that is the number 1. An integer
        // and a floating value are both accepted, but the text "1" and true are not, although a
        // QVariant would convert either to 1.
        QTest::newRow("[1]") << QVariantList { 1 } << true;
        QTest::newRow("[1] as a JSON number") << QVariantList { 1.0 } << true;
        QTest::newRow("[]") << QVariantList() << false;
        QTest::newRow("[0]") << QVariantList { 0 } << false;
        QTest::newRow("[1, 1]") << QVariantList { 1, 1 } << false;
        QTest::newRow("[\"1\"]") << QVariantList { "1" } << false;
        QTest::newRow("[true]") << QVariantList { true } << false;
    }

    void closeMarksPlayed()
    {
        QFETCH(QVariantList, arguments);
        QFETCH(bool, played);
        setSettings(0, false);
        auto m = manager(m_plainHost.get(), page("probe.html"));
        QVERIFY(m->ShowWindow(true));
        QSignalSpy hide(m.get(), &CGuideVideoManager::signalHideWindow);
        // Called directly with the arguments a page would send, so the rule is tested without
        // waiting for a page to load.
        m->onVideoEnd(arguments);
        QCOMPARE(settings().played, played);
        QCOMPARE(hide.size(), 1); // the video hides in every case
        QCOMPARE(hide.first().at(0).toBool(), true);
        m->HideWindow();
    }

    void loadFailures_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("browser");
        QTest::newRow("404") << "/pages/missing" << true;
        // An address that is neither http nor https fails without a browser being created, so
        // cefWindow() stays null. The 404 gets a browser, because the failure is known only once
        // the server has answered.
        QTest::newRow("a local file") << "file:///etc/hostname" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
    }

    void loadFailures()
    {
        QFETCH(QString, address);
        QFETCH(bool, browser);
        setSettings(0, false);
        // A leading slash marks a path on the test server, whose address is not known while the
        // rows are built; other rows are used as they stand.
        auto m = manager(m_plainHost.get(), address.startsWith('/') ? m_server.url() + address : address);
        QSignalSpy error(m.get(), &CGuideVideoManager::signalShowError);
        QSignalSpy hideLoading(m.get(), &CGuideVideoManager::signalHideLoading);
        QVERIFY(m->ShowWindow(false));
        // wait() succeeds only on a signal emitted after it starts. The failure must therefore be
        // reported from the event loop, after ShowWindow has returned true, and the same holds for
        // the retry.
        QVERIFY(error.wait(20000));
        QCOMPARE(m->videoWindow()->cefWindow() != nullptr, browser);
        // The retry loads the same address and fails the same way.
        m->RefreshVideo();
        QVERIFY(error.wait(20000));
        // Counted over both attempts: a failed load leads to the retry view and does not report
        // that loading is over.
        QCOMPARE(hideLoading.size(), 0);
        m->HideWindow();
    }

    // A page that needs longer than 30 s shows the retry view once; its late
    // load end shows the window but no signalHideLoading.
    void slowPage()
    {
        setSettings(0, false);
        // Applies to one request and answers it after 33 s, about three seconds past the 30 s
        // limit.
        QVERIFY(m_server.addScenario({ { "path", "/pages/probe" }, { "times", 1 }, { "delayMs", 33000 } }));
        auto m = manager(m_plainHost.get(), page("probe.html"));
        QSignalSpy error(m.get(), &CGuideVideoManager::signalShowError);
        QSignalSpy hideLoading(m.get(), &CGuideVideoManager::signalHideLoading);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(m->ShowWindow(false));
        QVERIFY(error.wait(35000));
        // Half a second of slack for timer precision. The check shows that the time limit raised
        // the error and not an early load failure.
        QVERIFY2(timer.elapsed() >= 29500, qPrintable(QString::number(timer.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(m->videoWindow()->isVisible(), 20000);
        // Still one after the late page has appeared, so the load end did not raise a second
        // error.
        QCOMPARE(error.size(), 1);
        QCOMPARE(hideLoading.size(), 0);
        m->HideWindow();
    }

    void minimizeThenShow()
    {
        setSettings(0, false);
        auto m = manager(m_plainHost.get(), page("probe.html"));
        QSignalSpy hideLoading(m.get(), &CGuideVideoManager::signalHideLoading);
        QVERIFY(m->ShowWindow(false));
        // The page must have loaded before the window is minimized, since its script is what
        // answers the state events.
        QVERIFY(hideLoading.wait(20000));
        CGuideVideoWindow *window = m->videoWindow();
        QTRY_VERIFY(window->isVisible());
        // The probe page answers through "Close", so its states arrive as signalVideoEnd. Attached
        // after loading, the spy sees the pause and the resume.
        QSignalSpy states(window, &CGuideVideoWindow::signalVideoEnd);
        const int count = settings().count;

        // With true the window is kept and the page is told to pause, which the probe returns as
        // 1; showing it again sends 0.
        m->HideWindow(true);
        QVERIFY(states.wait(10000));
        QCOMPARE(pageState(states.last()), 1);
        QTRY_VERIFY(!window->isVisible()); // the base hides the window from the event loop
        QCOMPARE(window->videoState(), CGuideVideoWindow::Paused);

        QVERIFY(m->ShowWindow(false));
        QCOMPARE(m->videoWindow(), window); // the same window, not a new play
        QVERIFY(states.wait(10000));
        QCOMPARE(pageState(states.last()), 0);
        QTRY_VERIFY(window->isVisible());
        // Resuming is not a new play, so the stored count stays as it was after the first
        // ShowWindow.
        QCOMPARE(settings().count, count);
        m->HideWindow();
    }

    void geometry_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QRect>("expected");
        // The window is half the design size and centred: 960x540 at (480, 270) within 1920x1080,
        // all scaled by the zoom, with the offset added unscaled.
        QTest::newRow("design size") << 0 << 0 << 1.0 << QRect(480, 270, 960, 540);
        // 0.75 gives 720x405 at (360, 202.5). With the offset (10, 5) that is (370, 207.5), and
        // the fraction is cut off to 207.
        QTest::newRow("three quarters, offset") << 10 << 5 << 0.75 << QRect(370, 207, 720, 405);
        QTest::newRow("two thirds, truncated") << 0 << 3 << 2.0 / 3.0 << QRect(320, 183, 640, 360);
    }

    void geometry()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(double, zoom);
        QFETCH(QRect, expected);
        setSettings(0, false);
        auto m = manager(m_plainHost.get(), page("probe.html"));
        m->SetGeometry(x, y, zoom);
        QVERIFY(m->ShowWindow(false)); // placed from the stored values
        QCOMPARE(m->videoWindow()->geometry(), expected);
        // A change while the window is open moves it at once: 480 and 270 become 240 and 135, and
        // the size becomes 480x270.
        m->SetGeometry(0, 0, 0.5);
        QCOMPARE(m->videoWindow()->geometry(), QRect(240, 135, 480, 270));
        m->HideWindow();
    }

    // The first automatic start: the mask covers the host, the seed's guide
    // page plays the SMPTE bars in the window over it, and its end closes the
    // window and marks the video played.
    void guidePlaysToItsEnd()
    {
        setSettings(0, false);
        // Declared before the host so that it is destroyed after it, as maskHost requires.
        std::unique_ptr<CGuideVideoManager> owner;
        CGuideVideoManager *m = nullptr;
        auto host = maskHost(m, owner, page("guide"));
        QVERIFY(host->mask);
        QVERIFY(QTest::qWaitForWindowExposed(&host->view));
        QSignalSpy hideLoading(m, &CGuideVideoManager::signalHideLoading);
        // autoStart is a function of the QML mask, called by name. The mask must be visible at
        // once, before the page has loaded.
        QVERIFY(QMetaObject::invokeMethod(host->mask, "autoStart"));
        QVERIFY(host->mask->isVisible());
        QVERIFY(hideLoading.wait(20000));
        // The design placement at two thirds: 480 and 270 become 320 and 180.
        QCOMPARE(m->videoWindow()->geometry(), QRect(320, 180, 640, 360));
        QTest::qWait(1500); // the first frames

        // The window's position is relative to its host, so it is mapped to the screen before the
        // picture is cut out.
        const QRect area(host->view.mapToGlobal(m->videoWindow()->position()), m->videoWindow()->size());
        // Takes the picture from the screen, because the browser draws in a window of its own that
        // a grab of the host view would not contain.
        const QImage grab = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(area);
        QVERIFY(GrabKeep::keep(grab, "guide_video_bars.png"));
        // The seven bars of the upper part, left to right.
        const int bars[7][3] = { { 255, 255, 255 }, { 255, 255, 0 }, { 0, 255, 255 }, { 0, 255, 0 },
                                 { 255, 0, 255 },   { 255, 0, 0 },   { 0, 0, 255 } };
        for (int i = 0; i < 7; ++i) {
            // Samples the middle of each bar at a third of the height. At 640x360 the first sample
            // is at x 45, the last at x 594, both at y 120, well away from the bar edges.
            const QRgb pixel = grab.pixel(int((i + 0.5) * grab.width() / 7), grab.height() / 3);
            QVERIFY2(near(pixel, bars[i][0], bars[i][1], bars[i][2]),
                     qPrintable(QString("bar %1: %2").arg(i).arg(QColor(pixel).name())));
        }

        // Nothing in the test ends the video: the stored flag turns true when the page reports its
        // own end, and the window and the mask go after that.
        QTRY_VERIFY_WITH_TIMEOUT(settings().played, 20000);
        QTRY_VERIFY(!m->videoWindow());
        QVERIFY(!host->mask->isVisible());
        QCOMPARE(settings().count, 1);
    }

    void retryView()
    {
        setSettings(0, false);
        std::unique_ptr<CGuideVideoManager> owner;
        CGuideVideoManager *m = nullptr;
        auto host = maskHost(m, owner, page("missing"));
        QVERIFY(QTest::qWaitForWindowExposed(&host->view));
        QSignalSpy error(m, &CGuideVideoManager::signalShowError);
        // Uses start and not autoStart, the entry tested by guidePlaysToItsEnd.
        QVERIFY(QMetaObject::invokeMethod(host->mask, "start"));
        QVERIFY(error.wait(20000));
        // Leaves the mask time to draw the retry view after the signal.
        QTest::qWait(300);
        // The retry view is drawn by the mask's own QML, so a grab of the host view is enough
        // here.
        const QImage grab = host->view.grabWindow();
        QTemporaryDir dir;
        const QString png = dir.filePath("guide_retry.png");
        // The text recognition reads a file, so the picture goes to a temporary folder that is
        // removed with the case.
        QVERIFY(grab.save(png));
        QVERIFY(GrabKeep::keep(grab, "guide_retry.png"));
        const QString text = ocr(png);
        QVERIFY2(text.contains(QStringLiteral("视频加载失败")), qPrintable(text));
        QVERIFY(host->mask->findChild<QObject *>("retryButton")->property("visible").toBool());

        // The close button ends the video.
        QObject *close = host->mask->findChild<QObject *>("closeButton");
        // The button is checked for presence, and the mask's stop function is then called
        // directly, without a click.
        QVERIFY(close);
        QVERIFY(QMetaObject::invokeMethod(host->mask, "stop"));
        QVERIFY(!m->videoWindow());
        QVERIFY(!host->mask->isVisible());
    }
};

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    // A true result means that the suite has been run from the copy, and its exit code is passed
    // on. The copy itself gets false and goes on to run the tests.
    if (int rc; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    // The browser has to be set up before the application object is created in the next line.
    QCefView::initializeBeforeApplication();
    TestApp app(argc, argv);
    TestGuideVideo test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guidevideo.moc"
