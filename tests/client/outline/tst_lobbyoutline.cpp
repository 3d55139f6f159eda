// The lesson outline and the guide video in the real lobby window after the
// demo student signed in (LobbyFixture), with a private sound server
// (SoundRig) fed with espeak-ng speech: the outline opened from the stage
// card of the lesson about to start, a preview item recorded at the
// microphone and stopped at the ring, the recording reaching the school
// server as a 16 kHz mono WAV with sound in it, leaving the preview with the
// confirmation (event code 10008) and closing the outline; then a sign-in
// with the guide video not yet watched: its automatic start with the SMPTE
// bars on the screen, its end closing it and marking it watched, and the
// settings menu playing it again.
#include "LobbyOutline.h"
#include "QCefView.h"
#include "SoundRig.h"
#include "lobby/CClassManager.h"
#include "lobby/COutlineWindow.h"
#include "lobby/guide/CGuideVideoManager.h"
#include "lobby/guide/CGuideVideoWindow.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>
#include <QTemporaryDir>

#include <QtTest>

namespace {
bool near(QRgb pixel, int r, int g, int b, int tolerance = 48)
{
    return qAbs(qRed(pixel) - r) <= tolerance && qAbs(qGreen(pixel) - g) <= tolerance
        && qAbs(qBlue(pixel) - b) <= tolerance;
}
} // namespace

class TestLobbyOutline : public QObject
{
    Q_OBJECT

    SoundRig m_rig;
    LobbyFixture m_lobby;

    LobbyOutline m_outline { m_lobby };

    CGuideVideoManager *guide() { return m_lobby.window()->guideVideoManager(); }
    bool clickIn(const QString &name) { return QuickInput::click(m_lobby.window(), m_outline.inPage(name)); }

    QImage keep(const QString &name) { return m_outline.keep(name, 800); }

    // The fields of the events of that name that reached the server.
    QList<QJsonObject> eventsNamed(const QString &name)
    {
        QList<QJsonObject> out;
        const QJsonArray events
            = QJsonDocument::fromJson(m_lobby.server().request("GET", "/__analytics/events")).array();
        for (const QJsonValue &v : events) {
            const QJsonObject e = v.toObject().value("event").toObject();
            if (e.value("eventName").toString() == name)
                out << e.value("data").toObject();
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
        // Before any sound: the lobby's players and the recorder use the rig.
        QVERIFY2(m_rig.start(), qPrintable(m_rig.errorText()));
        QVERIFY(m_lobby.start());
        QVERIFY(m_lobby.signIn());
    }

    void cleanupTestCase() { m_rig.stop(); }

    // The stage card's outline button opens the lesson's material page; a
    // preview item recorded at the microphone reaches the server as a 16 kHz
    // mono WAV; leaving the preview asks first and records code 10008.
    void previewFromTheStageCard()
    {
        QTemporaryDir dir;
        const QString speech = LobbyOutline::speech(dir.filePath("red.wav"), "red, red, red");
        QVERIFY(!speech.isEmpty());
        QVERIFY(!m_lobby.server().request("POST", "/__voices/reset").isNull());

        QTRY_VERIFY_WITH_TIMEOUT(m_lobby.item("cardOutline"), 15000);
        QCOMPARE(m_lobby.prop("cardTopic", "text").toString(), QString("Colours"));
        QVERIFY(m_lobby.click("cardOutline"));
        QVERIFY(m_outline.waitPage("outlineContent"));
        QTest::qWait(1500); // pictures
        QImage shot = keep("lobby-outline-content.png");
        QCOMPARE(m_lobby.unreadText(shot, { "introHeading", "enTitle" }), QString());

        QVERIFY(clickIn("previewButton"));
        QVERIFY(m_outline.waitPage("outlinePreview"));
        QQuickItem *item = m_outline.inPage("previewItem");
        QVERIFY(item);
        // The teacher's voice plays first; then the record button opens.
        QTRY_VERIFY_WITH_TIMEOUT(item->property("heard").toBool(), 20000);
        keep("lobby-outline-preview.png");
        QSignalSpy started(m_outline.controller(), &COutlineWindow::signalStartRecord);
        QSignalSpy stopped(m_outline.controller(), &COutlineWindow::signalStopRecord);
        QSignalSpy scored(m_outline.controller(), &COutlineWindow::responseSubmitPreviewVoice);
        QVERIFY(QuickInput::click(m_lobby.window(), item->findChild<QQuickItem *>("recordButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!started.isEmpty(), 5000);
        m_rig.play(speech);
        QQuickItem *bar = m_outline.inPage("recordBar");
        QVERIFY(bar);
        QTRY_VERIFY_WITH_TIMEOUT(bar->property("stoppable").toBool(), 5000);
        QTest::qWait(2000);
        keep("lobby-outline-recording.png");
        QVERIFY(stopped.isEmpty());
        QVERIFY(QuickInput::click(m_lobby.window(), bar->findChild<QQuickItem *>("ring")));
        QTRY_VERIFY_WITH_TIMEOUT(!stopped.isEmpty(), 5000);
        QCOMPARE(stopped.first().at(0).toInt(), int(kxAudio::Audio_ErrorCode_UserStop));
        m_rig.stopPlayers();
        QTRY_VERIFY_WITH_TIMEOUT(!scored.isEmpty(), 20000);
        QCOMPARE(scored.first().at(0).toInt(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(item->property("grade").toInt() > 0, 10000);
        keep("lobby-outline-scored.png");

        const QJsonArray voices
            = QJsonDocument::fromJson(m_lobby.server().request("GET", "/__voices")).array();
        QCOMPARE(voices.size(), 1);
        const QJsonObject wav = voices.first().toObject().value("wav").toObject();
        QCOMPARE(wav.value("rate").toInt(), 16000);
        QCOMPARE(wav.value("channels").toInt(), 1);
        QVERIFY2(wav.value("peak").toDouble() > 0.05, qPrintable(QJsonDocument(wav).toJson()));

        // Back before the end (once the result box with its sounds is gone):
        // the lobby's confirmation popup, then code 10008.
        QVERIFY(m_outline.overlayClear());
        QVERIFY(m_lobby.click("backButton"));
        QTRY_VERIFY(m_outline.inPage("leaveConfirm") && m_outline.inPage("leaveConfirm")->isVisible());
        keep("lobby-outline-leave.png");
        QVERIFY(QuickInput::click(m_lobby.window(),
                                  m_outline.inPage("leaveConfirm")->findChild<QQuickItem *>("popupOk")));
        QTRY_VERIFY_WITH_TIMEOUT(!eventsNamed("client_prepare").isEmpty(), 10000);
        const QJsonObject left = eventsNamed("client_prepare").last();
        QCOMPARE(left.value("fail_reason").toString(), QString("10008"));
        QCOMPARE(left.value("fail_reason_type").toString(), QString("local_reason"));
        QVERIFY(m_outline.waitPage("outlineContent"));

        // Back from the material page closes the outline; the lobby reloads
        // its list.
        QSignalSpy reload(m_lobby.window()->classManager(), &CClassManager::signalGetCourseList);
        keep("lobby-outline-content-again.png");
        QVERIFY2(!m_lobby.item("mainWindow")->property("blocked").toBool(), "the lobby is busy");
        QVERIFY(QuickInput::click(m_lobby.window(), m_outline.inPage("backButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_outline.root()->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!reload.isEmpty(), 10000);
        QVERIFY(m_lobby.dismissClassTips());
    }

    // The first sign-in with the guide video not yet watched starts it by
    // itself, over the class tip of the lesson about to start: its page shows
    // the SMPTE bars, its end closes it and marks it watched, and the class
    // tip is there below. The settings menu plays it again.
    void guideVideo()
    {
        QVERIFY(m_lobby.signOut());
        CConfigManager::GetInstance()->SetGuideVideoPlayCount(0);
        CConfigManager::GetInstance()->SetGuideVideoPlayed(false);
        QVERIFY(m_lobby.signIn(false));
        QTRY_VERIFY_WITH_TIMEOUT(guide()->videoWindow(), 15000);
        QVERIFY(m_lobby.item("guideVideoMask"));
        QCOMPARE(CConfigManager::GetInstance()->GetGuideVideoPlayCount(), 1);
        QSignalSpy loaded(guide(), &CGuideVideoManager::signalHideLoading);
        QVERIFY(loaded.wait(20000));
        QTest::qWait(1500); // the first frames
        CGuideVideoWindow *video = guide()->videoWindow();
        QVERIFY(video);
        const QRect area(m_lobby.window()->mapToGlobal(video->position()), video->size());
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        GrabKeep::keep(screen, "lobby-guide-video.png");
        const QImage bars = screen.copy(area);
        const int colours[7][3] = { { 255, 255, 255 }, { 255, 255, 0 }, { 0, 255, 255 }, { 0, 255, 0 },
                                    { 255, 0, 255 },   { 255, 0, 0 },   { 0, 0, 255 } };
        for (int i = 0; i < 7; ++i) {
            const QRgb pixel = bars.pixel(int((i + 0.5) * bars.width() / 7), bars.height() / 3);
            QVERIFY2(near(pixel, colours[i][0], colours[i][1], colours[i][2]),
                     qPrintable(QString("bar %1: %2").arg(i).arg(QColor(pixel).name())));
        }
        QTRY_VERIFY_WITH_TIMEOUT(CConfigManager::GetInstance()->IsGuideVideoPlayed(), 30000);
        QTRY_VERIFY(!guide()->videoWindow());
        QTRY_VERIFY(!m_lobby.item("guideVideoMask"));
        // The class tip waited below.
        QVERIFY(m_lobby.item("classTipsOverlay"));
        keep("lobby-after-guide.png");
        QVERIFY(m_lobby.dismissClassTips());

        // The settings menu's "上课指导" plays it again; its close button ends it.
        QTRY_VERIFY_WITH_TIMEOUT(!m_lobby.item("mainWindow")->property("blocked").toBool(), 10000);
        QVERIFY(m_lobby.click("settingEntry"));
        QTRY_VERIFY(m_lobby.item("setting_guide"));
        keep("lobby-settings.png");
        QVERIFY(m_lobby.click("setting_guide"));
        QTRY_VERIFY(m_lobby.item("guideVideoMask"));
        QVERIFY(guide()->videoWindow());
        QCOMPARE(CConfigManager::GetInstance()->GetGuideVideoPlayCount(), 2);
        QSignalSpy reloaded(guide(), &CGuideVideoManager::signalHideLoading);
        QVERIFY(reloaded.wait(20000));
        QVERIFY(QMetaObject::invokeMethod(m_lobby.item("guideVideoMask"), "stop"));
        QTRY_VERIFY(!guide()->videoWindow());
        QTRY_VERIFY(!m_lobby.item("guideVideoMask"));
    }
};

LOBBY_TEST_MAIN(TestLobbyOutline)

#include "tst_lobbyoutline.moc"
