// The lobby window on the display: close requests (the window's own and
// QML's Qt.quit()) show the QML quit popup and the window stays; the advert
// rule on an injected clock; the advert's shown time; the noise rule on a
// recording engine; the camera test window's place at two window sizes.
// Runs from a temporary program folder (ProgramCopy) with the analytics
// pipeline stopped, so that every event lands in the queue file at once.
#include "Agora/CEquipManager.h"
#include "BaseWindow/CCommonPopup.h"
#include "ClassWindow/CClassTipsView.h"
#include "GrabKeep.h"
#include "ProgramCopy.h"
#include "XLogFiles.h"
#include "app/CCorvaleApp.h"
#include "common/CConfigManager.h"
#include "lobby/CCourvaleMainWindow.h"
#include "lobby/NoiseRule.h"
#include "lobby/ShadowWindow.h"
#include "lobby/web/ArdmoorAccess.h"
#include "lobby/web/RankLevelWindow.h"
#include "lobby/web/StageTestWindow.h"
#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordWorker.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// A stand-in frame: the quit popup by its fixed name, and a way to call Qt.quit().
const char kFrame[] = R"(import QtQuick 2.12
Rectangle {
    color: "#f5e1af"
    property bool bShowGuideVideo: false
    function askQuit() { Qt.quit() }
    Text { anchors.top: parent.top; anchors.topMargin: 60; anchors.horizontalCenter: parent.horizontalCenter
           text: "Tovrel 大厅"; font.pixelSize: 64; color: "#8a4b08" }
    Rectangle {
        objectName: "quitAppPopup"
        property int shown: 0
        function showPopupView(bShow) { visible = bShow; if (bShow) shown += 1 }
        visible: false
        anchors.centerIn: parent; width: 640; height: 320; radius: 24; color: "#C46F25"
        Text { anchors.centerIn: parent; text: "确定退出吗?"; font.pixelSize: 56; color: "white" }
    }
}
)";

// Gives an empty string when the queue file cannot be opened. A check that some text is absent
// passes on that too, so it proves something only after another event has been seen in the file.
QString queueText()
{
    QFile f(KXActionRecordWorker::localFilePath(0));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Each override appends one text line, so a single list comparison checks which calls were made,
// their arguments and their order. Booleans are printed as 1 or 0.
class RecordingEngine : public INoiseEngine
{
public:
    QStringList calls;
    void setAgoraNoiseCancelEnable(bool enable) override { calls << QString("agoraNs %1").arg(enable); }
    void enbleAudioOberver(int vendor) override { calls << QString("register %1").arg(vendor); }
    void disableAudioOberver() override { calls << "unregister"; }
    // The float is widened to double and printed with QString's default six significant digits, so
    // 0.85f comes out as "0.85" without its rounding tail.
    void set3rdANCValue(float value) override { calls << QString("value %1").arg(double(value)); }
    void set3rdANCEnable(bool enable) override { calls << QString("enable %1").arg(enable); }
};
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void lobbyFrameAnswersClose();
    void earlyAdvertHideSendsNothing();
    void closeRequestsShowTheQuitPopup();
    void advertRule_data();
    void advertRule();
    void noiseRule_data();
    void noiseRule();
    void loginViewMasksThePhoneNumber();
    void overlayCoversThePopups();
    void cameraTestWindowFollowsZoom_data();
    void cameraTestWindowFollowsZoom();

private:
    // Looked up afresh on each call, because setSource() replaces the root object and a popup
    // pointer taken before that is no longer valid.
    QObject *quitPopup() const { return m_window->rootObject()->findChild<QObject *>("quitAppPopup"); }

    std::unique_ptr<CCourvaleMainWindow> m_window;
    QTemporaryDir m_qml;
    // The time the window's clock returns. Tests move time by assigning it.
    QDateTime m_now;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
    KXActionRecordManager::stop();
    // The lambda reads m_now at each call, so the clock need not be installed again when the time
    // changes. m_now gets a valid value on the next line, before the window exists and could ask
    // for it.
    CCourvaleMainWindow::clock() = [this] { return m_now; };
    m_now = QDateTime::currentDateTime();

    m_window.reset(new CCourvaleMainWindow);
    m_window->Init();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->title(), QString::fromUtf8("Tovrel少儿英语"));
    QVERIFY(m_window->equipManager());
    // Compares pointers: the names QML sees must lead to the very objects the C++ side returns,
    // not to others of the same type.
    QCOMPARE(m_window->rootContext()->contextProperty("EquipMgr").value<QObject *>(),
             static_cast<QObject *>(m_window->equipManager()));
    QCOMPARE(m_window->rootContext()->contextProperty("MainView").value<QObject *>(),
             static_cast<QObject *>(m_window.get()));
}

void TestMainWindow::lobbyFrameAnswersClose()
{
    // The lobby's own frame: its quit popup over the (empty) page area.
    QVERIFY(m_window->rootObject());
    QCOMPARE(m_window->source(), QUrl("qrc:/qml/MainFrame.qml"));
    QObject *popup = quitPopup();
    QVERIFY(popup);
    // An accepted close would hide the window. The popup may appear in a later turn of the event
    // loop, hence the retrying check, and the window must still be visible after it.
    m_window->close();
    QTRY_VERIFY(popup->property("visible").toBool());
    QVERIFY(m_window->isVisible());
    // Leaves the scene time to draw the popup before the picture is taken.
    QTest::qWait(300);
    const QImage grab = m_window->grabWindow();
    QVERIFY(GrabKeep::keep(grab, "lobby_frame_quit_popup.png"));
    const QColor corner = grab.pixelColor(5, 5);
    const QColor centre = grab.pixelColor(grab.width() / 2, grab.height() / 2);
    // Expects no particular colours of the real frame, only that the middle, where the popup lies,
    // differs from the corner.
    QVERIFY(corner != centre);
    // Functions written in QML take their arguments as QVariant, so the bool has to be wrapped for
    // the call to find its target.
    QMetaObject::invokeMethod(popup, "showPopupView", Q_ARG(QVariant, false));

    // The rest runs on a stand-in frame of its own.
    QFile frame(m_qml.filePath("Frame.qml"));
    QVERIFY(frame.open(QIODevice::WriteOnly) && frame.write(kFrame) > 0);
    // Closing flushes the text to disk, so the QML engine reads a complete file in setSource().
    frame.close();
    // From here on `popup` belongs to the replaced frame and must not be used. The check below
    // looks the new one up.
    m_window->setSource(QUrl::fromLocalFile(frame.fileName()));
    QVERIFY(m_window->rootObject());
    QVERIFY(quitPopup());
}

void TestMainWindow::cleanupTestCase()
{
    // The installed clock captured this test object, while the clock itself is reached through a
    // static function and can outlive it. It is replaced before the window goes, so nothing calls
    // into a destroyed test.
    CCourvaleMainWindow::clock() = [] { return QDateTime::currentDateTime(); };
    m_window.reset();
}

void TestMainWindow::earlyAdvertHideSendsNothing()
{
    // A hide without a show before it has no start time to count from, so no ad_show event may
    // come of it.
    m_window->RecordShowAdTip(5, false);
    m_window->RecordDisableAdTip(7); // a later event, so the file holds something
    // This check also proves that the queue file can be read, which gives the negative check below
    // its meaning.
    QVERIFY(queueText().contains("\"ad_disable\""));
    QVERIFY(!queueText().contains("\"ad_show\""));

    m_window->RecordShowAdTip(5, true);
    // Showing the advert stores the injected clock's time in milliseconds, the same value the
    // once-a-day rule reads later.
    QCOMPARE(CConfigManager::GetInstance()->GetLastAdShowTime(), m_now.toMSecsSinceEpoch());
    // The hide comes 1500 ms after the show on the injected clock, so the duration is exact and
    // the test does not have to wait.
    m_now = m_now.addMSecs(1500);
    m_window->RecordShowAdTip(5, false);
    QVERIFY(queueText().contains("\"duration\":1500"));
    QVERIFY(queueText().contains("\"eventName\":\"ad_show\""));
}

void TestMainWindow::closeRequestsShowTheQuitPopup()
{
    QObject *popup = quitPopup();
    // The window's close request.
    m_window->close();
    QTRY_VERIFY(popup->property("visible").toBool());
    // The counter rises only when showPopupView(true) is called, so 1 means that the close request
    // led to exactly one call.
    QCOMPARE(popup->property("shown").toInt(), 1);
    QVERIFY(m_window->isVisible());
    QTest::qWait(300);
    const QImage grab = m_window->grabWindow();
    QVERIFY(GrabKeep::keep(grab, "lobby_quit_popup.png"));
    const QPoint centre(grab.width() / 2, grab.height() / 2);
    // The popup is 640 by 320 and centred, so it reaches 320 to the left of and 160 above the
    // middle. The point 300 and 150 away lies just inside its rounded corner and clear of the
    // text.
    QCOMPARE(grab.pixelColor(centre.x() - 300, centre.y() - 150), QColor("#C46F25"));
    // Near the lower left corner the frame's own background must still show, so the popup does not
    // fill the window.
    QCOMPARE(grab.pixelColor(10, grab.height() - 10), QColor("#f5e1af"));

    // QML's Qt.quit() is the same request.
    popup->setProperty("visible", false);
    QMetaObject::invokeMethod(m_window->rootObject(), "askQuit");
    QTRY_VERIFY(popup->property("visible").toBool());
    // Setting `visible` directly above did not go through showPopupView(), so the count was still
    // 1 and this second request makes it 2.
    QCOMPARE(popup->property("shown").toInt(), 2);
    QVERIFY(m_window->isVisible());
    popup->setProperty("visible", false);
}

void TestMainWindow::advertRule_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QDateTime>("last"); // invalid: never shown
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("disabledId"); // -1: no advert switched off
    QTest::addColumn<int>("offeredId"); // -1: none offered
    // A fixed date keeps the rows independent of the day the suite runs.
    const QDate day(2026, 3, 1);
    auto at = [](const QDate &d, int h, int m) { return QDateTime(d, QTime(h, m)); };
    // The list has a second entry, id 99, that no row expects. When the first entry is held back,
    // the rule must offer nothing instead of moving on to the next one.
    auto advert = [](int id) {
        return QString(R"({"adConfigList":[{"id":%1,"adImg":"https://img.example.test/%1.png"},{"id":99}]})")
            .arg(id);
    };
    // Only two minutes apart, yet the calendar date has changed, so the advert is offered again.
    QTest::newRow("23:59, then 00:01 the next day")
        << 0 << advert(1) << at(day, 23, 59) << at(day.addDays(1), 0, 1) << -1 << 1;
    // Almost 24 hours apart, but on the same date, so nothing is offered. Together with the row
    // above this rules out a plain 24-hour interval.
    QTest::newRow("00:01, then 23:59 the same day")
        << 0 << advert(1) << at(day, 0, 1) << at(day, 23, 59) << -1 << -1;
    QTest::newRow("never shown") << 0 << advert(1) << QDateTime() << at(day, 12, 0) << -1 << 1;
    // Three days have passed, so the date rule would allow the advert and only the switched-off id
    // holds it back.
    QTest::newRow("id 5 switched off")
        << 0 << advert(5) << at(day, 9, 0) << at(day.addDays(3), 9, 0) << 5 << -1;
    QTest::newRow("another id while 5 is off")
        << 0 << advert(6) << at(day, 9, 0) << at(day.addDays(3), 9, 0) << 5 << 6;
    QTest::newRow("error code") << 1 << advert(1) << QDateTime() << at(day, 12, 0) << -1 << -1;
    QTest::newRow("empty list") << 0 << R"({"adConfigList":[]})" << QDateTime() << at(day, 12, 0) << -1 << -1;
    QTest::newRow("no JSON") << 0 << "<html>" << QDateTime() << at(day, 12, 0) << -1 << -1;
}

void TestMainWindow::advertRule()
{
    QFETCH(int, code);
    QFETCH(QString, result);
    QFETCH(QDateTime, last);
    QFETCH(QDateTime, now);
    QFETCH(int, disabledId);
    QFETCH(int, offeredId);
    CConfigManager *config = CConfigManager::GetInstance();
    // Zero is the stored form of "never shown".
    config->SetLastAdShowTime(last.isValid() ? last.toMSecsSinceEpoch() : 0);
    // Rows with nothing switched off pass -1000, an id no row offers, together with true.
    config->EnableAd(disabledId >= 0 ? disabledId : -1000, disabledId < 0);
    m_now = now;
    // A new spy for each row starts its count at zero, so offers from earlier rows are not
    // counted.
    QSignalSpy offered(m_window.get(), &CCourvaleMainWindow::signalShowAdTip);
    m_window->onGetGroupBuyAdInfo(code, result);
    QCOMPARE(offered.size(), offeredId >= 0 ? 1 : 0);
    if (offeredId >= 0) {
        QCOMPARE(offered.first().at(0).toInt(), offeredId);
        QCOMPARE(offered.first().at(1).toString(), QString("https://img.example.test/%1.png").arg(offeredId));
    }
}

void TestMainWindow::noiseRule_data()
{
    QTest::addColumn<int>("handler");
    QTest::addColumn<bool>("nsEnable");
    QTest::addColumn<bool>("studentShow");
    QTest::addColumn<int>("iniVendor"); // 0: not in the file
    QTest::addColumn<int>("iniTwiring");
    QTest::addColumn<float>("iniElevoc");
    QTest::addColumn<QStringList>("calls");
    // With handler 2 the engine's own suppression is turned off after the registration. The local
    // strength is 0, so the server's 0.85 is used.
    QTest::newRow("Elevoc, server strength")
        << 2 << true << true << 0 << 0 << 0.0f
        << QStringList { "register 2", "agoraNs 0", "value 0.85", "enable 1" };
    // The local 0.5 wins over the server's 0.85, and the false studentShow shows up only in the
    // last call, "enable 0".
    QTest::newRow("Elevoc, local 0.5") << 2 << true << false << 0 << 0 << 0.5f
                                       << QStringList { "register 2", "agoraNs 0", "value 0.5", "enable 0" };
    QTest::newRow("Twirling, local -10")
        << 1 << true << true << 0 << -10 << 0.0f << QStringList { "register 1", "value -10", "enable 1" };
    QTest::newRow("Twirling, server -15")
        << 1 << true << true << 0 << 0 << 0.0f << QStringList { "register 1", "value -15", "enable 1" };
    QTest::newRow("none: unregistered, still switched")
        << 0 << true << true << 0 << 0 << 0.0f << QStringList { "unregister", "enable 1" };
    // With nsEnable false the engine's own suppression is turned off first, even though handler 0
    // registers nothing.
    QTest::newRow("engine's own off")
        << 0 << false << false << 0 << 0 << 0.0f << QStringList { "agoraNs 0", "unregister", "enable 0" };
    // The local vendor 1 replaces the server's 2 for the whole rule: the strength is that of
    // vendor 1, -15, and the "agoraNs 0" that goes with 2 does not appear.
    QTest::newRow("local vendor over the server's")
        << 2 << true << true << 1 << 0 << 0.0f << QStringList { "register 1", "value -15", "enable 1" };
    // A vendor number the rule has no strength for is still registered as given, with the value 0.
    QTest::newRow("unknown local vendor")
        << 1 << true << true << 3 << 0 << 0.0f << QStringList { "register 3", "value 0", "enable 1" };
}

void TestMainWindow::noiseRule()
{
    QFETCH(int, handler);
    QFETCH(bool, nsEnable);
    QFETCH(bool, studentShow);
    QFETCH(int, iniVendor);
    QFETCH(int, iniTwiring);
    QFETCH(float, iniElevoc);
    QFETCH(QStringList, calls);
    ZorvanServerTriggers config;
    config.selectNoiseHandler = handler;
    config.nsEnable = nsEnable;
    config.winStudentShow = studentShow;
    // The same server strengths serve all rows, so a -15 or 0.85 in the expected calls means that
    // no local value was used.
    config.noiseTwirlingConfig = -15.0f;
    config.noiseElevocConfig = 0.85f;
    AnsOverrides ans;
    // The vendor override receives the server's choice and hands it back when the row has none.
    // The two strengths below have no such argument: they return 0, and the rule itself falls back
    // to the server's value.
    ans.vendor = [iniVendor](int server) { return iniVendor ? iniVendor : server; };
    ans.twiring = [iniTwiring] { return iniTwiring; };
    ans.elevoc = [iniElevoc] { return iniElevoc; };
    RecordingEngine engine;
    applyNoiseRule(config, engine, ans);
    QCOMPARE(engine.calls, calls);
}

void TestMainWindow::loginViewMasksThePhoneNumber()
{
    const QString logs = m_qml.filePath("logs");
    xlog::setLevel(1);
    QVERIFY(xlog::appenderOpen(logs.toStdString(), "tst_mainwindow", std::string()));
    // The signal must carry the real number and password, while the log written by the same call
    // must not.
    QSignalSpy relayed(m_window.get(), &CCourvaleMainWindow::signalAutoLoginWithPhoneCode);
    m_window->ShowLoginView("13800000001", "secret-pass");
    QCOMPARE(relayed.size(), 1);
    QCOMPARE(relayed.first().at(0).toString(), QString("13800000001"));
    QCOMPARE(relayed.first().at(1).toString(), QString("secret-pass"));
    // The appender is closed before its text is examined, so the search covers everything the call
    // wrote.
    const QString log = XLogFiles::closeAndTake(logs).join('\n');
    // Set back before the log checks, because a failing check leaves the function at once and
    // would keep the level for later tests.
    xlog::setLevel(2);
    // At least twelve asterisks stand for an eleven-digit number, so the mask does not have one
    // sign per digit.
    QVERIFY2(log.contains("show login view,\nsPhone:************") || log.contains("sPhone:************"),
             qPrintable(log));
    QVERIFY(!log.contains("13800000001"));
    QVERIFY(!log.contains("secret-pass"));
}

void TestMainWindow::overlayCoversThePopups()
{
    ShadowWindow *overlay = m_window->overlay();
    QVERIFY(overlay);
    // QList compares element by element, so the order of the windows counts as well as the set.
    QCOMPARE(overlay->coveredWindows(),
             QList<QWindow *>(
                 { m_window->quitPopup(), m_window->GetReturnMessageBox(), m_window->classTipsView() }));
    QCOMPARE(overlay->watchedWindows(),
             QList<QWindow *>({ m_window->rankLevelWindow(), m_window->stageTestWindow(),
                                m_window->ardmoorAccess(), m_window->cameraTestWindow() }));
    // The switch is stored, sent, and the film follows it.
    m_window->SetShadowEnable(true);
    QVERIFY(m_window->IsShadowEnable());
    QVERIFY(queueText().contains(R"("data":{"eye_protection":true})"));
    m_window->SetShadowEnable(false);
    QVERIFY(!m_window->IsShadowEnable());
    QVERIFY(!overlay->isVisible());
    // The queue file still holds the event for true, so the check names the value false in full.
    QVERIFY(queueText().contains(R"("data":{"eye_protection":false})"));
}

void TestMainWindow::cameraTestWindowFollowsZoom_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QRect>("camera");
    // The expected places keep a fixed offset from the window's centre, multiplied by the zoom:
    // 170 left and 211 up. Here 960 - 170 = 790 and 540 - 211 = 329.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 1.0 << QRect(790, 329, 360, 200);
    QTest::newRow("2560x1080") << QSize(2560, 1080) << 1.0 << QRect(1110, 329, 360, 200);
    // At 0.75 the size 360 by 200 becomes 270 by 150 and the offset 127.5 by 158.25. That gives
    // 720 - 127.5 = 592.5 and 540 - 158.25 = 381.75, both cut to whole pixels.
    QTest::newRow("1440x1080 at 0.75") << QSize(1440, 1080) << 0.75 << QRect(592, 381, 270, 150);
}

void TestMainWindow::cameraTestWindowFollowsZoom()
{
    QFETCH(QSize, size);
    QFETCH(double, zoom);
    QFETCH(QRect, camera);
    m_window->setGeometry(QRect(QPoint(0, 0), size));
    // A resize on a real display may arrive later, so the zoom is set only once the new size is in
    // place.
    QTRY_COMPARE(m_window->geometry().size(), size);
    m_window->setZoom(zoom);
    QCOMPARE(m_window->cameraTestWindow()->geometry(), camera);
    // The camera window is a child of the lobby window, so the rectangle above is in the lobby's
    // coordinates, not the screen's.
    QCOMPARE(m_window->cameraTestWindow()->parent(), m_window.get());
    QVERIFY(m_window->GetTestCamera() != 0);
}

int main(int argc, char **argv)
{
    int rc = 0;
    // When relaunch() returns true, this process only passes on the exit code in `rc`. It has to
    // come before the application object, which would otherwise be created outside the temporary
    // folder.
    if (ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    // Declared before the test, so the application outlives it and the window it owns.
    CCorvaleApp app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
