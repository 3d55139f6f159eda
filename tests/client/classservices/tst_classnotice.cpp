// Notice sounds, the page's position, the leave and reload confirmations and
// the help relay of the class window, with our own courseware page in the
// real browser engine and the RTC layer's call journal for the microphone.
// The notice table runs on a player of the test's own (what it plays and
// when it ends is the test's); one run plays a real MP3 of the build through
// QMediaPlayer, headless, to its end.
//
// The suite runs from a temporary copy of its program, so that sound/ and
// config/interface.ini are its own.
#include "../agora/AgoraFixture.h"
#include "Agora/AgoraEngine.h"
#include "BaseWindow/CCommonPopup.h"
#include "ClassPageFixture.h"
#include "ClassTestMain.h"
#include "ClassWindowTestAccess.h"
#include "GrabKeep.h"
#include "ProgramCopy.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "TovrelQmlResources.h"
#include "common/CGlobalLanguage.h"
#include "services/ZorvanDataCenter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>

using namespace ClassPage;

namespace {
// Plays nothing: the test says when the sound ends.
class FakePlayer : public NoticePlayer
{
public:
    // Tests reach the player through this pointer, since the factory hands its ownership over as a
    // unique_ptr. It names the newest player still alive and is null when that one is gone.
    static inline FakePlayer *last = nullptr;
    // Only what the window asks for lands here, in order. A state set by the test itself leaves no
    // entry, so a sound that ends by itself can be told from one that was stopped.
    QStringList calls;
    QMediaPlayer::State current = QMediaPlayer::StoppedState;

    FakePlayer() { last = this; }
    // Clears the pointer only if it still names this player: when a newer one was made before this
    // one is destroyed, the newer one stays reachable.
    ~FakePlayer() override
    {
        if (last == this)
            last = nullptr;
    }
    void setMedia(const QUrl &file) override { calls << "media " + file.toLocalFile(); }
    // The call is noted before the state changes, and stateChanged goes out before play() returns,
    // so a directly connected slot runs inside the call.
    void play() override
    {
        calls << "play";
        setState(QMediaPlayer::PlayingState);
    }
    void stop() override
    {
        calls << "stop";
        setState(QMediaPlayer::StoppedState);
    }
    QMediaPlayer::State state() const override { return current; }
    // Setting the state it already has sends no signal, so stop() on a stopped player adds "stop"
    // to the calls but raises no stateChanged. Tests call this with StoppedState to let a sound
    // run out.
    void setState(QMediaPlayer::State state)
    {
        if (current == state)
            return;
        current = state;
        emit stateChanged(state);
    }
};

// The microphone switches in the RTC journal since the last reset: true muted.
QList<bool> micMutes()
{
    // Gives the switches in journal order, so a mute followed by an unmute reads {true, false}.
    // Tests reset the journal first to see only their own switches.
    QList<bool> out;
    for (const QString &entry : SimJournal::calls()) {
        // The JSON is taken from the first brace to the end of the entry, with any text before it
        // cut off. JSON that doesn't parse would count as false, an unmute, because an empty
        // object yields an undefined value.
        const int brace = entry.indexOf('{');
        if (brace < 0 || !entry.contains("rtc.audio.mute_me"))
            continue;
        out << QJsonDocument::fromJson(entry.mid(brace).toUtf8())
                   .object()
                   .value("rtc.audio.mute_me")
                   .toBool();
    }
    return out;
}

// Empty both when the QML has no root object yet and when the root lacks the property, so a
// comparison with real text fails in either case instead of crashing.
QString rootText(QQuickView *view, const char *property)
{
    return view->rootObject() ? view->rootObject()->property(property).toString() : QString();
}
} // namespace

// Qt Test runs the private slots in the order they are declared, and that order matters here. One
// joined window serves all tests but the last, and the fake player made for its first notice stays
// with it, as do its page numbers and the teacher's tile. A new test must leave the role, the mute
// reasons and the player as it found them.
class TestClassNotice : public QObject
{
    Q_OBJECT

    ClientLogReader m_log;
    std::unique_ptr<CCourvaleClassWindow> m_window;

    // The list grows over the life of the window, so tests take its size first and expect that
    // number plus one, or no change.
    QVariantList noticeEnds() { return events(*m_window, "SendNoticeSoundOver"); }
    static QString soundPath(int index)
    {
        return ProgramCopy::folder() + QStringLiteral("/sound/notice_%1.mp3").arg(index);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_log.open());
        // The notice time comes from the settings: 400 ms here.
        QVERIFY(writeFile(ProgramCopy::folder() + "/config/interface.ini",
                          "[region]\ndomain=http://127.0.0.1:9\n[classroom]\nnoticeInterval=400\n"));
        initTovrelQmlResources();
        QVERIFY(CGlobalLanguage::installTranslation(1));
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        QVERIFY(preparePage(QStringLiteral(PACKAGE_SOURCES)));
        // The build's own sounds for 3 and 4; 9 has none.
        for (int index : { 3, 4 }) {
            // QFile::copy makes no folders and fails when the target exists, so the folder is made
            // first and each sound is copied once.
            QDir().mkpath(QFileInfo(soundPath(index)).absolutePath());
            QVERIFY(QFile::copy(TestEnv::binDir() + QStringLiteral("/sound/notice_%1.mp3").arg(index),
                                soundPath(index)));
        }
        QVERIFY(AgoraEngine::GetInstance());
        m_window.reset(new CCourvaleClassWindow(nullptr, nullptr));
        m_window->setGeometry(100, 100, 960, 540);
        // Shows that the window took the time from the file written above. The lower bound of 380
        // ms in missingFileEndsAfterTheNoticeTime rests on this value.
        QCOMPARE(m_window->intervals().notice, 400);
        QVERIFY(join(*m_window));
    }

    // Runs before each test and each data row. The factory is static, so it is set again every
    // time; a window that already has its player keeps it. The emptied log is what lets tests
    // expect exact counts such as 1 or 2.
    void init()
    {
        CCourvaleClassWindow::setNoticePlayerFactory([] { return std::make_unique<FakePlayer>(); });
        m_log.clear();
    }

    void cleanupTestCase() { m_window.reset(); }

    // Runs first: the player is made on the first notice, from the factory.
    void playsToTheEnd()
    {
        const int before = noticeEnds().size();
        SimJournal::reset();
        // The call goes through the page and arrives later, hence the QTRY checks that follow it.
        call(*m_window, "PlayNoticeSound", "3");
        QTRY_VERIFY(FakePlayer::last);
        FakePlayer *player = FakePlayer::last;
        // QCOMPARE needs the same type on both sides, so the fake is cast to its base class.
        QCOMPARE(static_cast<NoticePlayer *>(player), m_window->noticePlayer());
        QTRY_COMPARE(player->calls, (QStringList { "media " + soundPath(3), "play" }));
        QCOMPARE(m_window->noticeSoundPlaying(), true);
        QCOMPARE(micMutes(), QList<bool> { true });
        QCOMPARE(m_log.count("[CLIENT] playSound mp3Path:" + soundPath(3)), 1);
        // The sound runs out by itself: the window gets the state change without having called
        // stop().
        player->setState(QMediaPlayer::StoppedState);
        QTRY_COMPARE(noticeEnds().size(), before + 1);
        QCOMPARE(noticeEnds().last().toMap().value("success").toBool(), true);
        QCOMPARE(micMutes(), (QList<bool> { true, false }));
        // QTRY_COMPARE passes as soon as the first event is in. The wait gives a second one for
        // the same sound time to show up.
        QTest::qWait(300);
        QCOMPARE(noticeEnds().size(), before + 1);
    }

    void secondPlayStopsTheFirst()
    {
        // Uses the player left by playsToTheEnd, so this test can't pass when run alone.
        QVERIFY(FakePlayer::last);
        FakePlayer *player = FakePlayer::last;
        player->calls.clear();
        const int before = noticeEnds().size();
        SimJournal::reset();
        call(*m_window, "PlayNoticeSound", "3");
        call(*m_window, "PlayNoticeSound", "4");
        QTRY_COMPARE(player->calls.size(), 5);
        QCOMPARE(player->calls,
                 (QStringList { "media " + soundPath(3), "play", "stop", "media " + soundPath(4), "play" }));
        QTest::qWait(300);
        // The stop between the two sounds also raised stateChanged, yet the page must not hear of
        // an end: only the sound that runs out reports one.
        QCOMPARE(noticeEnds().size(), before);
        player->setState(QMediaPlayer::StoppedState);
        QTRY_COMPARE(noticeEnds().size(), before + 1);
        // Traced: sound 3 mutes, its stop unmutes, sound 4 mutes, its end unmutes. The interrupted
        // sound gives its mute back before the next one takes it.
        QCOMPARE(micMutes(), (QList<bool> { true, false, true, false }));
    }

    void stopSendsNothing()
    {
        FakePlayer *player = FakePlayer::last;
        QVERIFY(player);
        player->calls.clear();
        const int before = noticeEnds().size();
        SimJournal::reset();
        call(*m_window, "PlayNoticeSound", "3");
        QTRY_COMPARE(player->calls.size(), 2);
        // The page may pass arguments to the stop; they change nothing.
        call(*m_window, "StopNoticeSound", "'any', 1");
        QTRY_COMPARE(player->calls.size(), 3);
        QCOMPARE(player->calls.last(), QString("stop"));
        QCOMPARE(m_window->noticeSoundPlaying(), false);
        QCOMPARE(micMutes(), (QList<bool> { true, false }));
        // Longer than the notice time of 400 ms, so an end sent late by a timer would be seen as
        // well.
        QTest::qWait(600);
        QCOMPARE(noticeEnds().size(), before);
        // A stop with nothing playing touches nothing.
        call(*m_window, "StopNoticeSound");
        // Two, because init() emptied the log and this is the second stop of the test. Waiting for
        // the line proves that the call arrived, without which the unchanged counts below would
        // mean nothing.
        QTRY_COMPARE(m_log.count("[CLIENT] onStopNoticeSound"), 2);
        QCOMPARE(player->calls.size(), 3);
        QCOMPARE(micMutes().size(), 2);
    }

    void missingFileEndsAfterTheNoticeTime()
    {
        FakePlayer *player = FakePlayer::last;
        player->calls.clear();
        const int before = noticeEnds().size();
        SimJournal::reset();
        QElapsedTimer clock;
        clock.start();
        call(*m_window, "PlayNoticeSound", "9");
        QTRY_COMPARE(noticeEnds().size(), before + 1);
        // The clock starts before the call, so a slow page can only lengthen the time. The 20 ms
        // below 400 are the 5% by which a coarse Qt timer may fire early.
        QVERIFY2(clock.elapsed() >= 380, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(noticeEnds().last().toMap().value("success").toBool(), false);
        QVERIFY(player->calls.isEmpty());
        // With no sound to play the microphone is never touched, though the page still gets its
        // end, with success false.
        QVERIFY(micMutes().isEmpty());
        QCOMPARE(m_log.count("[CLIENT] onNoticeEnd"), 1);
    }

    void ignoredArguments()
    {
        FakePlayer *player = FakePlayer::last;
        player->calls.clear();
        call(*m_window, "PlayNoticeSound", "'3'");
        call(*m_window, "PlayNoticeSound", "2.5");
        call(*m_window, "PlayNoticeSound");
        // The log is searched for part of a line: this text counts every call that arrived, while
        // the longer one with "index:" counts those whose argument was accepted. Text, a fraction
        // and no argument give 3 and 0.
        QTRY_COMPARE(m_log.count("[CLIENT] onPlayNoticeSound"), 3);
        QCOMPARE(m_log.count("[CLIENT] onPlayNoticeSound index:"), 0);
        QVERIFY(player->calls.isEmpty());
    }

    // The notice is one reason among others: its end leaves the microphone
    // muted while the trophy animation still plays.
    void noticeEndKeepsOtherMuteReasons()
    {
        FakePlayer *player = FakePlayer::last;
        QVERIFY(player);
        SimJournal::reset();
        // Set before the notice, so the microphone is already muted when the sound starts.
        m_window->setMuteReason(CCourvaleClassWindow::MuteReason::TrophyAnimation, true);
        call(*m_window, "PlayNoticeSound", "3");
        QTRY_COMPARE(player->current, QMediaPlayer::PlayingState);
        QVERIFY(m_window->hasMuteReason(CCourvaleClassWindow::MuteReason::NoticeSound));
        const int before = noticeEnds().size();
        player->setState(QMediaPlayer::StoppedState);
        QTRY_COMPARE(noticeEnds().size(), before + 1);
        QVERIFY(m_window->isLocalAudioMuted());
        // One entry only: the notice found the microphone muted and sent no second mute, and its
        // end sent no unmute because the trophy reason still stood. The journal gets false when
        // the last reason goes.
        QCOMPARE(micMutes(), QList<bool> { true });
        m_window->setMuteReason(CCourvaleClassWindow::MuteReason::TrophyAnimation, false);
        QCOMPARE(micMutes(), (QList<bool> { true, false }));
    }

    // A teacher's client plays no notices.
    void teacherPlaysNothing()
    {
        FakePlayer *player = FakePlayer::last;
        player->calls.clear();
        ClassWindowTestAccess::setLocalUser(*m_window, 700, CCourvaleClassWindow::Role_Teacher);
        call(*m_window, "PlayNoticeSound", "3");
        call(*m_window, "StopNoticeSound");
        // The stop is called after the play, so its line in the log shows that the play has had
        // its turn too. Checking for no play any earlier would prove nothing.
        QTRY_COMPARE(m_log.count("[CLIENT] onStopNoticeSound"), 1);
        // The window is shared, so the student role comes back before the last checks: a failed
        // QCOMPARE returns at once and would leave the later tests with a teacher.
        ClassWindowTestAccess::setLocalUser(*m_window, 700, CCourvaleClassWindow::Role_Student);
        QCOMPARE(m_log.count("[CLIENT] onPlayNoticeSound index:"), 0);
        QVERIFY(player->calls.isEmpty());
    }

    void currentPage_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("total");
        // The rows build on each other: this one sets 3 of 9, and the next five must leave exactly
        // that, as a refused call keeps both values. With '4' as text the page stays at 3, not 4.
        QTest::newRow("both integers") << "JSON.stringify({current: 3, total: 9})" << 3 << 9;
        QTest::newRow("text number") << "JSON.stringify({current: '4', total: 9})" << 3 << 9;
        QTest::newRow("fraction") << "JSON.stringify({current: 4.5, total: 9})" << 3 << 9;
        QTest::newRow("total missing") << "JSON.stringify({current: 4})" << 3 << 9;
        QTest::newRow("not JSON") << "'page four'" << 3 << 9;
        QTest::newRow("a number") << "4" << 3 << 9;
        // An integer pair is taken even with a further argument behind it, and shows that the
        // refused calls before it did no lasting harm.
        QTest::newRow("again") << "JSON.stringify({current: 5, total: 9}), 'extra'" << 5 << 9;
    }

    void currentPage()
    {
        QFETCH(QString, argument);
        QFETCH(int, current);
        QFETCH(int, total);
        const int calls = m_log.count("[CLIENT] onSetCurrentPage");
        call(*m_window, "SetCurrentPage", argument);
        QTRY_VERIFY(m_log.count("[CLIENT] onSetCurrentPage") > calls);
        // The log line tells that the call arrived, not that it is finished; the wait lets a
        // wrongly accepted value show.
        QTest::qWait(100);
        QCOMPARE(m_window->currentPage(), current);
        QCOMPARE(m_window->totalPage(), total);
    }

    void closeConfirmModal_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("classState");
        QTest::addColumn<QString>("popup"); // reload, close or none
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("answered"); // the code sent at once, or -1

        QTest::newRow("6: reload") << 6 << 2 << "reload" << QString::fromUtf8("是否确认重启教室？") << -1;
        QTest::newRow("1 before the class")
            << 1 << 1 << "close" << QString::fromUtf8("是否确认离开教室？") << -1;
        QTest::newRow("1 in the class") << 1 << 2 << "close" << QString::fromUtf8("是否确认离开教室？") << -1;
        QTest::newRow("1 after, teacher online")
            << 1 << 3 << "close" << QString::fromUtf8("离开教室后不可以继续上课啦，确认要离开么？") << -1;
        // After the class the question depends on the teacher: online it is asked, offline the
        // code goes back at once, with no popup.
        QTest::newRow("1 after, teacher offline") << 1 << 3 << "none" << QString() << 1;
        QTest::newRow("1 with no state yet") << 1 << 0 << "none" << QString() << 1;
        QTest::newRow("0: nothing") << 0 << 2 << "none" << QString() << -1;
    }

    void closeConfirmModal()
    {
        QFETCH(int, code);
        QFETCH(int, classState);
        QFETCH(QString, popup);
        QFETCH(QString, text);
        QFETCH(int, answered);
        CCourvaleClassWindow &w = *m_window;
        // The teacher's tile: there and online for the one row that needs it.
        CRoleView *teacher = ClassWindowTestAccess::tile(w, 800);
        // Made in the first row and kept for the others, so each row sets the online flag anew
        // below.
        if (!teacher)
            teacher = ClassWindowTestAccess::addTiles(w, tileBase(800, eTeacher), tileFunc(0, true));
        // The flag hangs on the name of the row: renaming that row here or in the data alone would
        // turn the teacher offline and no popup would come.
        teacher->UpdateVideoInfo(teacher->baseInfo(),
                                 tileFunc(0, QString(QTest::currentDataTag()) == "1 after, teacher online"));
        w.onClassStateChanged(ClassState(classState));
        const int before = events(w, "CloseConfirmCallback").size();
        call(w, "CloseConfirmModal", QStringLiteral("JSON.stringify({code: %1})").arg(code));
        QTRY_COMPARE(m_log.count(QStringLiteral("[CLIENT] onCloseConfirmModal close code: %1").arg(code)), 1);
        CCommonPopup *shown = popup == "reload" ? w.reloadPopup()
            : popup == "close"                  ? w.closePopup()
                                                : nullptr;
        if (shown) {
            QTRY_VERIFY(shown->isVisible());
            QCOMPARE(rootText(shown, "text"), text);
            QCOMPARE(shown->geometry(), w.geometry());
            if (shown == w.closePopup()) {
                QCOMPARE(rootText(shown, "btn_ok_path"),
                         QString("ClassWindow/CommonPopup/common_button_ok1.png"));
                QCOMPARE(rootText(shown, "btn_cancel_path"),
                         QString("ClassWindow/CommonPopup/common_button_cancel1.png"));
            }
            // While the question is open the page must have no answer yet.
            QCOMPARE(events(w, "CloseConfirmCallback").size(), before);
            // Only the picture needs an exposed window; where none gets exposed, the checks still
            // run.
            if (QTest::qWaitForWindowExposed(shown)) {
                QTest::qWait(200);
                QVERIFY(GrabKeep::keep(
                    shown->grabWindow(),
                    QStringLiteral("classnotice-confirm-%1-%2.png").arg(code).arg(classState)));
            }
            // Yes gives the page the code to act on.
            shown->clickYes();
            // From here a confirmed popup is checked like an answer sent at once: for the reload
            // row -1 becomes 6, and the callback must carry {code: 6}.
            answered = code;
        } else {
            QTest::qWait(300);
            QVERIFY(!w.reloadPopup()->isVisible());
            QVERIFY(!w.closePopup()->isVisible());
        }
        // Only code 0 gets here with -1: it neither asks nor answers.
        if (answered < 0) {
            QCOMPARE(events(w, "CloseConfirmCallback").size(), before);
            return;
        }
        QTRY_COMPARE(events(w, "CloseConfirmCallback").size(), before + 1);
        const QVariantMap answer = events(w, "CloseConfirmCallback").last().toMap();
        QCOMPARE(answer.value("success").toBool(), true);
        QCOMPARE(answer.value("value").toMap(), (QVariantMap { { "code", answered } }));
    }

    void helpRelay_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("targets");
        QTest::addColumn<QVariantMap>("value");
        // For this title the targets move to studentList and targets stays as an empty list; the
        // title itself is passed on in the letters it came in.
        QTest::newRow("blocked camera, small letters")
            << "block_camera_entirely"
            << "[1, 2]"
            << QVariantMap { { "title", "block_camera_entirely" },
                             { "detail", "d" },
                             { "targets", QVariantList() },
                             { "studentList", QVariantList { 1, 2 } } };
        QTest::newRow("other title") << "NO_SOUND"
                                     << "[3]"
                                     << QVariantMap { { "title", "NO_SOUND" },
                                                      { "detail", "d" },
                                                      { "targets", QVariantList { 3 } } };
        // Targets that can't be parsed are left out altogether, not sent as an empty list, and the
        // rest of the issue still goes to the page.
        QTest::newRow("targets not JSON")
            << "NO_SOUND"
            << "three and four" << QVariantMap { { "title", "NO_SOUND" }, { "detail", "d" } };
    }

    void helpRelay()
    {
        QFETCH(QString, title);
        QFETCH(QString, targets);
        QFETCH(QVariantMap, value);
        const int before = events(*m_window, "HelpSeeking").size();
        m_window->UploadIssue(title, "d", targets);
        QTRY_COMPARE(events(*m_window, "HelpSeeking").size(), before + 1);
        const QVariantMap help = events(*m_window, "HelpSeeking").last().toMap();
        // Unlike the notice and confirmation events, this one carries its value without a success
        // flag.
        QVERIFY(!help.contains("success"));
        QCOMPARE(help.value("value").toMap(), value);
    }

    // The real player: one of the build's MP3s, played headless to its end.
    void realPlayerPlaysToTheEnd()
    {
        // With no factory set the window makes its real player. It takes a window of its own,
        // because the shared one already holds a fake.
        CCourvaleClassWindow::setNoticePlayerFactory(nullptr);
        CCourvaleClassWindow window(nullptr, nullptr);
        QVERIFY(join(window));
        SimJournal::reset();
        call(window, "PlayNoticeSound", "3");
        QTRY_VERIFY(window.noticePlayer());
        QVERIFY(dynamic_cast<MediaNoticePlayer *>(window.noticePlayer()));
        // The sound plays in real time, which may outlast the five seconds QTRY_COMPARE allows by
        // default.
        QTRY_COMPARE_WITH_TIMEOUT(events(window, "SendNoticeSoundOver").size(), 1, 15000);
        QCOMPARE(events(window, "SendNoticeSoundOver").first().toMap().value("success").toBool(), true);
        QCOMPARE(m_log.count("[CLIENT] SendNoticeSoundOver current state: 1"), 1);
        QCOMPARE(micMutes(), (QList<bool> { true, false }));
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }
};

CLASS_FIXTURE_MAIN(TestClassNotice)

#include "tst_classnotice.moc"
