// The updater window's reactions to the run's signals, offscreen.
#include "SchoolServer.h"
#include "UpdaterRig.h"
#include "VdToolTipManager.h"
#include "updater.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QtTest>

#include <atomic>

// Creates updater objects inside the test process, builds their QML window and checks how its
// items react when signals are emitted or methods called. Most tests need no real run; one
// downloads from a local server to act in the middle of it. The progress counter declared here is
// global to the process and the window's timer polls it, so a test that changes it must set it
// back to 0. The program's main sets the platform and registers the QML resource before any window
// is built.
extern std::atomic<int> g_updaterProgress;

class TestUpdaterWindow : public QObject
{
    Q_OBJECT
private slots:
    void reactions_data();
    void reactions();
    void timerStopsAt100();
    void retryRefusedAndQuitCancelsDuringRun();
    void tipWindowIsFrameless();

private:
    // Searches the whole item tree by object name and gives null when there is none. It needs
    // buildWindow() first, because there is no root object before that.
    static QObject *child(updater &u, const char *name) { return u.rootObject()->findChild<QObject *>(name); }
};

// The program name picks the language: student rows expect Chinese and teacher rows English.
// "tovrelTEACHER" shows that letter case does not matter. The digit at the end of an
// "intallFailed" name is the failure code to emit.
void TestUpdaterWindow::reactions_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("bar");
    QTest::addColumn<bool>("timer");
    QTest::addColumn<bool>("retry");
    QTest::addColumn<bool>("close");
    QTest::newRow("download") << "TovrelStudent"
                              << "beginDownload"
                              << "正在下载更新包..."
                              << "#ffffff" << true << true << false << true;
    QTest::newRow("download, teacher") << "tovrelTEACHER"
                                       << "beginDownload"
                                       << "Downloading the new version..."
                                       << "#ffffff" << true << true << false << true;
    QTest::newRow("unpacking") << "TovrelStudent"
                               << "unzipCover"
                               << "安装中..."
                               << "#ffffff" << true << true << false << false;
    QTest::newRow("failure 4, teacher") << "TovrelTeacher"
                                        << "intallFailed4"
                                        << "Installation failed, please retry(cover failed)"
                                        << "#ff0000" << false << false << true << true;
    QTest::newRow("failure 1") << "TovrelStudent"
                               << "intallFailed1"
                               << "安装失败，请重试(下载失败)"
                               << "#ff0000" << false << false << true << true;
    QTest::newRow("restore") << "TovrelStudent"
                             << "recover"
                             << "正在还原..."
                             << "#ffffff" << false << false << false << false;
    QTest::newRow("finished, teacher") << "TovrelTeacher"
                                       << "installFinish"
                                       << "Installation completed!"
                                       << "#ffffff" << false << false << false << true;
}

void TestUpdaterWindow::reactions()
{
    QFETCH(QString, exe);
    QFETCH(QString, signal);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    QFETCH(bool, bar);
    QFETCH(bool, timer);
    QFETCH(bool, retry);
    QFETCH(bool, close);
    updater u(QStringList { "updater", "-exe=" + exe }, false);
    u.buildWindow();
    QVERIFY(u.rootObject());
    // The last character becomes the argument, so "intallFailed4" emits code 4; this holds for
    // codes of one digit only. The other signals take no arguments and are called by name, and a
    // name that does not exist fails the row.
    if (signal.startsWith("intallFailed"))
        emit u.intallFailed(signal.right(1).toInt());
    else
        QVERIFY(QMetaObject::invokeMethod(&u, signal.toLatin1().constData()));
    QObject *tips = child(u, "tips");
    QCOMPARE(tips->property("text").toString(), text);
    // QColor gives names in lower case as #rrggbb, so the expected colours are written that way.
    QCOMPARE(tips->property("color").value<QColor>().name(), colour);
    QCOMPARE(child(u, "processBar")->property("visible").toBool(), bar);
    QCOMPARE(child(u, "installTimer")->property("running").toBool(), timer);
    QCOMPARE(child(u, "btnRetry")->property("visible").toBool(), retry);
    QCOMPARE(child(u, "btnClose")->property("enabled").toBool(), close);
    // Finishing also hides the window, which the table has no column for.
    if (signal == "installFinish")
        QVERIFY(!u.rootObject()->isVisible());
}

void TestUpdaterWindow::timerStopsAt100()
{
    updater u(QStringList { "updater" }, false);
    u.buildWindow();
    QObject *bar = child(u, "processBar");
    g_updaterProgress = 0;
    // Long enough for the timer to look at the counter, yet a progress of 0 must not show the bar.
    QTest::qWait(700);
    QVERIFY(!bar->property("visible").toBool());
    g_updaterProgress = 40;
    // The value arrives with a later tick of the timer, not with the assignment, so it has to be
    // waited for.
    QTRY_COMPARE(bar->property("value").toInt(), 40);
    QVERIFY(bar->property("visible").toBool());
    g_updaterProgress = 100;
    // Reaching 100 stops the polling, and the bar keeps its last value.
    QTRY_VERIFY(!child(u, "installTimer")->property("running").toBool());
    QCOMPARE(bar->property("value").toInt(), 100);
    // Unpacking starts the bar and the timer again from 0.
    emit u.unzipCover();
    // The counter still stands at 100 here, so this 0 comes from the reaction to the signal. It is
    // read at once, before a tick could copy the counter again.
    QCOMPARE(bar->property("value").toInt(), 0);
    QVERIFY(child(u, "installTimer")->property("running").toBool());
    // The counter outlives this window, so the next test would otherwise start with progress left
    // over.
    g_updaterProgress = 0;
}

void TestUpdaterWindow::retryRefusedAndQuitCancelsDuringRun()
{
    QTemporaryDir root;
    const QDir dir(root.path());
    // The program folder is a copy, so the installed one stays as it is whatever the run does.
    QVERIFY(UpdaterRig::copyTree(UpdaterRig::installedFolder(), dir.filePath("program")));
    QVERIFY(QDir().mkpath(dir.filePath("files")));
    const QString package = dir.filePath("files/update.zip");
    QVERIFY(QFile::copy(UpdaterRig::builtPackage(), package));
    const QByteArray sig = UpdateSigning::sign(package, UpdateSigning::devKey());
    QVERIFY(!sig.isEmpty());
    SchoolServer server;
    server.setFilesDir(dir.filePath("files"));
    QVERIFY(server.start(true));
    // The updater runs in this process and finds the server's certificate through its own
    // environment, so this must be set before init() starts the download.
    qputenv("CURL_CA_BUNDLE", QFile::encodeName(server.caFile()));
    const auto before = UpdaterRig::tree(dir.filePath("program"));

    // A download slow enough to be inside it when the user acts.
    updater u(QStringList { "updater", "-url=" + server.httpsUrl() + "/files/update.zip?rate=20000",
                            "-sum=" + QString::fromLatin1(TestEnv::fileMd5(package)),
                            "-sig=" + QString::fromLatin1(sig), "-path=" + dir.filePath("pkg/update.zip"),
                            "-dir=" + dir.filePath("program"), "-exe=TovrelStudent", "-type=all" },
              false);
    u.init();
    // The request must have reached the server before the next calls, or they would not fall
    // inside the download.
    QTRY_COMPARE_WITH_TIMEOUT(server.captured("/files").size(), 1, 15000);
    u.retryInstall();
    // Gives a second request time to show up; the count of 1 below means that the retry was
    // ignored while a run was going on.
    QTest::qWait(500);
    u.quitApp(false);
    // Read without waiting, so the reason must already be set when quitApp() returns.
    QCOMPARE(u.failureReason(), QStringLiteral("cancelled"));
    QCOMPARE(server.captured("/files").size(), 1);
    // After a cancelled run there is no client to start.
    QVERIFY(u.clientToStart().isEmpty());
    QCOMPARE(UpdaterRig::tree(dir.filePath("program")), before);
    QVERIFY(!QFileInfo::exists(updater::stagePath(dir.filePath("program"))));
    // Removed so that later tests in this process do not use this server's certificate file.
    qunsetenv("CURL_CA_BUNDLE");
}

void TestUpdaterWindow::tipWindowIsFrameless()
{
    // The updater's copy of the manager: tool tip, frameless, stays on top
    // (the client's copy leaves out the frameless flag).
    updater u(QStringList { "updater" }, false);
    u.buildWindow();
    auto *tips = qobject_cast<VdToolTipManager *>(
        u.rootContext()->contextProperty(QStringLiteral("ToolTipManager")).value<QObject *>());
    QVERIFY(tips);
    // The tip window may not exist until a tip is first added, so an empty call brings it into
    // being.
    if (!tips->tipWindow())
        tips->addToolTip(nullptr, nullptr);
    QVERIFY(tips->tipWindow());
    // The number is the tool tip type 0xD plus frameless 0x800 plus stays on top 0x40000. The
    // exact comparison also fails if a further flag is set.
    QCOMPARE(int(tips->tipWindow()->flags()), 0x4080D);
}

int main(int argc, char **argv)
{
    // Both variables must be set before the application object, which picks its platform plugin
    // when it is constructed. They let the windows work without a display or a graphics card.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    // A resource linked in from a static library is not registered by itself, and the window's QML
    // could then not be found. It must come before the first buildWindow().
    Q_INIT_RESOURCE(updater);
    TestUpdaterWindow t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_updater_window.moc"
