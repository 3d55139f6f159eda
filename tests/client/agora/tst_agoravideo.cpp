// A scenario channel with one remote user under its own X display: the
// window bound by setupRemoteVideo shows the user's pattern, the first-frame
// signals arrive, and muting the user's video stops its frames.

#include "Agora/AgoraEngine.h"
#include "GrabKeep.h"

#include "ProgramCopy.h"
#include "TestApp.h"

#include <QScreen>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

// Both tests use the same interface.ini and make their own engine once it is written. The camera
// test replaces the scenario settings of initTestCase, so it has to stay after remoteUserPattern.
class tst_agoravideo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void remoteUserPattern();
    void cameraTestDrawsIntoView();
};

namespace {
// Takes the area from the screen and not with QWidget::grab, which would have the widget paint
// itself and miss a picture drawn into its native window from outside.
QImage grab(QWidget &w, const QString &name)
{
    const QPoint origin = w.mapToGlobal(QPoint(0, 0));
    const QImage shot = w.screen()->grabWindow(0, origin.x(), origin.y(), w.width(), w.height()).toImage();
    GrabKeep::keep(shot, name);
    return shot;
}
} // namespace

void tst_agoravideo::initTestCase()
{
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
    QDir().mkpath(ProgramCopy::folder() + "/config");
    QFile ini(ProgramCopy::folder() + "/config/interface.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[RtcSim]\nScenario=scenario.json\n");
    ini.close();
    QFile scenario(ProgramCopy::folder() + "/scenario.json");
    QVERIFY(scenario.open(QIODevice::WriteOnly));
    // The uid is above 2147483647, so it shows whether ids survive as unsigned. The file is
    // written out when the QFile is destroyed at the end of this slot, before an engine exists.
    scenario.write(R"({"users": [{"uid": 4000000000, "join": 100, "video": "red"}]})");
}

void tst_agoravideo::remoteUserPattern()
{
    const uint uid = 4000000000u;
    QWidget tile;
    // The engine needs a window id of the tile's own to draw into; the black background means that
    // red can only come from the video.
    tile.setAttribute(Qt::WA_NativeWindow);
    tile.setStyleSheet("background: black");
    tile.setGeometry(100, 100, 320, 240);
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));

    // Made after the tile and so destroyed before it, which keeps the bound window alive for the
    // engine's whole life.
    AgoraEngine engine;
    // The spies are connected before joinChannel, so signals sent early in the call are counted.
    QSignalSpy joined(&engine, &AgoraEngine::userJoined);
    QSignalSpy decoded(&engine, &AgoraEngine::firstRemoteVideoDecoded);
    QSignalSpy drawn(&engine, &AgoraEngine::firstRemoteVideoFrameDrawn);
    QSignalSpy stats(&engine, &AgoraEngine::remoteVideoStats);
    // Bound before joining, so that the first decoded frame already has a window.
    QCOMPARE(engine.setupRemoteVideo(uid, tile.winId()), 0);
    QCOMPARE(engine.joinChannel("", "c1", 1234), 0);
    QTRY_COMPARE(joined.count(), 1);
    QCOMPARE(joined.first().at(0).toUInt(), uid);
    QTRY_COMPARE(decoded.count(), 1);
    // mid(0, 3) leaves any further argument of the signal out of the comparison.
    QCOMPARE(decoded.first().mid(0, 3), (QVariantList { uid, 640, 480 }));
    QTRY_COMPARE(drawn.count(), 1);
    QCOMPARE(drawn.first().at(0).toUInt(), uid);
    // Leaves time for the drawn frame to reach the display before the shot.
    QTest::qWait(300);

    const QPoint origin = tile.mapToGlobal(QPoint(0, 0));
    const QImage shot
        = tile.screen()->grabWindow(0, origin.x(), origin.y(), tile.width(), tile.height()).toImage();
    GrabKeep::keep(shot, QStringLiteral("tst_agoravideo_remote.png"));
    const QColor centre = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    // The limits are wide because video colours shift a little in conversion.
    QVERIFY2(centre.red() > 200 && centre.green() < 60 && centre.blue() < 60, qPrintable(centre.name()));

    // The stream's frames stop once muted: a later statistics record counts none.
    QTRY_VERIFY_WITH_TIMEOUT(!stats.isEmpty(), 5000);
    // The rate has to be above 0 first, or the 0 after muting would prove nothing.
    QVERIFY(stats.last().first().value<agora::rtc::RemoteVideoStats>().decoderOutputFrameRate > 0);
    // The cast keeps the 32 bits: 4000000000 becomes -294967296.
    QCOMPARE(engine.muteRemoteVideoStream(static_cast<int>(uid), true), 0);
    // Records that still cover time before the mute arrive during the wait and are then cleared.
    QTest::qWait(2100);
    stats.clear();
    QTRY_VERIFY_WITH_TIMEOUT(!stats.isEmpty(), 5000);
    QCOMPARE(stats.last().first().value<agora::rtc::RemoteVideoStats>().decoderOutputFrameRate, 0);
    QCOMPARE(engine.leaveChannel(), 0);
    engine.release();
}

// The pattern camera's test picture (colour bars) in the view, not black.
void tst_agoravideo::cameraTestDrawsIntoView()
{
    QFile ini(ProgramCopy::folder() + "/config/interface.ini");
    // Truncating drops the scenario entry, leaving the pattern camera as the one setting.
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[RtcSim]\nPatternCamera=1\n");
    ini.close();
    QWidget view;
    view.setAttribute(Qt::WA_NativeWindow);
    view.setStyleSheet("background: black");
    view.setGeometry(500, 100, 320, 240);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    AgoraEngine engine;
    // value(0) gives an empty string for an empty list, so a missing camera fails the comparison
    // instead of reading out of range.
    QCOMPARE(engine.getVideoDeviceList().value("guid").toStringList().value(0), QString("pattern"));
    QCOMPARE(engine.testCamera(true, view.winId()), 0);
    QSet<QRgb> colours;
    // The lambda is called inside the macro's condition, so every retry takes a new shot.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QImage shot = grab(view, "tst_agoravideo_camera.png");
            colours.clear();
            // At 320 pixels wide this takes 16 samples, x = 5 to 305, from one row. The mask keeps
            // the upper four bits of each channel, so close shades count as one; a black view
            // yields one colour, well short of five.
            for (int x = 5; x < shot.width(); x += 20)
                colours.insert(shot.pixel(x, shot.height() / 3) & 0xf0f0f0);
            return colours.size() >= 5;
        }(),
        10000);
    QCOMPARE(engine.testCamera(false, 0), 0);
    engine.release();
}

int main(int argc, char **argv)
{
    if (int rc; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    TestApp app(argc, argv);
    tst_agoravideo test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_agoravideo.moc"
