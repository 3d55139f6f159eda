// The device check's views in a small lobby stand-in under Xvfb: the real
// controller, the real engine over a private sound server (pattern camera
// or none), a server worker against the school server, and a main window
// stand-in with a native camera-test window, checkpopups() and the stacks.

#include "Agora/AgoraEngine.h"
#include "Agora/CEquipManager.h"
#include "BaseWindow/WindowContext.h"
#include "GrabKeep.h"
#include "ProgramCopy.h"
#include "SchoolServer.h"
#include "ScreenCheck.h"
#include "SoundRig.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "common/CConfigManager.h"
#include "common/SystemHelper.h"
#include "server/AsyncTask.h"

#include <rtc/RtcEngine.h>

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QRasterWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {
constexpr double kZoom = 0.75;
const char *const kPhone = "13800000001";
const char *const kPassword = "demo1234";

// Samples every second pixel in both directions and stops at the first that differs from the top
// left one. The match is exact, so the slightest shade counts as content. The image must hold at
// least one pixel.
bool flat(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

// What Tesseract reads in the image (simplified Chinese), blanks removed.
QString ocr(const QString &png)
{
    return ScreenCheck::readFile(png, QStringLiteral("chi_sim"));
}

// Rewrites the whole file, so all three sections are given each time: truncation would otherwise
// lose the server's address when only the camera is switched. The file closes when the function
// returns, so the next reader finds the complete text.
void writeIni(bool patternCamera, const QString &server)
{
    QFile ini(ProgramCopy::folder() + "/config/interface.ini");
    QDir().mkpath(QFileInfo(ini).absolutePath());
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write("[region]\ndomain=" + server.toUtf8()
              + "\n[analytics]\nsendInterval=3600000\n[RtcSim]\nPatternCamera="
              + QByteArray(patternCamera ? "1" : "0") + "\n");
}
} // namespace

// The camera-test view: black until the engine draws into it.
class CameraView : public QRasterWindow
{
public:
    using QRasterWindow::QRasterWindow;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::black); }
};

// The lobby window as the device check uses it: its camera-test view (a
// native child window laid over the camera page's `cameraArea`), shown
// 200 ms after ShowCamera(true) and hidden at once by ShowCamera(false).
class MainViewStandIn : public QObject
{
    Q_OBJECT
public:
    // Both pointers are set in initTestCase() before the controller exists. The camera window is a
    // child of the view and is deleted with it.
    QQuickView *view = nullptr;
    QWindow *camera = nullptr;
    QList<bool> shown;
    QStringList logs;

    MainViewStandIn()
    {
        m_pendingShow.setSingleShot(true);
        m_pendingShow.setInterval(200);
        connect(&m_pendingShow, &QTimer::timeout, this, [this] {
            // The area is looked up when the timer fires, not when the show was asked for, because
            // the page can change within the 200 ms. With no camera page there is nothing to lie
            // over and the window stays hidden.
            auto *area = view->rootObject()->findChild<QQuickItem *>("cameraArea");
            if (!area)
                return;
            // The camera window is a child of the view, so its geometry counts from the view's top
            // left corner, just as scene coordinates do.
            camera->setGeometry(area->mapRectToScene(QRectF(0, 0, area->width(), area->height())).toRect());
            camera->show();
        });
    }

    Q_INVOKABLE WId GetTestCamera() { return camera->winId(); }
    Q_INVOKABLE void ShowCamera(bool bShow)
    {
        shown << bShow;
        // A show still pending when the view is switched off would bring it
        // back over a closed device check.
        m_pendingShow.stop();
        if (!bShow) {
            if (camera->isVisible())
                camera->hide();
            return;
        }
        m_pendingShow.start();
    }
    // Only passes the notice's state on as a signal. The device check listens: true switches the
    // camera off, false on again.
    Q_INVOKABLE void closeEquipNoticePopup(bool bShow) { emit signalCloseEquipNoticePopup(bShow); }
    Q_INVOKABLE void onQmlLogInfo(QString line) { logs << line; }

signals:
    void signalCloseEquipNoticePopup(bool bShow);

private:
    QTimer m_pendingShow;
};

// All tests share one window, one controller and one engine. Each opens the device check or the
// system view on a stack; cleanup() empties both stacks afterwards, so every row starts from an
// empty lobby. Counters such as checkpopupsCount and the list of camera switches live on, so tests
// compare with an earlier value or clear the list first.
class TestEquipViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void maskOpensOnItsFirstPage_data();
    void maskOpensOnItsFirstPage();
    void closeRules_data();
    void closeRules();
    void failedItems_data();
    void failedItems();
    void allPassedByClicks();
    void patternCameraInTheCameraView();
    void noCamera();
    void speakerPlaysOnTheRig();
    void deviceChoiceAndVolume();
    void toneLightsTheGreenBars();
    void systemView();
    void noSoundServer();

private:
    // By object name, also among the items that a Repeater made (they are
    // no QObject children).
    QObject *find(const char *name) const
    {
        const QString wanted = QString::fromLatin1(name);
        if (QObject *o = m_view->rootObject()->findChild<QObject *>(wanted))
            return o;
        // Walks the visual tree level by level. With equal names the item nearest to the root
        // wins, and hidden items are found too, so callers check visibility themselves where it
        // matters.
        QList<QQuickItem *> queue { m_view->contentItem() };
        while (!queue.isEmpty()) {
            QQuickItem *i = queue.takeFirst();
            if (i->objectName() == wanted)
                return i;
            queue << i->childItems();
        }
        return nullptr;
    }
    // Gives null for objects that are no items, as well as for names that are not found.
    QQuickItem *item(const char *name) const { return qobject_cast<QQuickItem *>(find(name)); }
    QObject *container() const { return find("equipContainer"); }
    // The colour of level bar i of the microphone page.
    QColor bar(int i) const
    {
        for (QQuickItem *child : item("levelBars")->childItems()) {
            if (child->objectName() == QStringLiteral("levelBar%1").arg(i))
                return child->property("color").value<QColor>();
        }
        // An invalid colour equals none of the expected ones, so a bar that does not exist fails
        // the comparison.
        return QColor();
    }
    int depth(QObject *stack) const { return stack->property("depth").toInt(); }
    QObject *open(bool automatic, int mask);
    void click(const char *name, QObject *within = nullptr);
    QVariant call(QObject *object, const char *method, const QVariant &a = QVariant(), bool withArg = false);
    QImage grabScreen(const QString &name);
    QString readScreen(const QString &name, const QStringList &expected);
    void settle();

    SoundRig m_rig;
    SchoolServer m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<AsyncTask> m_task;
    AgoraEngine *m_engine = nullptr;
    MainViewStandIn m_main;
    std::unique_ptr<CEquipManager> m_manager;
    QQuickView *m_view = nullptr;
    WindowContext m_context;
};

void TestEquipViews::initTestCase()
{
    QVERIFY2(m_rig.start(), qPrintable(m_rig.errorText()));
    QVERIFY(m_server.start(false));
    // The pattern camera is switched on before the engine is created. noCamera() switches it off
    // for its own run and then on again.
    writeIni(true, m_server.url());
    QDir().mkpath(ProgramCopy::folder() + "/sound");
    // QFile::copy() never overwrites, so this also demands a program folder that does not hold the
    // sound yet.
    QVERIFY(QFile::copy(TestEnv::binDir() + "/sound/test.wav", ProgramCopy::folder() + "/sound/test.wav"));
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
    // Both resources are registered before setSource() loads a page from them.
    initTovrelQmlResources();
    Q_INIT_RESOURCE(tst_equipviews);

    AsyncTask::setPingFunction([](CSystemHelper &, const std::string &, int &loss, std::wstring &average) {
        loss = 0;
        average = L"3ms";
    });
    // Set for the whole run, so that the facts loaded with a page are always followed by a
    // measurement request.
    CEquipManager::onlineCheck() = [] { return true; };
    m_task.reset(new AsyncTask);
    QSignalSpy login(m_task.get(), &AsyncTask::responseLogIn);
    AsyncTask *t = m_task.get();
    // Queued, not blocking: the window thread goes on at once, and the wait below collects the
    // reply. The spy is already attached by then.
    QMetaObject::invokeMethod(
        t,
        [t] {
            t->InitTask(UserType_Student, "tst_equipviews/1.0", "{\"device\":\"test\"}");
            t->LogIn(kPhone, kPassword, "86", "中国", LoginWay_Password);
        },
        Qt::QueuedConnection);
    QTRY_COMPARE_WITH_TIMEOUT(login.count(), 1, 20000);

    m_engine = AgoraEngine::GetInstance();
    QVERIFY(m_engine);
    m_view = new QQuickView;
    m_main.view = m_view;
    m_main.camera = new CameraView(m_view);
    m_context.create(m_view, kZoom);
    m_context.publish(m_view, kZoom, 1.0);
    m_manager.reset(new CEquipManager(&m_main, m_task.get()));
    // The names must exist before setSource(), since the page's bindings look them up while it
    // loads.
    m_view->rootContext()->setContextProperty("MainView", &m_main);
    m_view->rootContext()->setContextProperty("EquipMgr", m_manager.get());
    m_view->rootContext()->setContextProperty("Agora", m_engine);
    m_view->setSource(QUrl("qrc:/tst/EquipHost.qml"));
    QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().value(0).toString()));
    // grabScreen() cuts from the screen's top left corner, so the window has to sit exactly there.
    m_view->setPosition(0, 0);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void TestEquipViews::cleanupTestCase()
{
    // The view goes first because its pages still refer to the controller and the engine. The
    // controller goes before the worker it was built with.
    delete m_view;
    m_context.release();
    m_manager.reset();
    m_task.reset();
    AsyncTask::setPingFunction(nullptr);
    CEquipManager::onlineCheck() = nullptr;
    m_engine->release();
}

void TestEquipViews::cleanup()
{
    // QtTest calls cleanup() after every data row, so both stacks are emptied even when a row left
    // a page or a popup open.
    call(container(), "clearStack");
    call(find("viewContainer"), "clearStack");
    settle();
    // Closing the device check must switch the camera view off, whatever page or popup was on top.
    QVERIFY(!m_main.camera->isVisible());
}

void TestEquipViews::settle()
{
    QTest::qWait(50);
    // Closed pages are deleted later, not at once. Running the deletions here keeps find() from
    // returning an item of a page that is already gone from its stack.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// QML functions take and return QVariant, and invokeMethod() matches the exact number of
// arguments, so withArg chooses between the two signatures. Object and caller share a thread, so
// the call runs directly and the result is filled in on return.
QVariant TestEquipViews::call(QObject *object, const char *method, const QVariant &a, bool withArg)
{
    QVariant result;
    if (withArg)
        QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a));
    else
        QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(QVariant, result));
    return result;
}

QObject *TestEquipViews::open(bool automatic, int mask)
{
    const QVariantMap properties { { "detect_auto", automatic }, { "detect_data", mask } };
    QVariant page;
    QMetaObject::invokeMethod(container(), "addStack", Q_RETURN_ARG(QVariant, page),
                              Q_ARG(QVariant, QString("EquipView")), Q_ARG(QVariant, properties));
    // No page means that the container refused the push, for instance because the device check is
    // already open.
    if (!page.value<QObject *>())
        return nullptr;
    QTest::qWait(100);
    // Returns the inner view that holds the selected index and the three states, not the page that
    // was pushed.
    return find("equipMainView");
}

void TestEquipViews::click(const char *name, QObject *within)
{
    // A popup is searched on its own when it is given, so that a button name used elsewhere cannot
    // catch the click.
    auto *target = within ? within->findChild<QQuickItem *>(name) : item(name);
    QVERIFY2(target && target->isVisible(), name);
    // Takes the item's middle to window coordinates, with all scaling of its parents included. The
    // click then goes through the window like a real one and lands on whatever lies on top there.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QTest::qWait(30);
}

// The screen under the window, with the native camera view in it.
QImage TestEquipViews::grabScreen(const QString &name)
{
    // Window id 0 means the whole screen. The view's own grab would hold only the Qt Quick scene
    // and not the native camera window above it.
    const QImage shot = m_view->screen()->grabWindow(0, 0, 0, m_view->width(), m_view->height()).toImage();
    shot.save(m_dir.filePath(name));
    GrabKeep::keep(shot, name);
    return shot;
}

// The screen's text by OCR once it holds every expected word, or after 10 s
// (a busy machine can take a moment to paint the page that was just shown).
QString TestEquipViews::readScreen(const QString &name, const QStringList &expected)
{
    QElapsedTimer clock;
    clock.start();
    QString text;
    // Each round takes a new picture over the old file. After the time limit the last text is
    // returned as it is, so the caller can print what was read in its failure message.
    do {
        grabScreen(name);
        text = ocr(m_dir.filePath(name));
        if (std::all_of(expected.begin(), expected.end(), [&](const QString &e) { return text.contains(e); }))
            break;
        QTest::qWait(500);
    } while (clock.elapsed() < 10000);
    return text;
}

// The page opened is that of the lowest set bit. 6 is 2 + 4, so it starts at the speaker, index 1.
// A device that is not flagged starts as passed, 1, and a flagged one as open, 0: hence 1, 0, 0.
// With mask 0 all three count as passed and no page is selected.
void TestEquipViews::maskOpensOnItsFirstPage_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QList<int>>("states");
    QTest::newRow("new microphone") << 4 << 2 << "equipMicroView" << QList<int> { 1, 1, 0 };
    QTest::newRow("speaker and microphone") << 6 << 1 << "equipSpeakView" << QList<int> { 1, 0, 0 };
    QTest::newRow("all from the menu") << 7 << 0 << "equipCameraView" << QList<int> { 0, 0, 0 };
    QTest::newRow("nothing flagged") << 0 << -1 << "" << QList<int> { 1, 1, 1 };
}

void TestEquipViews::maskOpensOnItsFirstPage()
{
    QFETCH(int, mask);
    QFETCH(int, selected);
    QFETCH(QString, page);
    QFETCH(QList<int>, states);
    // The list is shared by all tests, so switches left by an earlier row have to go first.
    m_main.shown.clear();
    QObject *main = open(true, mask);
    QVERIFY(main);
    QCOMPARE(main->property("selectedIndex").toInt(), selected);
    QCOMPARE(main->property("cameraState").toInt(), states[0]);
    QCOMPARE(main->property("speakerState").toInt(), states[1]);
    QCOMPARE(main->property("microphoneState").toInt(), states[2]);
    const QObject *shown = main->property("page").value<QObject *>();
    // With nothing selected there is no page. The null string used then compares equal to the
    // row's empty one.
    QCOMPARE(shown ? shown->objectName() : QString(), page);
    // The camera runs only on its own page.
    if (selected == 0) {
        QTRY_VERIFY(m_main.shown.contains(true));
    } else {
        // Long enough for a late switch to show itself, since a missing call can only be proved by
        // waiting.
        QTest::qWait(300);
        QVERIFY(!m_main.shown.contains(true));
    }
    // The kept system facts came at set-up.
    QVERIFY(main->property("systemInfo").toString().contains("\"cpu\""));
    // Pushed once only.
    QVariant again;
    QMetaObject::invokeMethod(container(), "addStack", Q_RETURN_ARG(QVariant, again),
                              Q_ARG(QVariant, QString("EquipView")), Q_ARG(QVariant, QVariantMap()));
    QVERIFY(!again.value<QObject *>());
    QCOMPARE(depth(container()), 1);
    grabScreen(QStringLiteral("equip_mask%1.png").arg(mask));
}

// The two rows differ in whether the student may leave: a check started automatically must be
// finished, one opened from the menu can be given up.
void TestEquipViews::closeRules_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::newRow("automatic at start-up") << true;
    QTest::newRow("from the menu") << false;
}

void TestEquipViews::closeRules()
{
    QFETCH(bool, automatic);
    // The counter runs through all tests, so only the difference counts.
    const int before = m_view->rootObject()->property("checkpopupsCount").toInt();
    QObject *main = open(automatic, 7);
    QVERIFY(main);
    QObject *equipStack = find("equipStack");
    // The camera has to be on screen first, otherwise the later check that it is hidden would
    // prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(m_main.camera->isVisible(), 2000);
    click("equipClose");
    // The question is pushed onto the inner stack above the check, so that stack goes from 1 to 2
    // while the container stays at 1.
    QCOMPARE(depth(equipStack), 2);
    // The native camera view would cover the popup.
    QTest::qWait(300);
    // The 300 ms outlast the 200 ms show delay, so a show still pending would have brought the
    // camera back by now.
    QVERIFY(!m_main.camera->isVisible());
    QObject *tip = find("equipViewTip");
    QVERIFY(tip);
    QObject *popup = find("equipTipPopup");
    QCOMPARE(popup->property("style_close").toInt(), 0);
    grabScreen(automatic ? "equip_close_auto.png" : "equip_close_menu.png");
    if (automatic) {
        QCOMPARE(tip->property("text").toString(),
                 QString::fromUtf8("为了保证上课顺利进行, \n请先完成设备检测"));
        QCOMPARE(popup->property("style_btn").toInt(), 1);
        QCOMPARE(popup->property("style_img").toInt(), 0);
        // OK only closes the question here: the check stays open, the camera returns, and
        // checkpopups() is not called because the lobby is not free yet.
        click("popupOk", popup);
        settle();
        QCOMPARE(depth(equipStack), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_main.camera->isVisible(), 2000);
        QCOMPARE(depth(container()), 1);
        QCOMPARE(m_view->rootObject()->property("checkpopupsCount").toInt(), before);
        return;
    }
    QCOMPARE(tip->property("text").toString(),
             QString::fromUtf8("设备检测尚未完成，可能会影响上课效果。\n确认退出？"));
    QCOMPARE(popup->property("style_btn").toInt(), 3);
    QCOMPARE(popup->property("style_img").toInt(), 1);
    QCOMPARE(popup->property("style_size").toInt(), 1);
    // Cancel leads back to the check in the same way as OK does in the automatic case.
    click("popupCancel", popup);
    settle();
    QCOMPARE(depth(equipStack), 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_main.camera->isVisible(), 2000);
    QCOMPARE(depth(container()), 1);
    click("equipClose");
    // The popup is looked up anew because settle() has deleted the first one together with its
    // page.
    click("popupOk", find("equipTipPopup"));
    settle();
    QCOMPARE(depth(container()), 0);
    // One more than before: the cancelled attempt did not call checkpopups(), only the real exit
    // did.
    QCOMPARE(m_view->rootObject()->property("checkpopupsCount").toInt(), before + 1);
}

// Results are listed as camera, speaker, microphone, with 2 for failed. The names of the failed
// ones are joined in that order: 2, 1, 2 gives the camera and the microphone with one separator
// between them.
void TestEquipViews::failedItems_data()
{
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<QString>("failed");
    QTest::newRow("speaker only") << QList<int> { 1, 2, 1 } << QString::fromUtf8("扬声器");
    QTest::newRow("camera and microphone") << QList<int> { 2, 1, 2 } << QString::fromUtf8("摄像头、麦克风");
    QTest::newRow("all three") << QList<int> { 2, 2, 2 } << QString::fromUtf8("摄像头、扬声器、麦克风");
}

void TestEquipViews::failedItems()
{
    QFETCH(QList<int>, results);
    QFETCH(QString, failed);
    QVERIFY(m_server.reset());
    const int before = m_view->rootObject()->property("checkpopupsCount").toInt();
    QObject *main = open(false, 7);
    QVERIFY(main);
    QSignalSpy uploaded(m_task.get(), &AsyncTask::responseUploadEquipInfo);
    // setResult() applies to the selected page, so each page is chosen first. With mask 7 all
    // three are open, and the third result ends the check and brings up the tip.
    for (int i = 0; i < 3; ++i) {
        call(main, "selectPage", i, true);
        call(main, "setResult", results[i], true);
    }
    QObject *tip = find("equipViewTip");
    QVERIFY(tip);
    QCOMPARE(tip->property("text").toString(),
             QString::fromUtf8("设备检测尚未通过，将会影响上课体验。\n请更换后重新检测~\n未通过项：")
                 + failed);
    QCOMPARE(tip->property("style_btn").toInt(), 1);
    QCOMPARE(tip->property("style_img").toInt(), 1);
    QCOMPARE(tip->property("style_size").toInt(), 1);

    QTRY_COMPARE_WITH_TIMEOUT(uploaded.count(), 1, 10000);
    const QJsonArray posts = m_server.captured("/corvale-web/un/client/facility/add");
    // The results are sent once at the end, failed or not, and not after each page.
    QCOMPARE(posts.size(), 1);
    const QJsonObject body
        = QJsonDocument::fromJson(posts.at(0).toObject().value("body").toString().toUtf8()).object();
    QCOMPARE(body.value("camera").toInt(), results[0]);
    QCOMPARE(body.value("loudspeaker").toInt(), results[1]);
    QCOMPARE(body.value("microphone").toInt(), results[2]);
    QVERIFY(body.value("system").toString().contains("\"cpu\""));

    // Reading the screen is slow, so a single row does it; the tip's text property was already
    // compared for all of them.
    if (QTest::currentDataTag() == QLatin1String("camera and microphone")) {
        QTest::qWait(200);
        grabScreen("equip_failed.png");
        // Without Tesseract on the machine the screen reading is left out and the test still
        // passes on its property checks.
        if (!QStandardPaths::findExecutable("tesseract").isEmpty()) {
            const QString text = readScreen("equip_failed.png",
                                            { QString::fromUtf8("未通过项"), QString::fromUtf8("麦克风") });
            QVERIFY2(text.contains(QString::fromUtf8("未通过项")), qPrintable(text));
            QVERIFY2(text.contains(QString::fromUtf8("麦克风")), qPrintable(text));
        }
    }
    // A check with failures is finished all the same, so OK closes it and lets the lobby go on
    // with its popups.
    click("popupOk", find("equipTipPopup"));
    settle();
    QCOMPARE(depth(container()), 0);
    QCOMPARE(m_view->rootObject()->property("checkpopupsCount").toInt(), before + 1);
}

void TestEquipViews::allPassedByClicks()
{
    QVERIFY(m_server.reset());
    // None of these ids exists, so the mask is 7 before the run. The 0 at the end can therefore
    // only come from this check storing the current devices.
    CConfigManager::GetInstance()->SetLastEquipInfo("", "gone", "gone", "gone");
    QCOMPARE(m_manager->NeedDetectEquip(), 7);
    const int before = m_view->rootObject()->property("checkpopupsCount").toInt();
    QObject *main = open(true, 7);
    QVERIFY(main);
    QSignalSpy uploaded(m_task.get(), &AsyncTask::responseUploadEquipInfo);

    // Camera: a device is listed, so the buttons work at once.
    QVERIFY(item("positiveButton")->isEnabled());
    click("positiveButton");
    // A verdict moves on to the next page by itself, so no page is selected by hand in this test.
    QCOMPARE(main->property("selectedIndex").toInt(), 1);
    // Speaker: the buttons wait for the play button.
    QVERIFY(!item("positiveButton")->isEnabled());
    click("playButton");
    QCOMPARE(find("playButton")->property("text").toString(), QString::fromUtf8("停止"));
    QVERIFY(item("positiveButton")->isEnabled());
    click("positiveButton");
    QCOMPARE(main->property("selectedIndex").toInt(), 2);
    // Microphone: the buttons wait for the record button.
    QVERIFY(!item("positiveButton")->isEnabled());
    click("recordButton");
    QVERIFY(item("positiveButton")->isEnabled());
    QElapsedTimer clock;
    // Started before the last click, so the time measured is never shorter than the toast's real
    // life.
    clock.start();
    click("positiveButton");

    QObject *toast = find("equipTipToast");
    QVERIFY(toast);
    QVERIFY(toast->property("visible").toBool());
    QCOMPARE(toast->property("interval").toInt(), 2000);
    QCOMPARE(find("toastText")->property("text").toString(), QString::fromUtf8("恭喜!检测已完成"));
    QTest::qWait(300);
    grabScreen("equip_passed.png");
    QTRY_COMPARE_WITH_TIMEOUT(depth(container()), 0, 5000);
    // The toast lasts 2000 ms and the check closes with it. The limit leaves 100 ms for an
    // imprecise timer, and a close without the toast would fail.
    QVERIFY(clock.elapsed() >= 1900);
    QCOMPARE(m_view->rootObject()->property("checkpopupsCount").toInt(), before + 1);

    QTRY_COMPARE_WITH_TIMEOUT(uploaded.count(), 1, 10000);
    const QJsonArray posts = m_server.captured("/corvale-web/un/client/facility/add");
    QCOMPARE(posts.size(), 1);
    const QJsonObject body
        = QJsonDocument::fromJson(posts.at(0).toObject().value("body").toString().toUtf8()).object();
    QCOMPARE(body.value("camera").toInt(), 1);
    QCOMPARE(body.value("loudspeaker").toInt(), 1);
    QCOMPARE(body.value("microphone").toInt(), 1);
    // The devices in use are the checked ones now.
    QCOMPARE(m_manager->NeedDetectEquip(), 0);
}

void TestEquipViews::patternCameraInTheCameraView()
{
    QObject *main = open(false, 7);
    QVERIFY(main);
    QCOMPARE(main->property("selectedIndex").toInt(), 0);
    QCOMPARE(find("deviceCombo")->property("currentGuid").toString(), QString("pattern"));
    QTRY_VERIFY_WITH_TIMEOUT(m_main.camera->isVisible(), 2000);
    QQuickItem *area = item("cameraArea");
    const QRect rect = area->mapRectToScene(QRectF(0, 0, area->width(), area->height())).toRect();
    QCOMPARE(m_main.camera->geometry(), rect);
    QSet<QRgb> colours;
    // The macro evaluates its expression again on every try, so the lambda takes a new picture
    // each time until the pattern has been drawn.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QImage shot = grabScreen("equip_camera.png").copy(rect);
            colours.clear();
            // Samples one row, a third of the way down, every 20 pixels. The mask drops the low
            // four bits of each channel, so 0x12 and 0x1f both count as 0x10 and slight noise adds
            // no colours. A black view gives one colour; the pattern must give at least five.
            for (int x = 5; x < shot.width(); x += 20)
                colours.insert(shot.pixel(x, shot.height() / 3) & 0xf0f0f0);
            return colours.size() >= 5;
        }(),
        10000);
    // The main window's notice covers the camera: off, then on again.
    m_main.shown.clear();
    m_main.closeEquipNoticePopup(true);
    m_main.closeEquipNoticePopup(false);
    // Opening the notice switches the camera off and closing it switches it on again, with no
    // extra call in between.
    QCOMPARE(m_main.shown, QList<bool>({ false, true }));
    // The quit confirmation's switch through the device check.
    m_main.shown.clear();
    call(find("equipView"), "showCamera", false, true);
    QCOMPARE(m_main.shown, QList<bool>({ false }));
    // Another page stops the camera.
    call(main, "selectPage", 1, true);
    // Checked without waiting, because hiding takes effect at once and only showing is delayed.
    QVERIFY(!m_main.camera->isVisible());
    m_main.shown.clear();
    call(find("equipView"), "showCamera", true, true);
    // Away from the camera page a request to show is swallowed, so closing the quit confirmation
    // cannot bring the camera up over another page.
    QVERIFY(m_main.shown.isEmpty());
    if (!QStandardPaths::findExecutable("tesseract").isEmpty()) {
        // The hints column beside the picture: read as one block, the colour
        // bars beside the lines would break Tesseract's lines apart.
        const QString hints = m_dir.filePath("equip_camera_hints.png");
        // The crop is measured from the picture. With a picture of 300 by 200 it starts 404 pixels
        // to the left and is 400 wide, so it ends 4 short of the picture; it starts 40 above and
        // is 400 high.
        QVERIFY(QImage(m_dir.filePath("equip_camera.png"))
                    .copy(rect.left() - rect.width() * 4 / 3 - 4, rect.top() - rect.height() / 5,
                          rect.width() * 4 / 3, rect.height() * 2)
                    .save(hints));
        const QString text = ocr(hints);
        QVERIFY2(text.contains(QString::fromUtf8("排查问题")), qPrintable(text));
        QVERIFY2(text.contains(QString::fromUtf8("确认摄像头已连接")), qPrintable(text));
    }
}

void TestEquipViews::noCamera()
{
    // The running engine follows the changed file: the page opened next finds no camera, although
    // the same engine listed one before.
    writeIni(false, m_server.url());
    QObject *main = open(false, 7);
    QVERIFY(main);
    QObject *combo = find("deviceCombo");
    QCOMPARE(combo->property("currentText").toString(), QString::fromUtf8("无法检测到摄像头"));
    // The list is not empty: the message itself takes the one entry, so counting entries does not
    // tell whether a camera exists.
    QCOMPARE(combo->property("model").toList().size(), 1);
    // With no device there is no verdict to give, so both buttons stay off.
    QVERIFY(!item("positiveButton")->isEnabled());
    QVERIFY(!item("negativeButton")->isEnabled());
    QTest::qWait(600);
    const QImage shot = grabScreen("equip_nocamera.png");
    // Switched back as soon as the picture is taken, since the tests that follow share the file
    // and the engine.
    writeIni(true, m_server.url());
    // A corner of the panel with more than one colour shows that the page was really painted.
    QVERIFY(!flat(shot.copy(item("equipPanel")->mapRectToScene(QRectF(0, 0, 100, 100)).toRect())));
}

void TestEquipViews::speakerPlaysOnTheRig()
{
    QObject *main = open(false, 2);
    QVERIFY(main);
    QCOMPARE(main->property("selectedIndex").toInt(), 1);
    QCOMPARE(find("deviceCombo")->property("currentGuid").toString(), QString(SoundRig::SpeakerSink));
    QCOMPARE(find("volumeText")->property("text").toString(),
             QString("%1%").arg(m_engine->getPalyoutDeviceVolume()));
    click("playButton");
    const QString heard = m_dir.filePath("heard.wav");
    // The monitor of a sink delivers what is played into it, so this records the page's own sound.
    QVERIFY(m_rig.record("speaker.monitor", 1500, heard));
    grabScreen("equip_speaker.png");
    click("playButton");
    QCOMPARE(find("playButton")->property("text").toString(), QString::fromUtf8("播放"));
    // The peak runs from 0 to 1. Above 0.05 counts as sound here and below 0.01 as silence after
    // the stop; the gap keeps faint noise from deciding either check.
    QVERIFY2(SoundRig::soxStat(heard).value("Maximum amplitude") > 0.05,
             qPrintable(QString::number(SoundRig::soxStat(heard).value("Maximum amplitude"))));
    const QString after = m_dir.filePath("after.wav");
    QVERIFY(m_rig.record("speaker.monitor", 800, after));
    QVERIFY(SoundRig::soxStat(after).value("Maximum amplitude") < 0.01);
}

// The speaker page's list and slider reach the engine and the sound server.
void TestEquipViews::deviceChoiceAndVolume()
{
    QObject *main = open(false, 2);
    QVERIFY(main);
    QObject *combo = find("deviceCombo");
    const QStringList names = [&] {
        QStringList list;
        for (const QVariant &entry : combo->property("model").toList())
            list << entry.toMap().value("guid").toString();
        return list;
    }();
    // The order must match as well, because the index found below picks the list entry to click.
    QCOMPARE(names, m_engine->getPlayoutDeviceList().value("guid").toStringList());
    const int other = names.indexOf(SoundRig::MicFeedSink);
    QVERIFY(other >= 0);
    click("deviceCombo");
    QVERIFY(item("comboList")->isVisible());
    grabScreen("equip_speaker_list.png");
    // The temporary string lives until the end of the whole statement, so the pointer stays valid
    // during the click.
    click(qPrintable(QStringLiteral("comboEntry%1").arg(other)));
    QVERIFY(!item("comboList")->isVisible());
    QCOMPARE(m_engine->getPlayoutDevice(), QString(SoundRig::MicFeedSink));

    // Half way along the slider: the sink's volume is about half.
    QQuickItem *slider = item("volumeSlider");
    const QPointF middle = slider->mapToScene(QPointF(slider->width() / 2, slider->height() / 2));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, middle.toPoint());
    QTest::qWait(100);
    // The text follows the slider exactly, while the engine and the sound server may round to a
    // neighbouring step, hence the tolerance of 1 below.
    QCOMPARE(find("volumeText")->property("text").toString(), QString("50%"));
    QVERIFY(qAbs(m_engine->getPalyoutDeviceVolume() - 50) <= 1);
    // The word boundary keeps 150% from passing as 50%.
    QVERIFY(m_rig.pactl({ "get-sink-volume", SoundRig::MicFeedSink })
                .contains(QRegularExpression("\\b(49|50|51)%")));
    // The volume belongs to the sink in use, so it is restored before the engine goes back to the
    // rig's default speaker.
    m_engine->setPalyoutDeviceVolume(100);
    QCOMPARE(m_engine->setPlayoutDevice(SoundRig::SpeakerSink), 0);
}

void TestEquipViews::toneLightsTheGreenBars()
{
    QObject *main = open(false, 4);
    QVERIFY(main);
    QCOMPARE(main->property("selectedIndex").toInt(), 2);
    QObject *record = find("recordButton");
    QCOMPARE(record->property("text").toString(), QString::fromUtf8("录音"));
    QElapsedTimer clock;
    clock.start();
    click("recordButton");
    QCOMPARE(record->property("text").toString(), QString::fromUtf8("正在录音"));
    // The button stays off while recording, so a second click cannot start the time over.
    QVERIFY(!record->property("enabled").toBool());

    const QString tone = m_dir.filePath("tone.wav");
    QVERIFY(SoundRig::makeSound(tone, { "synth", "6", "sine", "660", "vol", "0.7" }));
    m_rig.play(tone);
    QTRY_VERIFY_WITH_TIMEOUT(main->property("page").value<QObject *>()->property("level").toInt() > 30, 8000);
    QTest::qWait(100);
    // The bars fill from the first one up. A level just above 30 lights the lowest bar and leaves
    // the tenth white, so the display follows the level and is not simply on or off.
    QCOMPARE(bar(0), QColor("#49ce4c"));
    QCOMPARE(bar(9), QColor("#ffffff"));
    grabScreen("equip_microphone.png");
    // After its first text the button changes to one with an opening bracket, so only the fixed
    // beginning is compared.
    QTRY_VERIFY_WITH_TIMEOUT(record->property("text").toString().startsWith(QString::fromUtf8("录音中(")),
                             3000);
    m_rig.stopPlayers();

    // 10 s: the button is back, the echo test still measures.
    QSignalSpy level(m_manager.get(), &CEquipManager::signalNotifyAudioVal);
    QTRY_VERIFY_WITH_TIMEOUT(record->property("enabled").toBool(), 13000);
    // Counted from just before the click, with 100 ms allowed for timer tolerance.
    QVERIFY(clock.elapsed() >= 9900);
    QCOMPARE(record->property("text").toString(), QString::fromUtf8("录音"));
    // Only a level that arrives from now on counts, so the echo test must still be running
    // although the button is free again.
    QVERIFY(level.wait(3000));
    // 20 s: the bars clear and the echo test stops: a tone lights nothing.
    QTest::qWait(qMax<qint64>(0, 21000 - clock.elapsed()));
    // The wait above lasts until 21 s after the click: at 11.2 s it adds 9.8 s, and on a machine
    // already past 21 s it adds nothing.
    QCOMPARE(main->property("page").value<QObject *>()->property("level").toInt(), 0);
    QCOMPARE(bar(0), QColor("#ffffff"));
    // Drops the levels of the first 20 s, so that a single new one would show in the count.
    level.clear();
    m_rig.play(tone);
    QTest::qWait(2500);
    m_rig.stopPlayers();
    QCOMPARE(level.count(), 0);
    QCOMPARE(bar(0), QColor("#ffffff"));
}

void TestEquipViews::systemView()
{
    QObject *stack = find("viewContainer");
    // Attached before the view is pushed, because the view asks for the facts while it loads.
    QSignalSpy measured(m_manager.get(), &CEquipManager::responseDetectNetwork);
    QVariant page;
    QMetaObject::invokeMethod(stack, "addStack", Q_RETURN_ARG(QVariant, page),
                              Q_ARG(QVariant, QString("SystemView")), Q_ARG(QVariant, QVariantMap()));
    QVERIFY(page.value<QObject *>());
    QObject *view = find("systemView");
    // The facts are delivered inside the request, so the view has stopped waiting by the time it
    // is pushed. Only the two network values still change, from the placeholder to the measured
    // one.
    QCOMPARE(view->property("waiting").toBool(), false);
    QCOMPARE(find("systemValue_cpu")->property("text").toString(),
             QString::fromStdWString(CSystemHelper::GetCPUName()));
    QCOMPARE(find("systemValue_delay")->property("text").toString(), QString("0 ms"));
    QVERIFY(measured.wait(10000));
    QCOMPARE(find("systemValue_delay")->property("text").toString(), QString("3ms"));
    QCOMPARE(find("systemValue_pakloss")->property("text").toString(), QString("0%"));
    QTest::qWait(200);
    grabScreen("equip_system.png");
    if (!QStandardPaths::findExecutable("tesseract").isEmpty()) {
        const QString text = readScreen("equip_system.png", { QString::fromUtf8("操作系统") });
        QVERIFY2(text.contains(QString::fromUtf8("操作系统")), qPrintable(text));
    }
    click("systemOk");
    settle();
    QCOMPARE(depth(stack), 0);
}

void TestEquipViews::noSoundServer()
{
    const QByteArray server = qgetenv("PULSE_SERVER");
    // Points the sound client at a socket that does not exist. The value is read again when the
    // page lists its devices, so the engine need not be restarted.
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_dir.filePath("nothing")));
    QObject *main = open(false, 6);
    QVERIFY(main);
    QCOMPARE(find("deviceCombo")->property("currentText").toString(), QString::fromUtf8("无法检测到扬声器"));
    click("playButton");
    // With a device the play button would enable the verdicts; without one the click must change
    // nothing.
    QVERIFY(!item("positiveButton")->isEnabled());
    QVERIFY(!item("negativeButton")->isEnabled());
    // Called directly, since the disabled buttons leave no way to the microphone page by clicking.
    call(main, "selectPage", 2, true);
    // Both pages name their list "deviceCombo", so the speaker page has to be deleted before the
    // next lookup.
    settle();
    QCOMPARE(find("deviceCombo")->property("currentText").toString(), QString::fromUtf8("无法检测到麦克风"));
    click("recordButton");
    QVERIFY(!item("positiveButton")->isEnabled());
    grabScreen("equip_nomicrophone.png");
    // The close rule still lets the student leave.
    click("equipClose");
    click("popupOk", find("equipTipPopup"));
    settle();
    // The variable belongs to the whole process, so it is put back for whatever uses sound after
    // this test.
    qputenv("PULSE_SERVER", server);
    QCOMPARE(depth(container()), 0);
}

int main(int argc, char **argv)
{
    // A true result means that this process has nothing left to do but hand on rc; otherwise the
    // tests run here.
    if (int rc; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    TestApp app(argc, argv);
    TestEquipViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_equipviews.moc"
