// Page call and event back through the class window's bridge (our courseware
// page calls GetWebProfileString, the window answers with its event), beside
// a bare QWebChannel echo object in the same page and run: round trips per
// second of both and their ratio. Run under a display (Xvfb):
//   xvfb-run -n <display> ./bridge_roundtrip [round trips, default 3000]
#include "ClassWindow/CCourvaleClassWindow.h"
#include "DownloadManager/CoursewarePackage.h"
#include "QCefView.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "TovrelQmlResources.h"
#include "services/ZorvanDataCenter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QSharedPointer>

#include <cstdio>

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
    if (!copyFile(sources + "/code/demo.html", folder + "/demo.html")
        || !copyFile(sources + "/code/demo.js", folder + "/demo.js")
        || !copyFile(sources + "/lesson-1_1_2_3/courseware/lesson.json",
                     folder + "/courseware/lesson.json")) {
        std::fprintf(stderr, "the courseware page could not be laid out\n");
        return 1;
    }

    CCourvaleClassWindow window(nullptr, nullptr);
    window.resize(1280, 720);
    window.show();
    window.DoorKeerperJoinClass(course);
    QCefWindow *view = window.cefWindow();
    QElapsedTimer ready;
    ready.start();
    while (ready.elapsed() < 30000
           && !evaluate(view, "!!(window.lesson && lesson.events.length > 0)").toBool())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // The class window's bridge.
    evaluate(view,
             QStringLiteral("(function () { var n = %1, i = 0, t0 = performance.now();"
                            "window.__bench = { done: false };"
                            "window.addEventListener('callback_GetWebProfileString', function () {"
                            "  if (++i < n) lesson.call('GetWebProfileString', 'bench');"
                            "  else { __bench.ms = performance.now() - t0; __bench.done = true; } });"
                            "lesson.call('GetWebProfileString', 'bench'); })(); true")
                 .arg(rounds));
    const double bridgeMs = waitBench(view, 120000);

    // The bare echo object, on a channel client of its own in the same page.
    EchoObject echo;
    QObject *channel = view->rootObject()->property("webChannel").value<QObject *>();
    QVariantMap objects;
    objects.insert(QStringLiteral("benchEcho"), QVariant::fromValue<QObject *>(&echo));
    QMetaObject::invokeMethod(channel, "registerObjects", Q_ARG(QVariantMap, objects));
    evaluate(view,
             QStringLiteral("new QWebChannel(qt.webChannelTransport, function (c) {"
                            "  var e = c.objects.benchEcho, n = %1, i = 0, t0 = performance.now();"
                            "  window.__bench = { done: false };"
                            "  e.echoed.connect(function () {"
                            "    if (++i < n) e.echo('bench');"
                            "    else { __bench.ms = performance.now() - t0; __bench.done = true; } });"
                            "  e.echo('bench'); }); true")
                 .arg(rounds));
    const double echoMs = waitBench(view, 120000);

    if (bridgeMs <= 0 || echoMs <= 0) {
        std::fprintf(stderr, "a run did not finish (bridge %.1f ms, echo %.1f ms)\n", bridgeMs, echoMs);
        return 1;
    }
    const double bridgeRate = rounds / bridgeMs * 1000.0;
    const double echoRate = rounds / echoMs * 1000.0;
    std::printf("round trips: %d\n", rounds);
    std::printf("class window bridge: %.0f round trips/s\n", bridgeRate);
    std::printf("bare QWebChannel echo: %.0f round trips/s\n", echoRate);
    std::printf("ratio: %.2f (target at least 0.9)\n", bridgeRate / echoRate);
    window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    return 0;
}

#include "bridge_roundtrip.moc"
