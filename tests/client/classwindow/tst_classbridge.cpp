// The courseware page bridge of the class window, with our own courseware
// page (the code package's demo.html) in the real browser engine: the gate
// between classes, names and argument forms, the method table over two
// hand-overs, the preview refusals, events without a view, and the one place
// that may call (an iframe of another server and a navigation of the page run
// nothing). One process: the engine starts once.
#include "ClassPageScript.h"
#include "ClassWindow/CCourvaleClassWindow.h"
#include "DownloadManager/CoursewarePackage.h"
#include "GrabKeep.h"
#include "QCefView.h"
#include "SchoolServer.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "XLogFiles.h"
#include "services/ZorvanDataCenter.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using PageScript::demoCourse;
using PageScript::eventNames;
using PageScript::js;
using PageScript::pageReady;

namespace {
const int kLoad = 30000; // the first start of the engine takes a moment

bool copyFile(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool writeFile(const QString &path, const QByteArray &body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(body) == body.size();
}

} // namespace

class TestClassBridge : public QObject
{
    Q_OBJECT

    QTemporaryDir m_logs;
    QTemporaryDir m_pages;
    SchoolServer m_server;
    QString m_log; // what the client logged since the last takeLog

    void takeLog()
    {
        m_log += XLogFiles::closeAndTake(m_logs.path()).join('\n');
        xlog::appenderOpen(m_logs.path().toStdString(), "bridge", std::string());
    }
    int logCount(const QString &text)
    {
        takeLog();
        return m_log.count(text);
    }

    // A class of the demo course handed over, the page up and answered.
    void joinClass(CCourvaleClassWindow &window, EnterClassMode mode = EnterClassMode_Normal)
    {
        window.DoorKeerperJoinClass(demoCourse(), mode);
        QVERIFY(window.cefWindow());
        QTRY_VERIFY_WITH_TIMEOUT(pageReady(window), kLoad);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(xlog::appenderOpen(m_logs.path().toStdString(), "bridge", std::string()));
        xlog::setLevel(0);
        initTovrelQmlResources();
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        // The lesson as the door keeper leaves it: the code package and the
        // courseware in the course folder.
        const QString folder = CoursewareFolderPath(*demoCourse());
        const QString sources = QStringLiteral(PACKAGE_SOURCES);
        QVERIFY(copyFile(sources + "/code/demo.html", folder + "/demo.html"));
        QVERIFY(copyFile(sources + "/code/demo.js", folder + "/demo.js"));
        QVERIFY(
            copyFile(sources + "/lesson-1_1_2_3/courseware/lesson.json", folder + "/courseware/lesson.json"));
        // Pages of the school server: one calls as soon as it runs, one tries
        // the bridge from inside a frame.
        QVERIFY(writeFile(m_pages.filePath("calls.html"),
                          "<script>if (window.tovrelBridge) { tovrelBridge.invoke('Close', 1);"
                          "tovrelBridge.invoke('GetClientInfo'); }</script>"));
        QVERIFY(
            writeFile(m_pages.filePath("inner.html"),
                      "<script>var seen = [];"
                      "try { window.tovrelBridge.invoke('Close', 1); seen.push('own'); } catch (e) {}"
                      "try { parent.tovrelBridge.invoke('Close', 1); seen.push('parent'); } catch (e) {}"
                      "try { if (window.qt && qt.webChannelTransport) seen.push('transport'); } catch (e) {}"
                      "console.log('inner frame reached: [' + seen.join(',') + ']');</script>"));
        m_server.setPagesDir(m_pages.path());
        QVERIFY(m_server.start(false));
    }

    void init()
    {
        takeLog();
        m_log.clear();
    }

    void pageUrlAndPlace()
    {
        const QString folder = CoursewareFolderPath(*demoCourse());
        QCOMPARE(CCourvaleClassWindow::classPageFile(folder + "/demo.html"),
                 QFileInfo(folder + "/demo.html").canonicalFilePath());
        // Outside the courses root, or a path that climbs out of it.
        QVERIFY(writeFile(m_pages.filePath("demo.html"), "<p>elsewhere</p>"));
        QVERIFY(CCourvaleClassWindow::classPageFile(m_pages.filePath("demo.html")).isEmpty());
        QVERIFY(CCourvaleClassWindow::classPageFile(CoursesRootPath() + "/../x/demo.html").isEmpty());
        QVERIFY(CCourvaleClassWindow::classPageFile(folder + "/missing.html").isEmpty());
        // The development page in the configuration folder.
        QVERIFY(writeFile(CCourvaleClassWindow::developPagePath(), "<p>dev</p>"));
        QVERIFY(!CCourvaleClassWindow::classPageFile(CCourvaleClassWindow::developPagePath()).isEmpty());

        CCourvaleClassWindow window(nullptr, nullptr);
        window.DoorKeerperJoinClass(demoCourse());
        const QUrl url(window.cefWindow() ? window.cefWindow()->callerLocation() : QUrl());
        QCOMPARE(url, QUrl::fromLocalFile(QFileInfo(folder + "/demo.html").canonicalFilePath()));
        QCOMPARE(window.title(), QString::fromUtf8("Tovrel少儿英语 Colours"));
        takeLog();
        QVERIFY(m_log.contains("rand="));
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    void inClassAndBetween()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        joinClass(window);
        // The page's first answer: GetClientInfo, its value parsed.
        QCOMPARE(eventNames(window).value(0), QString("GetClientInfo"));
        QCOMPARE(js(window, "lesson.events[0].detail.value.device").toString(), QString("windows"));
        QCOMPARE(js(window, "lesson.events[0].detail.success").toBool(), true);
        QTRY_VERIFY(logCount("[CLIENT] onGetClassRoomToken") == 1);
        // The renderer is there for the tests.
        const qint64 pid = window.cefWindow()->renderProcessPid();
        QVERIFY(pid > 0);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        QVERIFY(cmdline.readAll().contains("QtWebEngineProcess"));

        // Names match exactly; Close checks its one integer.
        js(window,
           "lesson.call('close', 1); lesson.call('Close', '1'); lesson.call('Close', 2.5);"
           "lesson.call('GetClientInfo'); true");
        QTRY_COMPARE(eventNames(window).count("GetClientInfo"), 2);
        QVERIFY(window.cefWindow());
        QCOMPARE(logCount("[CLIENT] Unkown InvokeMethod called,\nmethod:close"), 1);
        QCOMPARE(logCount("[CLIENT] onClose argc error."), 2);
        // A stored profile text comes back without "success".
        js(window,
           "lesson.call('SetWebProfileString', 'bridge_key', '你好'); lesson.call('SetWebProfileString', "
           "'x');"
           "lesson.call('GetWebProfileString', 'bridge_key'); true");
        QTRY_VERIFY(eventNames(window).contains("callback_GetWebProfileString"));
        QCOMPARE(js(window, "lesson.events[lesson.events.length - 1].detail.value").toString(),
                 QString::fromUtf8("你好"));
        QCOMPARE(js(window, "'success' in lesson.events[lesson.events.length - 1].detail").toBool(), false);
        QPointer<QCefWindow> view = window.cefWindow();
        window.cefWindow()->runJavaScript("lesson.call('Close', 1)");
        QTRY_VERIFY(!window.cefWindow());
        QTRY_VERIFY(view.isNull());

        // Between classes: dropped without a log, even straight at the gate.
        const int before = logCount("onGetClientInfo");
        window.onInvokeMethodNotify(0, 0, "GetClientInfo", {});
        window.onInvokeMethodNotify(0, 0, "close", {});
        QCOMPARE(logCount("onGetClientInfo"), before);
        QCOMPARE(logCount("method:close"), 1);
    }

    void pageShowsTheLesson()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        window.resize(1280, 720);
        window.show();
        joinClass(window);
        QTRY_COMPARE_WITH_TIMEOUT(js(window, "document.getElementById('stage').textContent").toString(),
                                  QString("Hello! Today we learn colours."), kLoad);
        // The page tells the client where the lesson stands.
        QTRY_VERIFY(logCount("[CLIENT] onSetCurrentPage") >= 1);
        js(window, "document.getElementById('next').click(); true");
        QTRY_COMPARE(js(window, "document.getElementById('stage').textContent").toString(),
                     QString("Red. Blue. Green."));
        QTest::qWait(500);
        const QImage grab = window.cefWindow()->grabWindow();
        QVERIFY(!grab.isNull());
        QVERIFY(GrabKeep::keep(grab, "classbridge-lesson.png"));
        // Not one flat colour: the bar, the text and the buttons are drawn.
        QSet<QRgb> colours;
        for (int y = 0; y < grab.height(); y += 7)
            for (int x = 0; x < grab.width(); x += 7)
                colours.insert(grab.pixel(x, y));
        QVERIFY(colours.size() > 3);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    void rendererKilledByPid()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        joinClass(window);
        QSignalSpy ended(window.cefWindow(), &CCefWindow::RenderProcessTerminated);
        const qint64 pid = window.cefWindow()->renderProcessPid();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kLoad);
        QVERIFY(ended.at(0).at(0).toString().contains("/demo.html?rand="));
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    void tableOverTwoHandOvers()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        window.DoorKeerperJoinClass(demoCourse());
        const QStringList expected = CCourvaleClassWindow::pageMethodNames();
        QCOMPARE(expected.size(), 37);
        QCOMPARE(QSet<QString>(expected.begin(), expected.end()).size(), 37);
        QStringList sorted = expected;
        sorted.sort();
        QCOMPARE(window.invokeMethodNames(), sorted);
        const auto close = window.invokeMethodHandler("Close");
        // The second hand-over leaves the running class first.
        window.DoorKeerperJoinClass(demoCourse());
        QCOMPARE(window.invokeMethodNames(), sorted);
        QVERIFY(window.invokeMethodHandler("Close") == close);
        QVERIFY(window.invokeMethodHandler("Close")
                == static_cast<BaseCefWindow::InvokeMethodHandler>(&CCourvaleClassWindow::onClose));
        QVERIFY(window.invokeMethodHandler("StartRecord")
                == static_cast<BaseCefWindow::InvokeMethodHandler>(&CCourvaleClassWindow::onWebStartRecord));
        QTRY_VERIFY_WITH_TIMEOUT(pageReady(window), kLoad);
        QCOMPARE(logCount("[CLIENT] offline class: \n\tmodel:-1, \n\tinfo:IDS_OUTLINECLASS_STATE"), 1);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    void previewRefusals()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        joinClass(window, EnterClassMode_Preview);
        QCOMPARE(js(window, "lesson.clientInfo().preview").toBool(), true);
        js(window,
           "lesson.call('GetClassState'); lesson.call('Help'); lesson.call('Close', 6);"
           "lesson.call('ReceiveStageMsg', '{}'); true");
        QTRY_VERIFY(logCount("[CLIENT] Error preview call onGetClassState") == 1);
        QTRY_VERIFY(logCount("[CLIENT] Error preview call onHelp!") == 1);
        QTRY_VERIFY(logCount("[CLIENT] Error preview call onClose reload:") == 1);
        // The page learnt it runs a preview: it logged and initialised itself.
        QTRY_VERIFY(logCount("[WEBLOG] demo lesson ready") >= 1);
        QTRY_VERIFY(logCount("[CLIENT] onInitClass") >= 1);
        QCOMPARE(logCount("[CLIENT] onReceiveStageMsg"), 0);
        QCOMPARE(logCount("[CLIENT] onGetClassRoomToken"), 0);
        const QStringList names = eventNames(window);
        QVERIFY(!names.contains("GetClassInfo"));
        QVERIFY(!names.contains("GetClassState"));
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    void eventsNeedTheView()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        window.show();
        joinClass(window);
        // The page ends the class; the window stays behind its leave text, still in class
        // but without a page.
        window.cefWindow()->runJavaScript("lesson.call('Close', 2)");
        QTRY_VERIFY(!window.cefWindow());
        window.SendSingleMsg("{\"type\":\"AddTrophy\"}");
        window.SendStageMsg("{\"status\":1}");
        // Never sent later either: the next class's page does not get them.
        joinClass(window);
        QTest::qWait(300);
        const QStringList names = eventNames(window);
        QVERIFY(!names.contains("SendSingleMsg"));
        QVERIFY(!names.contains("SendStageMsg"));
        // With the page there they arrive.
        window.SendSingleMsg("{\"type\":\"AddTrophy\"}");
        QTRY_VERIFY(eventNames(window).contains("SendSingleMsg"));
        QCOMPARE(js(window, "lesson.events[lesson.events.length - 1].detail.value.type").toString(),
                 QString("AddTrophy"));
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    void onlyTheClassPageCalls()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        joinClass(window);
        QSignalSpy messages(window.cefWindow(), &CCefWindow::signalConsoleMessage);
        QSignalSpy refused(window.cefWindow(), &CCefWindow::navigationRefused);
        const int answers = eventNames(window).count("GetClientInfo");
        // A frame of the school server gets no bridge of its own, nor its parent's.
        js(window,
           QStringLiteral("var f = document.createElement('iframe'); f.src = '%1/pages/inner';"
                          "document.body.appendChild(f); true")
               .arg(m_server.url()));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const auto &m : messages) {
                    if (m.at(0).toString().startsWith("inner frame reached"))
                        return m.at(0).toString() == QLatin1String("inner frame reached: []");
                }
                return false;
            }(),
            kLoad);
        // The page itself tries to go there: it stays.
        js(window, QStringLiteral("location.href = '%1/pages/calls'; true").arg(m_server.url()));
        QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, kLoad);
        QVERIFY(refused.at(0).at(0).toString().startsWith(m_server.url()));
        QTest::qWait(500);
        QVERIFY(window.cefWindow());
        QCOMPARE(logCount("[CLIENT] onClose argc:"), 0);
        // And keeps working.
        js(window, "lesson.call('GetClientInfo'); true");
        QTRY_COMPARE(eventNames(window).count("GetClientInfo"), answers + 1);
        QVERIFY(js(window, "location.protocol").toString() == QLatin1String("file:"));
        QVERIFY(logCount("[CLIENT] cef navigation refused, the page stays [url:" + m_server.url()
                         + "/pages/calls]")
                == 1);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }
};

int main(int argc, char **argv)
{
    QCefView::initializeBeforeApplication();
    TestApp app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TovrelStudent"));
    TestClassBridge test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_classbridge.moc"
