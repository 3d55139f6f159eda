/*
 * Shows real page windows that load pages written at run time, from local files and from two local
 * servers sharing one folder, and checks what passes between page script and window. Page calls,
 * load ends, load errors and ended render processes are recorded in lists on PageWindow, and the
 * tests wait on those lists while events run. The usual order is to build the window with its
 * handlers registered, show it, start the browser, and attach spies before the first wait. The
 * engine has to be set up before the application object exists, which main does. The tests also
 * share one log, opened in initTestCase and read back by the last test, so that one depends on the
 * earlier ones having run.
 */
#include "BaseWindow/BaseCefWindow.h"
#include "CefBridge.h"
#include "PlainHttpClient.h"
#include "QCefView.h"
#include "SchoolServer.h"
#include "TestApp.h"
#include "XLog.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {
const int kLoad = 30000; // the first start of the engine takes a moment

// A page window as the screens make them: page methods registered by name.
class PageWindow : public BaseCefWindow
{
public:
    // The handlers are registered before InitBrowser is called, because inline script calls them
    // as soon as the page starts.
    explicit PageWindow(const QString &url)
        : BaseCefWindow(nullptr, url)
    {
        registerMethods();
        resize(640, 400);
    }
    // Kept apart from the constructor so that releaseForgetsMethods can register the names again
    // once ReleaseBrowser has dropped them.
    void registerMethods()
    {
        // The cast turns a PageWindow member pointer into the base class's handler type, which is
        // valid because the handler is called on a PageWindow. Names are matched with their case:
        // a call to 'close' does not reach this one.
        registerInvokeMethod("Close", static_cast<InvokeMethodHandler>(&PageWindow::Close));
        registerInvokeMethod("EchoBack", static_cast<InvokeMethodHandler>(&PageWindow::EchoBack));
        registerInvokeMethod("Report", static_cast<InvokeMethodHandler>(&PageWindow::Report));
    }
    void Close(const QVariantList &arguments) { calls << qMakePair(QStringLiteral("Close"), arguments); }
    void EchoBack(const QVariantList &arguments)
    {
        calls << qMakePair(QStringLiteral("EchoBack"), arguments);
    }
    void Report(const QVariantList &arguments) { calls << qMakePair(QStringLiteral("Report"), arguments); }

    // The base handler runs first, so its work is done by the time a waiting test sees the new
    // entry. The two overrides below keep the same order.
    void onLoadEnd(CCefWindow::LoadEndType end) override
    {
        BaseCefWindow::onLoadEnd(end);
        loadEnds << end;
    }
    void onLoadError(int errorCode, QString errorMsg, QString failedUrl) override
    {
        BaseCefWindow::onLoadError(errorCode, errorMsg, failedUrl);
        loadErrors << errorCode;
    }
    void onRenderProcessTerminated(QString url) override
    {
        BaseCefWindow::onRenderProcessTerminated(url);
        terminated << url;
    }
    // Names in order of arrival, repeats included, so a comparison with a full list also proves
    // that nothing else was called.
    QStringList methods() const
    {
        QStringList names;
        for (const auto &call : calls)
            names << call.first;
        return names;
    }
    // Gives the arguments of the first call with that name, or an empty list when there was none.
    // A test that loads a page again has to clear calls first, or it reads the older call.
    QVariantList argumentsOf(const QString &method) const
    {
        for (const auto &call : calls) {
            if (call.first == method)
                return call.second;
        }
        return QVariantList();
    }

    // Each call as its name and arguments, oldest first.
    QList<QPair<QString, QVariantList>> calls;
    QList<CCefWindow::LoadEndType> loadEnds;
    QList<int> loadErrors;
    // The URLs handed over when a render process ended, one entry for each notification.
    QStringList terminated;
};

// Makes the parent folder as needed and wraps the body in a minimal page written as a single line.
// The file is closed, and so flushed, when f goes out of scope on return, and the page can be
// loaded right after.
bool writePage(const QString &path, const QByteArray &body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly)
        && f.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + body
                   + "</body></html>")
        > 0;
}

// Calls made by inline script run while the page starts, before the channel is up.
const QByteArray kCallingPage
    = "<h1>calls</h1><script>"
      "tovrelBridge.invoke('Close', 1, 2.5, '1', true);"
      "tovrelBridge.invoke('close', 1);"
      "tovrelBridge.invoke('Report', 'started', {a: [1, 'x', false], b: 3000000000});"
      "</script>";
// The listener is added before 'ready' is reported, so a test that has seen Report can broadcast
// Echo without losing it. The event's type and detail come back as the two arguments of EchoBack.
const QByteArray kEchoPage = "<script>window.addEventListener('Echo', function (e) {"
                             "  tovrelBridge.invoke('EchoBack', e.type, e.detail); });"
                             "tovrelBridge.invoke('Report', 'ready');</script>";
} // namespace

// The slots run in the order declared here. logTexts has to stay last, since it looks for log
// lines that the earlier slots cause.
class TestCefWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void argumentsFromJson_data();
    void argumentsFromJson();
    void normalizeArguments();
    void callsArriveTyped();
    void broadcastComesBack();
    void releaseForgetsMethods();
    void initTwiceReplacesView();
    void crossOriginFrameCannotCall();
    void pageNavigatedAwayCannotCall();
    void clientRedirectCanCall();
    void callerLocationOnly();
    void notFoundIsLoadEnd();
    void pagesRoute_data();
    void pagesRoute();
    void renderProcessCrash();
    void engineNotInitialised();
    void logTexts();

private:
    // Gives an address on the first server for 1 and on the second for any other number. It is
    // usable once initTestCase has created and started that server.
    QString pageUrl(int server, const QString &path) const
    {
        return (server == 1 ? m_server1 : m_server2)->url() + "/pages/" + path;
    }
    // Holds the logs and the pages opened as local files. Members are destroyed in reverse order,
    // so the servers go before the folders declared above them.
    QTemporaryDir m_tmp;
    QTemporaryDir m_pages;
    QScopedPointer<SchoolServer> m_server1;
    QScopedPointer<SchoolServer> m_server2;
};

void TestCefWindow::initTestCase()
{
    // Opened before the first window exists, so that everything the windows log ends up in the
    // files logTexts reads.
    QVERIFY(xlog::appenderOpen(m_tmp.filePath("logs").toStdString(), "cef", std::string()));
    xlog::setLevel(2);
    // The same two pages are written twice: here for file URLs, and below in the folder the
    // servers share.
    QVERIFY(writePage(m_tmp.filePath("local/calls.html"), kCallingPage));
    QVERIFY(writePage(m_tmp.filePath("local/echo.html"), kEchoPage));
    QVERIFY(writePage(m_pages.filePath("calls.html"), kCallingPage));
    QVERIFY(writePage(m_pages.filePath("echo.html"), kEchoPage));
    QVERIFY(writePage(m_pages.filePath("stagetest/1.html"), "<p>stage</p>"));
    QFile css(m_pages.filePath("style.css"));
    QVERIFY(css.open(QIODevice::WriteOnly) && css.write("body{}") > 0);
    // Closed by hand because css lives until the end of this function, and its text might
    // otherwise stay in the buffer.
    css.close();
    m_server1.reset(new SchoolServer());
    m_server1->setPagesDir(m_pages.path());
    QVERIFY(m_server1->start(false));
    m_server2.reset(new SchoolServer());
    m_server2->setPagesDir(m_pages.path());
    QVERIFY(m_server2->start(false));
    // The second server's pages, reached from the first one's.
    QVERIFY(writePage(m_pages.filePath("frame.html"),
                      "<iframe src=\"" + pageUrl(2, "inner").toUtf8()
                          + "\"></iframe>"
                            "<script>tovrelBridge.invoke('Report', 'top');</script>"));
    // Tries three ways to the bridge: the frame's own window, its parent, and the raw channel
    // transport. Each try has its own catch, so an exception in one does not keep the others from
    // running. With none reached, the joined list is empty and the message reads 'inner frame
    // reached: []'.
    QVERIFY(writePage(
        m_pages.filePath("inner.html"),
        "<script>var seen = [];"
        "try { window.tovrelBridge.invoke('Report', 'inner own'); seen.push('own'); } catch (e) {}"
        "try { parent.tovrelBridge.invoke('Report', 'inner parent'); seen.push('parent'); } catch (e) {}"
        "try { if (window.qt && qt.webChannelTransport) seen.push('transport'); } catch (e) {}"
        "console.log('inner frame reached: [' + seen.join(',') + ']');</script>"));
    // Reports first, then moves to the second server from script 300 ms later, so the first call
    // has time to arrive. The move is the page's own and not a load asked for by the client.
    QVERIFY(writePage(m_pages.filePath("leave.html"),
                      "<script>tovrelBridge.invoke('Report', 'leaving');"
                      "setTimeout(function () { location.href = '"
                          + pageUrl(2, "away").toUtf8() + "'; }, 300);</script>"));
    // Calls the bridge at once on arrival. The page is one line of text, which is why logTexts
    // expects its console message at line:1.
    QVERIFY(writePage(m_pages.filePath("away.html"),
                      "<script>tovrelBridge.invoke('Report', 'away');"
                      "console.log('away page loaded');</script>"));
}

void TestCefWindow::argumentsFromJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QVariantList>("expected");
    QTest::addColumn<QList<int>>("types");
    QTest::newRow("scalars") << R"([1, 2.5, "1", true, null])"
                             << QVariantList { 1, 2.5, "1", true, QVariant() }
                             << QList<int> { QMetaType::Int, QMetaType::Double, QMetaType::QString,
                                             QMetaType::Bool, QMetaType::UnknownType };
    // Whole numbers that fit an int become Int, even when written as 1e3. 2147483648 is one past
    // the largest int and stays a Double. The smallest int is written as -2147483647 - 1 because
    // 2147483648 is no int literal.
    QTest::newRow("int range") << "[2147483647, -2147483648, 2147483648, 1e3, -0.5]"
                               << QVariantList { 2147483647, int(-2147483647 - 1), 2147483648.0, 1000, -0.5 }
                               << QList<int> { QMetaType::Int, QMetaType::Int, QMetaType::Double,
                                               QMetaType::Int, QMetaType::Double };
    QTest::newRow("nested") << R"([{"a": [1, "x"]}, []])"
                            << QVariantList { QVariantMap { { "a", QVariantList { 1, "x" } } },
                                              QVariantList() }
                            << QList<int> { QMetaType::QVariantMap, QMetaType::QVariantList };
    // Valid JSON that is no array gives the same empty list as text that is no JSON at all.
    QTest::newRow("not an array") << R"({"a": 1})" << QVariantList() << QList<int>();
    QTest::newRow("not JSON") << "Close(1)" << QVariantList() << QList<int>();
}

void TestCefWindow::argumentsFromJson()
{
    QFETCH(QString, json);
    QFETCH(QVariantList, expected);
    QFETCH(QList<int>, types);
    const QVariantList result = CefBridge::argumentsFromJson(json);
    QCOMPARE(result, expected);
    // Types are compared on their own because QVariant equality can hold across number types: an
    // Int 1 equals a Double 1.0.
    for (int i = 0; i < types.size(); ++i)
        QCOMPARE(result.at(i).userType(), types.at(i));
}

void TestCefWindow::normalizeArguments()
{
    // As the channel hands JS numbers over: integers as LongLong.
    const QVariantList in { qlonglong(1),
                            qlonglong(-2147483648LL),
                            qlonglong(3000000000LL),
                            2.5,
                            QString("1"),
                            QVariantMap { { "n", qlonglong(7) }, { "l", QVariantList { qlonglong(2) } } } };
    const QVariantList out = CefBridge::normalizeArguments(in);
    QCOMPARE(out.at(0).userType(), int(QMetaType::Int));
    QCOMPARE(out.at(1), QVariant(int(-2147483647 - 1)));
    // 3000000000 does not fit an int and keeps its LongLong type, whereas argumentsFromJson gives
    // a Double for a number out of range.
    QCOMPARE(out.at(2).userType(), int(QMetaType::LongLong));
    QCOMPARE(out.at(3).userType(), int(QMetaType::Double));
    QCOMPARE(out.at(4).userType(), int(QMetaType::QString));
    // The conversion goes down into maps, and into lists inside maps.
    QCOMPARE(out.at(5).toMap().value("n").userType(), int(QMetaType::Int));
    QCOMPARE(out.at(5).toMap().value("l").toList().at(0).userType(), int(QMetaType::Int));
}

void TestCefWindow::callsArriveTyped()
{
    // Runs the same page from a local file and over HTTP, with a new window for each, so both are
    // held to the same results.
    for (const QString &url :
         { QUrl::fromLocalFile(m_tmp.filePath("local/calls.html")).toString(), pageUrl(1, "calls") }) {
        PageWindow window(url);
        window.show();
        window.InitBrowser();
        QVERIFY(window.cefWindow()->getInitErrorString().isEmpty());
        // The page calls Close, close and Report in that order. Since Report came last and the
        // list has just two names, the unregistered close was dropped without holding up the calls
        // after it.
        QTRY_COMPARE_WITH_TIMEOUT(window.methods(), QStringList({ "Close", "Report" }), kLoad);
        const QVariantList args = window.argumentsOf("Close");
        QCOMPARE(args, QVariantList({ 1, 2.5, "1", true }));
        QCOMPARE(args.at(0).userType(), int(QMetaType::Int));
        QCOMPARE(args.at(1).userType(), int(QMetaType::Double));
        QCOMPARE(args.at(2).userType(), int(QMetaType::QString));
        QCOMPARE(args.at(3).userType(), int(QMetaType::Bool));
        const QVariantList report = window.argumentsOf("Report");
        QCOMPARE(report.at(1).toMap().value("a"), QVariant(QVariantList({ 1, "x", false })));
        // Out of int range: as it came.
        QCOMPARE(report.at(1).toMap().value("b").userType(), int(QMetaType::LongLong));
        QTRY_VERIFY_WITH_TIMEOUT(!window.loadEnds.isEmpty(), kLoad);
        // The local file is expected to report 200 as well, though no HTTP answer is involved.
        QCOMPARE(window.loadEnds.last().httpStatusCode, 200);
        QCOMPARE(window.browserIdentify(), window.cefWindow()->browserId());
        QVERIFY(window.browserIdentify() > 0);
    }
}

void TestCefWindow::broadcastComesBack()
{
    PageWindow window(pageUrl(1, "echo"));
    window.show();
    window.InitBrowser();
    // Waits for the page's 'ready' report, which means its Echo listener is in place.
    QTRY_VERIFY_WITH_TIMEOUT(window.methods().contains("Report"), kLoad);
    QCefEvent event("Echo");
    event.setStringProperty("text", QString::fromUtf8("你好"));
    event.setDoubleProperty("value", 2.5);
    event.setBoolProperty("flag", true);
    QVERIFY(window.cefWindow()->broadcastEvent("Echo", event));
    QTRY_VERIFY_WITH_TIMEOUT(window.methods().contains("EchoBack"), 10000);
    const QVariantList args = window.argumentsOf("EchoBack");
    QCOMPARE(args.value(0).toString(), QStringLiteral("Echo"));
    const QVariantMap detail = args.value(1).toMap();
    QCOMPARE(detail.value("text").toString(), QString::fromUtf8("你好"));
    QCOMPARE(detail.value("value").toDouble(), 2.5);
    QCOMPARE(detail.value("flag").toBool(), true);
}

void TestCefWindow::releaseForgetsMethods()
{
    PageWindow window(pageUrl(1, "calls"));
    window.show();
    window.InitBrowser();
    QTRY_VERIFY_WITH_TIMEOUT(window.methods().contains("Close"), kLoad);
    // A QPointer turns null when the view is destroyed, which lets the test tell a hidden view
    // from a deleted one.
    QPointer<QCefWindow> view = window.cefWindow();
    window.ReleaseBrowser();
    // Right after the release the view is hidden but still exists. It goes once the event loop
    // runs, which the next line's wait allows.
    QVERIFY(!view.isNull() && !view->isVisible());
    QTRY_VERIFY(view.isNull());
    QVERIFY(!window.cefWindow());
    // Without a view nothing is routed; with a new view the old names are gone.
    window.onInvokeMethodNotify(0, 0, "Close", {});
    // Empties the record so that a call seen later must have come through the new view.
    window.calls.clear();
    window.InitBrowser();
    QTRY_VERIFY_WITH_TIMEOUT(!window.loadEnds.isEmpty() && window.loadEnds.size() >= 2, kLoad);
    // A call that must not happen cannot be waited for, so late ones get 300 ms to show up before
    // the check.
    QTest::qWait(300);
    QVERIFY(window.calls.isEmpty());
    // The view stays the same here. Registering the names again and loading the page once more is
    // enough for calls to arrive.
    window.registerMethods();
    window.cefWindow()->navigateToUrl(pageUrl(1, "calls"));
    QTRY_VERIFY_WITH_TIMEOUT(window.methods().contains("Close"), kLoad);
}

void TestCefWindow::initTwiceReplacesView()
{
    PageWindow window(pageUrl(1, "calls"));
    window.show();
    window.InitBrowser();
    QPointer<QCefWindow> first = window.cefWindow();
    const int firstId = first->browserId();
    QTRY_VERIFY_WITH_TIMEOUT(window.methods().contains("Close"), kLoad);
    // Without this, the Close of the first view would satisfy the wait further down.
    window.calls.clear();
    window.InitBrowser();
    // Starting a second time destroys the old view before InitBrowser returns, unlike
    // ReleaseBrowser, which leaves it to the event loop.
    QVERIFY(first.isNull());
    // A new view gets a higher id, so ids of old and new views do not mix.
    QVERIFY(window.cefWindow()->browserId() > firstId);
    QTRY_VERIFY_WITH_TIMEOUT(window.methods().contains("Close"), kLoad);
    QTRY_COMPARE(window.browserIdentify(), window.cefWindow()->browserId());
    QCOMPARE(window.cefWindow()->size(), window.size());
    // The view has to follow its window after the replacement too, and not just take its size at
    // creation.
    window.resize(500, 300);
    QTRY_COMPARE(window.cefWindow()->size(), QSize(500, 300));
}

void TestCefWindow::crossOriginFrameCannotCall()
{
    PageWindow window(pageUrl(1, "frame"));
    window.show();
    window.InitBrowser();
    // The spy needs the view, which InitBrowser creates, and is attached before the first wait so
    // that no console message is missed.
    QSignalSpy messages(window.cefWindow(), &CCefWindow::signalConsoleMessage);
    QTRY_VERIFY_WITH_TIMEOUT(window.methods().contains("Report"), kLoad);
    // The inner page logs its message after all three attempts, so from here on the attempts are
    // over.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const auto &m : messages) {
                if (m.at(0).toString().startsWith("inner frame reached"))
                    return true;
            }
            return false;
        }(),
        kLoad);
    for (const auto &m : messages) {
        if (m.at(0).toString().startsWith("inner frame reached"))
            QCOMPARE(m.at(0).toString(), QStringLiteral("inner frame reached: []"));
    }
    QTest::qWait(300);
    // Exactly one call, the top page's own. Anything that got through from the frame would make it
    // two.
    QCOMPARE(window.calls.size(), 1);
    QCOMPARE(window.argumentsOf("Report"), QVariantList({ "top" }));
}

void TestCefWindow::pageNavigatedAwayCannotCall()
{
    PageWindow window(pageUrl(1, "leave"));
    window.show();
    window.InitBrowser();
    // Attached before any waiting, since the page leaves by itself soon after its first report.
    QSignalSpy refused(window.cefWindow(), &CCefWindow::invokeMethodRefused);
    QTRY_VERIFY_WITH_TIMEOUT(window.methods().contains("Report"), kLoad);
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, kLoad);
    QCOMPARE(refused.at(0).at(0).toString(), QStringLiteral("Report"));
    // The refusal names the page that made the call, the one on the second server, and not the
    // page the client had asked for.
    QCOMPARE(refused.at(0).at(1).toString(), pageUrl(2, "away"));
    // The refused call did not reach the handler: the record still holds just 'leaving'.
    QCOMPARE(window.calls.size(), 1);
    QCOMPARE(window.argumentsOf("Report"), QVariantList({ "leaving" }));
    // A load of the client's own to the new origin is trusted again.
    window.cefWindow()->navigateToUrl(pageUrl(2, "calls"));
    QTRY_VERIFY_WITH_TIMEOUT(window.methods().contains("Close"), kLoad);
}

void TestCefWindow::clientRedirectCanCall()
{
    // The first server answers this path with a redirect to the second. The client asked for this
    // load, so the page it ends on may call, unlike one reached by the page's own script.
    QVERIFY(m_server1->addScenario(
        QJsonObject { { "path", "/pages/moved" }, { "status", 302 }, { "location", pageUrl(2, "calls") } }));
    PageWindow window(pageUrl(1, "moved"));
    window.show();
    window.InitBrowser();
    QTRY_VERIFY_WITH_TIMEOUT(window.methods().contains("Close"), kLoad);
    QCOMPARE(window.argumentsOf("Close"), QVariantList({ 1, 2.5, "1", true }));
    QTRY_VERIFY_WITH_TIMEOUT(!window.loadEnds.isEmpty(), kLoad);
    // The load end carries the address after the redirect and not the one requested.
    QCOMPARE(window.loadEnds.last().url, pageUrl(2, "calls"));
}

void TestCefWindow::callerLocationOnly()
{
    // The page at the named location calls (its query aside); the page of
    // the same folder that the client did not name does not, nor gets events.
    const QString echo = QUrl::fromLocalFile(m_tmp.filePath("local/echo.html")).toString();
    // The query is on the loaded URL but not on the named location, which shows that the
    // comparison leaves it out.
    PageWindow window(echo + "?rand=1");
    // Named before InitBrowser, so that it holds for the first load. The check on the view below
    // shows that it was passed on.
    window.setCallerLocation(QUrl(echo));
    window.show();
    window.InitBrowser();
    QCOMPARE(window.cefWindow()->callerLocation(), QUrl(echo));
    QTRY_VERIFY_WITH_TIMEOUT(window.methods().contains("Report"), kLoad);
    QVERIFY(window.cefWindow()->renderProcessPid() > 0);
    QVariant title;
    // The result comes later through the callback, so the line below waits for it. It shows that
    // the page really was loaded with its query.
    window.cefWindow()->runJavaScript("location.search", [&](const QVariant &v) { title = v; });
    QTRY_COMPARE(title.toString(), QString("?rand=1"));

    QSignalSpy refused(window.cefWindow(), &CCefWindow::navigationRefused);
    const QString calls = QUrl::fromLocalFile(m_tmp.filePath("local/calls.html")).toString();
    window.cefWindow()->runJavaScript("location.href = '" + calls + "'");
    // Navigation started by the page's script is refused. The second count shows that the client's
    // own navigateToUrl to another page is refused as well while a location is named.
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, kLoad);
    window.cefWindow()->navigateToUrl(pageUrl(1, "calls"));
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 2, kLoad);
    QTest::qWait(300);
    // One Report and nothing more: neither refused page got to run its calls.
    QCOMPARE(window.methods(), QStringList({ "Report" }));
    // Still the named page: its events arrive.
    QCefEvent event("Echo");
    QVERIFY(window.cefWindow()->broadcastEvent("Echo", event));
    QTRY_VERIFY_WITH_TIMEOUT(window.methods().contains("EchoBack"), 10000);
    // Another location named: the page there is refused its events.
    window.setCallerLocation(QUrl(calls));
    // The echo page is still the one shown, but it is no longer at the named location, so
    // broadcastEvent returns false.
    QVERIFY(!window.cefWindow()->broadcastEvent("Echo", event));
}

void TestCefWindow::notFoundIsLoadEnd()
{
    // The lobby's pages carry the sign-in token: the log shows none of it.
    PageWindow window(pageUrl(1, "missing") + "?token=abc123secret&x=1");
    window.show();
    window.InitBrowser();
    // Waits for either outcome, so that a 404 wrongly taken for a load error fails at the next
    // check and not by running out of time.
    QTRY_VERIFY_WITH_TIMEOUT(!window.loadEnds.isEmpty() || !window.loadErrors.isEmpty(), kLoad);
    QVERIFY(window.loadErrors.isEmpty());
    // An HTTP error status still counts as a finished load, with the status handed on.
    QCOMPARE(window.loadEnds.last().httpStatusCode, 404);
    // A failure that is no HTTP status is a load error.
    window.cefWindow()->navigateToUrl("http://127.0.0.1:1/nothing");
    // No connection is made here, so there is no status to report and the failure arrives through
    // onLoadError.
    QTRY_VERIFY_WITH_TIMEOUT(!window.loadErrors.isEmpty(), kLoad);
}

void TestCefWindow::pagesRoute_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("type"); // empty: sent as written, without URL normalisation
    // A path without an extension is answered with the .html file of that name: calls gives
    // calls.html.
    QTest::newRow("no extension: html") << "calls" << 200 << "text/html; charset=utf-8";
    QTest::newRow("folder") << "stagetest/1" << 200 << "text/html; charset=utf-8";
    QTest::newRow("with extension") << "calls.html" << 200 << "text/html; charset=utf-8";
    QTest::newRow("css") << "style.css" << 200 << "text/css; charset=utf-8";
    QTest::newRow("missing") << "nothing" << 404 << "text/html; charset=utf-8";
    // The .. steps have to reach the server as written, plain here and percent-encoded in the next
    // row, so these rows leave the type empty.
    QTest::newRow("outside") << "../../SeedData.cpp" << 404 << "";
    QTest::newRow("encoded outside") << "%2e%2e/%2e%2e/students.json" << 404 << "";
    // stagetest is a folder and there is no stagetest.html, so nothing is served for it.
    QTest::newRow("folder itself") << "stagetest" << 404 << "";
}

void TestCefWindow::pagesRoute()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, type);
    // These rows go through the plain client with the path put in as it stands. The content type
    // is not checked for them.
    if (type.isEmpty()) {
        const PlainHttp::Reply reply
            = PlainHttp::request("127.0.0.1", m_server1->port(), "GET", "/pages/" + path.toUtf8());
        QCOMPARE(reply.status, status);
        QVERIFY(reply.body.contains("404 Not found"));
        return;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_server1->url() + "/pages/" + path));
    // Declared after the manager, so the reply is deleted first.
    QScopedPointer<QNetworkReply> reply(manager.get(request));
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), type);
    if (status == 404)
        QVERIFY(reply->readAll().contains("404"));
}

void TestCefWindow::renderProcessCrash()
{
    PageWindow window(pageUrl(1, "echo"));
    window.show();
    window.InitBrowser();
    QTRY_VERIFY_WITH_TIMEOUT(!window.loadEnds.isEmpty(), kLoad);
    window.cefWindow()->navigateToUrl("chrome://crash");
    QTRY_COMPARE_WITH_TIMEOUT(window.terminated.size(), 1, kLoad);
    QCOMPARE(window.terminated.first(), pageUrl(1, "echo"));
}

void TestCefWindow::engineNotInitialised()
{
    // A program that skipped the set-up before its application object.
    QProcess child;
    // Starts this same program in its second mode, because the set-up has to come before the
    // application object and this process has already done it.
    child.start(QCoreApplication::applicationFilePath(), { "--uninitialised" });
    QVERIFY(child.waitForFinished(30000));
    // Exit code 0 means that the view gave an error text and refused the broadcast. The output
    // then has to hold the text itself.
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(child.readAllStandardOutput().contains("Qt WebEngine is not initialised"));
}

void TestCefWindow::logTexts()
{
    // Every window above logged through the client's log.
    xlog::appenderClose();
    // The text of all log files joined together, so it does not matter which file a line went to.
    QString text;
    for (const QString &name : QDir(m_tmp.filePath("logs")).entryList({ "*.xlog" })) {
        QFile f(m_tmp.filePath("logs/" + name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        text += QString::fromUtf8(f.readAll());
    }
    const QString echo = pageUrl(1, "echo");
    // The texts are matched character for character, double spaces included. They come from
    // different tests: the 404 from notFoundIsLoadEnd, the ended render process from
    // renderProcessCrash, the refused Report from pageNavigatedAwayCannotCall. Run alone, this
    // test would not find them.
    for (const QString &expected : QStringList {
             "[INFO]", "[CLIENT] Init cef browser info, m_sDefaultUrl:" + echo,
             "[CLIENT] Unkown InvokeMethod called,\nmethod:close",
             "[CLIENT] the cef browser created.identify=", "[CLIENT] the cef browser closed.identify=",
             "[CLIENT] cef LoadStart [browserIdentify:", ", url:" + echo + ", frame:1, framename:]",
             "[CLIENT] cef LoadEnd [browserIdentify:", ", frame:1, framename:, httpStatusCode:404]",
             "[CLIENT] cef LoadingStateChanged [browserIdentify:",
             ",isLoading:1, canGoBack:0, canGoForward:0]",
             ",isLoading:0, url: " + echo + ",  canGoBack:0, canGoForward:0]",
             "[CLIENT] cef LoadError [errorCode:", "[CLIENT] the render process was Terminated.url=" + echo,
             "[CLIENT] cef BrowserConsoleLogMessage [source:" + pageUrl(2, "away")
                 + ", line:1, message:away page loaded]",
             "[CLIENT] cef InvokeMethod refused, the page is not the client's [method:Report, url:"
                 + pageUrl(2, "away") }) {
        QVERIFY2(text.contains(expected), qPrintable(expected));
    }
    // The token from notFoundIsLoadEnd must appear nowhere, in no message and in no other form of
    // the URL.
    QVERIFY(!text.contains("abc123secret"));
    // The token's 12 characters appear as 12 asterisks while the rest of the query stays readable.
    // Either order of the two query items is accepted.
    QVERIFY(text.contains("missing?x=1&token=************") || text.contains("missing?token=************"));
    // Opened again so that the log is usable for what still runs after this test.
    QVERIFY(xlog::appenderOpen(m_tmp.filePath("logs").toStdString(), "cef", std::string()));
}

int main(int argc, char **argv)
{
    // This mode is chosen only when the flag is the sole argument, so ordinary test options go on
    // to QTest below.
    if (argc == 2 && qstrcmp(argv[1], "--uninitialised") == 0) {
        // The application object is made without the engine's set-up, which is the state this mode
        // is there to show.
        TestApp app(argc, argv);
        QCefWindow view("about:blank", nullptr);
        QCefEvent event("Nothing");
        const bool broadcast = view.broadcastEvent("Nothing", event);
        std::printf("%s\n", view.getInitErrorString().toUtf8().constData());
        // Returns 0 only when both hold: there is an error text and the broadcast returned false.
        // The text is printed before, for engineNotInitialised to read.
        return view.getInitErrorString().isEmpty() || broadcast ? 1 : 0;
    }
    // Has to come before the application object: Qt WebEngine needs its set-up done by then, and
    // the other mode shows the error that follows without it.
    QCefView::initializeBeforeApplication();
    TestApp app(argc, argv);
    // Declared after the application object, so it is destroyed first and its servers are gone
    // while the application still exists.
    TestCefWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cefwindow.moc"
