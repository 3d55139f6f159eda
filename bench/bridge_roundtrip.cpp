// Page call and event back through the class window's bridge (the page calls
// GetWebProfileString, the window answers with its event), beside
// a bare QWebChannel echo object in the same page and run: round trips per
// second of both and their ratio. Then the client's side alone: the same call
// made on each object from C++, up to the event handed to the channel's
// transports, in microseconds per call. Each side's median round trip and its
// round trips stalled over 5 ms are printed too, and how often the page's
// window synced its scene graph meanwhile. Run under a display (Xvfb):
//   xvfb-run -n <display> ./bridge_roundtrip [round trips, default 3000]
#include "CefBridge.h"
#include "ClassWindow/CCourvaleClassWindow.h"
#include "DownloadManager/CoursewarePackage.h"
#include "QCefView.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "TovrelQmlResources.h"
#include "services/ZorvanDataCenter.h"

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QSharedPointer>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
// The bare channel object: what a page sends comes straight back.
class EchoObject : public QObject
{
    Q_OBJECT
public slots:
    void echo(const QString &text) { emit echoed(text); }
signals:
    void echoed(const QString &text);
};

bool copyFile(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    return QFile::copy(from, to);
}

// Runs script and waits for its result, up to timeoutMs.
QVariant evaluate(QCefWindow *view, const QString &script, int timeoutMs = 10000)
{
    auto result = QSharedPointer<QPair<bool, QVariant>>::create(false, QVariant());
    view->runJavaScript(script, [result](const QVariant &value) {
        result->second = value;
        result->first = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!result->first && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return result->second;
}

// Waits until the page's window.__bench is done; its milliseconds, or -1.
double waitBench(QCefWindow *view, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const QVariant ms = evaluate(view, "window.__bench && __bench.done ? __bench.ms : -1");
        if (ms.toDouble() >= 0)
            return ms.toDouble();
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return -1;
}
} // namespace

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    QCefView::initializeBeforeApplication();
    TestApp app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TovrelStudent"));
    initTovrelQmlResources();
    app.center = QSharedPointer<ZorvanDataCenter>::create(1);
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 3000;

    auto course = QSharedPointer<ZorvanCourse>::create();
    course->courseType = 1;
    course->level = 1;
    course->realUnit = 2;
    course->lesson = 3;
    course->courseId = QStringLiteral("cls-1001");
    const QString folder = CoursewareFolderPath(*course);
    const QString sources = QStringLiteral(PACKAGE_SOURCES);
    // The page of the run holds no lesson script of its own: a lesson's
    // listeners would work on every event of the bridge side and on none of
    // the echo side. Both sides run only the bench's code below, over the
    // bridge script the window gives every page.
    QDir().mkpath(folder);
    QFile page(folder + "/demo.html");
    const QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>bench</title></head>"
                            "<body>bench</body></html>";
    if (!page.open(QIODevice::WriteOnly | QIODevice::Truncate) || page.write(html) != html.size()
        || !copyFile(sources + "/lesson-1_1_2_3/courseware/lesson.json",
                     folder + "/courseware/lesson.json")) {
        std::fprintf(stderr, "the courseware page could not be laid out\n");
        return 1;
    }
    page.close();

    CCourvaleClassWindow window(nullptr, nullptr);
    window.resize(1280, 720);
    window.show();
    window.DoorKeerperJoinClass(course);
    QCefWindow *view = window.cefWindow();
    QElapsedTimer ready;
    ready.start();
    while (ready.elapsed() < 30000
           && !evaluate(view, "!!window.tovrelBridge && typeof QWebChannel !== 'undefined'").toBool())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // The bare echo object, on a channel client of its own in the same page.
    // The page's transport has one message handler: the two clients take
    // turns, each block of round trips on one side with that side's handler.
    // The blocks alternate (bridge, echo, echo, bridge, ...), so that a change
    // of the machine's load during the run weighs on both sides alike.
    EchoObject echo;
    QObject *channel = view->rootObject()->property("webChannel").value<QObject *>();
    QVariantMap objects;
    objects.insert(QStringLiteral("benchEcho"), QVariant::fromValue<QObject *>(&echo));
    QMetaObject::invokeMethod(channel, "registerObjects", Q_ARG(QVariantMap, objects));
    evaluate(view,
             QStringLiteral(
                 "(function () {"
                 "  var transport = qt.webChannelTransport, bridgeHandler = transport.onmessage;"
                 "  window.__bench = { done: false };"
                 "  window.addEventListener('callback_GetWebProfileString', function () {"
                 "    if (__bench.next) __bench.next(); });"
                 "  new QWebChannel(transport, function (c) {"
                 "    var echoObject = c.objects.benchEcho, echoHandler = transport.onmessage;"
                 "    echoObject.echoed.connect(function () { if (__bench.next) __bench.next(); });"
                 "    transport.onmessage = bridgeHandler;"
                 "    window.__block = function (side, n) {"
                 "      var i = 0, t0 = performance.now(), sent = t0, trips = [];"
                 "      var send = side === 'bridge' ? function () { "
                 "tovrelBridge.invoke('GetWebProfileString', 'bench'); }"
                 "                                   : function () { echoObject.echo('bench'); };"
                 "      var call = function () { sent = performance.now(); send(); };"
                 "      transport.onmessage = side === 'bridge' ? bridgeHandler : echoHandler;"
                 "      window.__bench = { done: false, trips: trips, next: function () {"
                 "        trips.push(performance.now() - sent);"
                 "        if (++i < n) { call(); return; }"
                 "        __bench.next = null; __bench.ms = performance.now() - t0; __bench.done = true; } };"
                 "      call(); };"
                 "    window.__benchReady = true; });"
                 "})(); true"));
    ready.restart();
    while (ready.elapsed() < 10000 && !evaluate(view, "!!window.__benchReady").toBool())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // Each scene-graph sync of the page's window holds the GUI thread (where
    // the channel's messages are handled) until the frame is handed over; a
    // window that syncs every frame stalls both sides alike.
    QAtomicInt syncs = 0;
    QObject::connect(
        view, &QQuickWindow::afterSynchronizing, view, [&syncs] { syncs.ref(); }, Qt::DirectConnection);
    QElapsedTimer runClock;
    runClock.start();

    const int blocks = 10;
    const int perBlock = qMax(1, rounds / blocks);
    // One block on each side first, not counted: the first round trips of a
    // run pay for the page compiling its code and the machine waking up, and
    // the first counted block would always be the bridge's.
    for (const char *side : { "bridge", "echo" }) {
        evaluate(view, QStringLiteral("__block('%1', %2); true").arg(QLatin1String(side)).arg(perBlock));
        if (waitBench(view, 120000) < 0) {
            std::fprintf(stderr, "the warm-up on the %s side did not finish\n", side);
            return 1;
        }
    }
    double bridgeMs = 0, echoMs = 0;
    QVector<double> bridgeTrips, echoTrips; // each round trip's milliseconds
    for (int b = 0; b < blocks && bridgeMs >= 0 && echoMs >= 0; ++b) {
        for (const char *side : { b % 2 ? "echo" : "bridge", b % 2 ? "bridge" : "echo" }) {
            evaluate(view, QStringLiteral("__block('%1', %2); true").arg(QLatin1String(side)).arg(perBlock));
            const double ms = waitBench(view, 120000);
            double &sum = qstrcmp(side, "bridge") == 0 ? bridgeMs : echoMs;
            sum = ms < 0 ? -1 : sum + ms;
            QVector<double> &trips = qstrcmp(side, "bridge") == 0 ? bridgeTrips : echoTrips;
            for (const QVariant &trip : evaluate(view, QStringLiteral("__bench.trips")).toList())
                trips << trip.toDouble();
        }
    }
    const qint64 runMs = runClock.elapsed();
    const int runSyncs = syncs.loadRelaxed();
    if (bridgeMs <= 0 || echoMs <= 0) {
        std::fprintf(stderr, "a run did not finish (bridge %.1f ms, echo %.1f ms)\n", bridgeMs, echoMs);
        return 1;
    }
    // The client's side of one call: what the channel does once it has the
    // page's message, the bridge's checks and dispatch, the handler, and the
    // event's way into the channel (its transport sends it to the page).
    auto *bridge = view->findChild<CefBridge *>();
    if (!bridge) {
        std::fprintf(stderr, "the view has no bridge\n");
        return 1;
    }
    const QVariantList benchArguments { QStringLiteral("bench") };
    auto perCallUs = [](const std::function<void()> &call) {
        const int calls = 20000;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < calls; ++i)
            call();
        return timer.nsecsElapsed() / 1000.0 / calls;
    };
    const double bridgeUs = perCallUs([&] {
        QMetaObject::invokeMethod(bridge, "invoke", Q_ARG(QString, QStringLiteral("GetWebProfileString")),
                                  Q_ARG(QVariantList, benchArguments));
    });
    const double echoUs = perCallUs(
        [&] { QMetaObject::invokeMethod(&echo, "echo", Q_ARG(QString, QStringLiteral("bench"))); });

    // The machine's load stalls a share of the round trips for several
    // milliseconds, on both sides alike; the median shows the round trip
    // without them, the stalls' share how much of the time they take.
    auto median = [](QVector<double> trips) {
        if (trips.isEmpty())
            return 0.0;
        std::sort(trips.begin(), trips.end());
        return trips.at(trips.size() / 2);
    };
    auto stalls = [](const QVector<double> &trips, double *share) {
        int count = 0;
        double stalled = 0, all = 0;
        for (double trip : trips) {
            all += trip;
            if (trip > 5.0) {
                ++count;
                stalled += trip;
            }
        }
        *share = all > 0 ? stalled / all : 0;
        return count;
    };
    double bridgeShare = 0, echoShare = 0;
    const int bridgeStalls = stalls(bridgeTrips, &bridgeShare);
    const int echoStalls = stalls(echoTrips, &echoShare);

    const double bridgeRate = perBlock * blocks / bridgeMs * 1000.0;
    const double echoRate = perBlock * blocks / echoMs * 1000.0;
    std::printf("round trips: %d per side, in %d blocks\n", perBlock * blocks, blocks);
    std::printf("class window bridge: %.0f round trips/s\n", bridgeRate);
    std::printf("bare QWebChannel echo: %.0f round trips/s\n", echoRate);
    std::printf("ratio: %.2f (target at least 0.9)\n", bridgeRate / echoRate);
    std::printf("median round trip: bridge %.0f us, echo %.0f us\n", median(bridgeTrips) * 1000,
                median(echoTrips) * 1000);
    std::printf("round trips over 5 ms: bridge %d (%.0f %% of its time), echo %d (%.0f %%)\n", bridgeStalls,
                bridgeShare * 100, echoStalls, echoShare * 100);
    std::printf("client side per call: bridge %.1f us, echo %.1f us\n", bridgeUs, echoUs);
    std::printf("scene-graph syncs of the page's window during the run: %d in %lld ms\n", runSyncs,
                static_cast<long long>(runMs));
    window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    return 0;
}

#include "bridge_roundtrip.moc"
