// The class window's tile controls on real tiles and the real media engine:
// trophies for everyone, all students' sound, the volume and video buttons
// with their confirmations and the seat tip, the page's network marks, and
// the mute reasons of the local microphone (trophy animation, background
// play, notice sound) as the engine's calls show them. One grab of a class
// with trophies and a bad-network mark.
#include "../../client/agora/AgoraFixture.h"
#include "Agora/AgoraEngine.h"
#include "BaseWindow/CCommonPopup.h"
#include "ClassWindow/CClassMuteTipView.h"
#include "ClassWindow/CClassToastView.h"
#include "ClassWindow/CTrophyWidget.h"
#include "ClassWindowSuite.h"
#include "ClassWindowTestAccess.h"
#include "GrabKeep.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QScreen>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace {
using Access = ClassWindowTestAccess;
using Reason = CCourvaleClassWindow::MuteReason;
// The row "target as text" in backgroundPlayArguments_data spells this uid out as "52001". The two
// must change together, or that row would be refused for a wrong target and no longer for its
// type.
constexpr int kSelf = 52001;
constexpr int kTeacher = 59000;

// The local microphone switches the engine was asked for, in order.
QStringList micSwitches()
{
    // Reads the whole journal since init reset it, so calls made while the window is set up count
    // as well. An entry naming the switch is a "mute" when the key is followed by a colon, one
    // space and true; each other entry naming it counts as "open", so the result depends on the
    // journal's exact spacing.
    QStringList out;
    for (const QString &e : SimJournal::calls()) {
        if (e.contains("rtc.audio.mute_me"))
            out << (e.contains("\"rtc.audio.mute_me\": true") ? "mute" : "open");
    }
    return out;
}

QVariantList trophyArray(CTrophyWidget *view, const char *name)
{
    // The arrays live as properties on the QML root object. A property that does not exist reads
    // as an empty list, so a wrong name fails the comparison with the four expected entries
    // instead of passing as zeros.
    return view->rootObject()->property(name).toList();
}

QString backgroundPlay(int target, bool enable)
{
    // The uid goes in as a JSON number and the flag as a bare JSON word: backgroundPlay(52001,
    // true) gives {"targetid": 52001, "enable": true}. The quotes matter, because a target given
    // as text is refused.
    return QStringLiteral("{\"targetid\": %1, \"enable\": %2}").arg(target).arg(enable ? "true" : "false");
}
} // namespace

// Qt Test runs each private slot as a case; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row with init before it. The cases build their own
// windows, so rows share just the engine, the journal and the round counter.
class TestClassTileControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here keeps Qt Test from running the cases at all, so they can rely on the
        // prepared suite and on an existing engine.
        QVERIFY(ClassWindowSuite::prepare());
        QVERIFY(AgoraEngine::GetInstance());
    }

    void init()
    {
        // The expected switch lists are complete lists, not differences. Without this reset the
        // calls of the preceding row would stand at the front of the next row's list.
        SimJournal::reset();
        ++classroomRound();
    }

    // Nothing writes into a class window once it is destroyed: not its
    // trophy sound, tiles, popups, timers or the media engine, neither while
    // the next case's window is made and used nor while events run. The
    // window is made in storage of the test's own, filled with a pattern
    // after the destruction and compared afterwards.
    void destroyedWindowUntouched_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("trophies with their sound") << "trophy";
        QTest::newRow("trophies refused in a preview") << "preview";
        QTest::newRow("shown, with a confirmation and the seat tip") << "shown";
        QTest::newRow("mute reasons held") << "muted";
    }

    void destroyedWindowUntouched()
    {
        QFETCH(QString, scenario);
        // Static storage outlives the window and the test function, so a late write lands in
        // memory that is still valid and can be inspected. On the heap or in a stack frame the
        // same bytes could be reused, and a change would prove nothing. The alignas is needed
        // because a plain byte array has no alignment fit for the class.
        alignas(CCourvaleClassWindow) static unsigned char storage[sizeof(CCourvaleClassWindow)];
        constexpr unsigned char kPattern = 0xA5;
        auto *window = new (storage) CCourvaleClassWindow(nullptr, nullptr);
        Access::enterClass(*window, true, scenario == "preview");
        Access::setLocalUser(*window, kSelf, CCourvaleClassWindow::Role_Student);
        // This scenario needs a window that is really on screen, since the video button does
        // nothing while the window is hidden. The tip view is created here so that muteTipView()
        // has something to show further down.
        if (scenario == "shown") {
            window->resize(740, 425);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            window->createMuteTipView();
        }
        Access::addTiles(*window, tileBase(kTeacher, eTeacher), tileFunc(0));
        Access::addTiles(*window, tileBase(kSelf, eStudent, true), tileFunc(1, true, 2));
        Access::addTiles(*window, tileBase(kSelf + 2, eStudent), tileFunc(3, true, 2));
        if (scenario == "trophy") {
            window->onAddAllTrophy({});
            // Waits until the celebration is on screen, so the destructor runs in the middle of an
            // animation and not before it has begun.
            QTRY_VERIFY(window->trophyWidget()->isVisible());
        } else if (scenario == "preview") {
            window->onAddAllTrophy({});
        } else if (scenario == "shown") {
            // The order matters. The video confirmation is asked for while nobody is on stage;
            // then the own tile is moved up to y 100, off the home strip, so that MuteStudent
            // answers with the seat tip instead of a second confirmation.
            window->onUserVideoBtnClicked(kSelf + 2);
            QVERIFY(window->operateVideoPopup()->isVisible());
            Access::tile(*window, kSelf)->SetVideoPos(500, 100, 260, 180);
            window->MuteStudent(kSelf + 2, true, false);
            QVERIFY(window->muteTipView()->isVisible());
        } else {
            // Takes all three mute reasons and releases none, so the window is destroyed while the
            // microphone is still held. The local user has to be a student for this, because a
            // teacher's trophy animation does not mute.
            emit window->trophyWidget()->startTrophyAnimation();
            window->onBackgroundPlayMuteAll({ backgroundPlay(kSelf, true) });
            window->setMuteReason(Reason::NoticeSound, true);
        }
        // An object made by placement new is ended by calling its destructor directly; delete
        // would try to free the static array. The pattern may be written only after this, as it
        // overwrites the bytes the destructor works on.
        window->~CCourvaleClassWindow();
        std::memset(storage, kPattern, sizeof storage);
        {
            // The next case: a new window with tiles, its handlers, its end.
            CCourvaleClassWindow next(nullptr, nullptr);
            Access::enterClass(next);
            Access::addTiles(next, tileBase(kTeacher, eTeacher), tileFunc(0));
            Access::addTiles(next, tileBase(kSelf, eStudent, true), tileFunc(1));
            next.onSetAllAudioEnable({ true });
            next.onAddAllTrophy({});
            QTest::qWait(300);
        }
        // Keeps the event loop running after the second window is gone too. With the 300 ms above,
        // queued events and timers of the destroyed window get about a second in which to fire.
        QTest::qWait(700);
        // Finds the first byte that no longer holds the pattern. Its position is the offset inside
        // the window object, which helps to tell which member was written.
        const auto touched = std::find_if(std::begin(storage), std::end(storage),
                                          [](unsigned char byte) { return byte != kPattern; });
        QVERIFY2(touched == std::end(storage),
                 qPrintable(QStringLiteral("byte %1 of %2 written")
                                .arg(touched - std::begin(storage))
                                .arg(sizeof storage)));
    }

    // Trophies for everyone: the seat flags, the counts before the award and
    // the online seats as targets; beyond four tiles all-zero arrays, and
    // every online tile still counts one more.
    void addAllTrophy_data()
    {
        QTest::addColumn<QList<int>>("seats");
        QTest::addColumn<QList<int>>("online");
        QTest::addColumn<QVariantList>("sitPos");
        QTest::addColumn<QVariantList>("counts");
        QTest::addColumn<QVariantList>("targets");
        // Slot n of each array stands for seat n + 1, and a tile starts with its seat number plus
        // one trophies. Seats 1 and 3 therefore show 2 and 4 in slots 0 and 2. Seat 1 is offline:
        // it keeps its seat flag and count but is no target, and stays at 2 while seat 3 goes from
        // 4 to 5.
        QTest::newRow("seats 1, 3, only 3 online")
            << QList<int> { 1, 3 } << QList<int> { 0, 1 } << QVariantList { 1, 0, 1, 0 }
            << QVariantList { 2, 0, 4, 0 } << QVariantList { 0, 0, 1, 0 };
        // Five tiles do not fit the four slots, so the animation gets zeros while the counting
        // goes on. The tiles start at 2, 3, 4, 5 and 6 trophies and end at 3, 4, 4, 6 and 7, since
        // the third one is offline.
        QTest::newRow("five tiles") << QList<int> { 1, 2, 3, 4, 5 } << QList<int> { 1, 1, 0, 1, 1 }
                                    << QVariantList { 0, 0, 0, 0 } << QVariantList { 0, 0, 0, 0 }
                                    << QVariantList { 0, 0, 0, 0 };
    }

    void addAllTrophy()
    {
        QFETCH(QList<int>, seats);
        QFETCH(QList<int>, online);
        QFETCH(QVariantList, sitPos);
        QFETCH(QVariantList, counts);
        QFETCH(QVariantList, targets);
        CCourvaleClassWindow window(nullptr, nullptr);
        Access::enterClass(window);
        Access::setLocalUser(window, kSelf, CCourvaleClassWindow::Role_Student);
        QList<CRoleView *> tiles;
        // Uids follow the position in the row, not the seat: in the first row seat 3 belongs to
        // uid kSelf + 1. The first tile is the local user's own.
        for (int i = 0; i < seats.size(); ++i)
            tiles << Access::addTiles(window, tileBase(kSelf + i, eStudent, i == 0),
                                      tileFunc(seats.at(i), online.at(i) != 0, seats.at(i) + 1));
        window.onAddAllTrophy({});
        // The trophy view appears in both rows, also when its arrays are all zero, so being
        // visible says nothing about targets.
        QTRY_VERIFY(window.trophyWidget()->isVisible());
        QCOMPARE(trophyArray(window.trophyWidget(), "sitPos"), sitPos);
        QCOMPARE(trophyArray(window.trophyWidget(), "mulAnimatecount"), counts);
        QCOMPARE(trophyArray(window.trophyWidget(), "trophyTargets"), targets);
        for (int i = 0; i < tiles.size(); ++i) {
            // online is 0 or 1 and so serves directly as the number of trophies gained. The tile
            // and its icon each report a count, and both have to follow.
            const int expected = seats.at(i) + 1 + online.at(i);
            QCOMPARE(tiles.at(i)->getTrophy(), expected);
            QCOMPARE(Access::iconOf(window, tiles.at(i)->getUid())->funcInfo().trophy, expected);
        }
    }

    // Before the channel is joined, or in a preview, nothing happens.
    void addAllTrophyRefused_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("preview");
        // Each row breaks one condition and meets the other, so neither check can hide behind the
        // other.
        QTest::newRow("before the join") << false << false;
        QTest::newRow("preview") << true << true;
    }

    void addAllTrophyRefused()
    {
        QFETCH(bool, loggedIn);
        QFETCH(bool, preview);
        CCourvaleClassWindow window(nullptr, nullptr);
        Access::enterClass(window, loggedIn, preview);
        // The tile is online and holds 2 trophies, so an award that got through would show as 3.
        CRoleView *tile = Access::addTiles(window, tileBase(kSelf, eStudent), tileFunc(1, true, 2));
        window.onAddAllTrophy({});
        QCOMPARE(tile->getTrophy(), 2);
        QVERIFY(!window.trophyWidget()->isVisible());
    }

    // true switches every student's sound off, false on; anything else
    // changes nothing. The teacher's tile keeps its sound.
    void setAllAudioEnable_data()
    {
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<bool>("audio");
        // The argument reads the opposite way to the field it changes: true leaves audio_enable
        // false for the students.
        QTest::newRow("true") << QVariantList { true } << false;
        QTest::newRow("false") << QVariantList { false } << true;
        // The handler wants exactly one argument of type bool. A number is not converted, and two
        // booleans are refused although each would be valid alone; the sound then stays on as the
        // tiles were created.
        QTest::newRow("a number") << QVariantList { 1 } << true;
        QTest::newRow("two") << QVariantList { true, true } << true;
    }

    void setAllAudioEnable()
    {
        QFETCH(QVariantList, arguments);
        QFETCH(bool, audio);
        CCourvaleClassWindow window(nullptr, nullptr);
        Access::enterClass(window);
        CRoleView *teacher = Access::addTiles(window, tileBase(kTeacher, eTeacher), tileFunc(0));
        QList<CRoleView *> students { Access::addTiles(window, tileBase(kSelf, eStudent, true), tileFunc(1)),
                                      Access::addTiles(window, tileBase(kSelf + 1, eStudent), tileFunc(2)) };
        // The row that expects silence first gets an explicit false, which leaves the sound on.
        // The silence checked afterwards then comes from the call under test.
        if (!audio) {
            window.onSetAllAudioEnable({ false });
        }
        window.onSetAllAudioEnable(arguments);
        for (CRoleView *tile : students) {
            QCOMPARE(tile->funcInfo().audio_enable, audio);
            QCOMPARE(Access::iconOf(window, tile->getUid())->funcInfo().audio_enable, audio);
        }
        QVERIFY(teacher->funcInfo().audio_enable);
    }

    // The student client's video button on a classmate's tile: a picture the
    // teacher allows and shown here asks first; hidden here shows it again at
    // once; one the teacher switched off or flagged gets the toast; the own
    // tile and unknown uids nothing.
    void studentVideoButton_data()
    {
        QTest::addColumn<bool>("teacherVideo");
        QTest::addColumn<bool>("violated");
        QTest::addColumn<bool>("hiddenHere");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("result"); // "confirm", "shown", "toast", "nothing"
        QTest::newRow("allowed, shown here") << true << false << false << false << "confirm";
        QTest::newRow("allowed, hidden here") << true << false << true << false << "shown";
        QTest::newRow("switched off by the teacher") << false << false << false << false << "toast";
        // The flag outweighs the teacher's permission: the picture is allowed here, yet the click
        // ends in the toast just as for one that is switched off.
        QTest::newRow("flagged") << true << true << false << false << "toast";
        // With the teacher's video off, a classmate's tile would bring the toast. The row shows
        // that the check for the own tile takes precedence.
        QTest::newRow("own tile, switched off") << false << false << false << true << "nothing";
    }

    void studentVideoButton()
    {
        QFETCH(bool, teacherVideo);
        QFETCH(bool, violated);
        QFETCH(bool, hiddenHere);
        QFETCH(bool, own);
        QFETCH(QString, result);
        CCourvaleClassWindow window(nullptr, nullptr);
        Access::enterClass(window);
        Access::setLocalUser(window, kSelf, CCourvaleClassWindow::Role_Student);
        window.resize(1440, 810);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // For the own-tile row the clicked tile is the local user's, and the separate seat 1 tile
        // below is left out; otherwise two tiles would carry the same uid.
        const int uid = own ? kSelf : kSelf + 1;
        RoleFuncInfo func = tileFunc(2);
        func.video_enable = teacherVideo;
        func.bViolatedVideo = violated;
        if (!own)
            Access::addTiles(window, tileBase(kSelf, eStudent, true), tileFunc(1));
        CRoleView *tile = Access::addTiles(window, tileBase(uid, eStudent, own), func);
        // The tile and its icon each keep a local picture state, so both are switched to start
        // from the same state.
        if (hiddenHere) {
            tile->reverseLocalVideoStatus(true);
            Access::iconOf(window, uid)->reverseLocalVideoStatus(true);
        }
        // Taken after the hiding above, so "shown" expects the opposite of this value. For the
        // other results the click itself must leave it alone, and for "confirm" it changes only
        // once the question is answered.
        const bool before = tile->localVideoEnable();
        QSignalSpy toast(window.toastView(), &CClassToastView::signalShowView);
        window.onUserVideoBtnClicked(uid);
        // The unknown uid comes after the real click but before the checks, so a toast or popup it
        // caused would be caught by the same comparisons.
        window.onUserVideoBtnClicked(4242);
        QCOMPARE(window.operateVideoPopup()->isVisible(), result == "confirm");
        QCOMPARE(toast.count(), result == "toast" ? 1 : 0);
        if (result == "toast")
            QCOMPARE(toast.first().first().toString(), tile->getName() + "小朋友的画面暂时被老师关闭了哦~");
        QCOMPARE(tile->localVideoEnable(), result == "shown" ? !before : before);
        if (result == "confirm") {
            // The popup carries the uid as a one-integer list, and the answer handler works from
            // that list. Emitting the signal stands for a press on yes.
            QCOMPARE(window.operateVideoPopup()->GetData(), (QVariantList { uid }));
            emit window.operateVideoPopup()->signalClickYes();
            QVERIFY(!tile->localVideoEnable());
        }
        // Outside the window's sight nothing happens.
        window.hide();
        window.onUserVideoBtnClicked(uid);
        QCOMPARE(toast.count(), result == "toast" ? 1 : 0);
        window.operateVideoPopup()->safe_hide();
    }

    // A popup answer whose data is not one integer is ignored.
    void popupData_data()
    {
        QTest::addColumn<QVariantList>("data");
        QTest::addColumn<bool>("acts");
        QTest::newRow("one integer") << QVariantList { kSelf + 1 } << true;
        // The text holds the uid of a tile that exists, so the row is refused for its type and not
        // for an unknown target. The two-integer row likewise repeats a valid uid.
        QTest::newRow("text") << QVariantList { QString::number(kSelf + 1) } << false;
        QTest::newRow("two integers") << QVariantList { kSelf + 1, kSelf + 1 } << false;
        QTest::newRow("none") << QVariantList {} << false;
    }

    void popupData()
    {
        QFETCH(QVariantList, data);
        QFETCH(bool, acts);
        CCourvaleClassWindow window(nullptr, nullptr);
        Access::enterClass(window);
        Access::setLocalUser(window, kSelf, CCourvaleClassWindow::Role_Student);
        CRoleView *tile = Access::addTiles(window, tileBase(kSelf + 1, eStudent), tileFunc(2));
        // The popups are filled and answered without being opened, so the result depends on their
        // data alone. Both local states start enabled, and an accepted answer turns them off,
        // hence !acts.
        window.muteConfirmPopup()->SetData(data);
        emit window.muteConfirmPopup()->signalClickYes();
        QCOMPARE(tile->localAudioEnable(), !acts);
        window.operateVideoPopup()->SetData(data);
        emit window.operateVideoPopup()->signalClickYes();
        QCOMPARE(tile->localVideoEnable(), !acts);
    }

    // The volume button while a student is on stage: the seat tip only, the
    // sound stays; off stage the tile asks to confirm the local mute.
    void volumeButton_data()
    {
        QTest::addColumn<bool>("stageOpen");
        QTest::newRow("a student on stage") << true;
        QTest::newRow("nobody on stage") << false;
    }

    void volumeButton()
    {
        QFETCH(bool, stageOpen);
        CCourvaleClassWindow window(nullptr, nullptr);
        Access::enterClass(window);
        Access::setLocalUser(window, kSelf, CCourvaleClassWindow::Role_Student);
        window.resize(740, 425);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // After the show, which lays the window out by its own size.
        Access::setZoom(window, 0.5, 10, 20);
        window.createMuteTipView();
        Access::addTiles(window, tileBase(kTeacher, eTeacher), tileFunc(0));
        Access::addTiles(window, tileBase(kSelf, eStudent, true), tileFunc(1));
        CRoleView *seat3 = Access::addTiles(window, tileBase(kSelf + 2, eStudent), tileFunc(3));
        // The tiles get the same offset and zoom as the window, so the tip can line up with seat
        // 3. Its expected width of 130 is the tile width of 260 at zoom 0.5.
        for (CRoleView *tile : Access::studentViews(window))
            tile->setOffset(10, 20, 0.5);
        // Puts the own tile on stage, not the one whose button is pressed: a single student up
        // there is enough to block the local mute of a classmate in the home strip.
        if (stageOpen)
            Access::tile(window, kSelf)->SetVideoPos(500, 100, 260, 180);
        window.MuteStudent(kSelf + 2, true, false);
        QCOMPARE(window.muteTipView()->isVisible(), stageOpen);
        QCOMPARE(window.muteConfirmPopup()->isVisible(), !stageOpen);
        // Holds in both cases: on stage the request is turned down, and off stage it still waits
        // for an answer.
        QVERIFY(seat3->localAudioEnable());
        if (stageOpen) {
            QCOMPARE(window.muteTipView()->rootContext()->contextProperty("audioOrvideo").toString(),
                     QStringLiteral("audio"));
            // Seat 3 at zoom 0.5 and offset (10, 20): x (3 * 280 - 260) * 0.5 + 10.
            QCOMPARE(window.muteTipView()->geometry(), QRect(300, 300, 130, 20));
            // The same tip view serves the video button; the context property tells the page which
            // of the two it is about.
            window.promptOperateVideoNotAllowOnStage(kSelf + 2);
            QCOMPARE(window.muteTipView()->rootContext()->contextProperty("audioOrvideo").toString(),
                     QStringLiteral("video"));
        } else {
            QCOMPARE(window.muteConfirmPopup()->GetData(), (QVariantList { kSelf + 2 }));
            window.muteConfirmPopup()->safe_hide();
        }
    }

    // The page's network marks: applied on a teacher client with the switch
    // on; a student client, the switch off and wrong values change nothing.
    void networkQuality_data()
    {
        // The number is cast to RoleType in the test: 0 is the teacher client and 1 the student
        // client. The local uid is the teacher's in each row, so the role alone makes the
        // difference.
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("show");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("studentMark"); // bNetwork of the student's tiles afterwards
        QTest::addColumn<bool>("teacherMark");
        // bNetwork is true for a good connection, so a quality of false turns the mark to false.
        // The placeholder takes the uid of the row.
        const QString bad = QStringLiteral("{\"uid\": %1, \"quality\": false}");
        QTest::newRow("teacher client, a student") << 0 << true << bad.arg(kSelf + 1) << false << true;
        QTest::newRow("teacher client, the teacher") << 0 << true << bad.arg(kTeacher) << true << false;
        QTest::newRow("student client") << 1 << true << bad.arg(kSelf + 1) << true << true;
        QTest::newRow("switch off") << 0 << false << bad.arg(kSelf + 1) << true << true;
        // A numeric 0 is not taken as false. The mark stays true, which is also what tiles start
        // with.
        QTest::newRow("quality as number")
            << 0 << true << QStringLiteral("{\"uid\": %1, \"quality\": 0}").arg(kSelf + 1) << true << true;
        QTest::newRow("not JSON") << 0 << true << QStringLiteral("{uid") << true << true;
    }

    void networkQuality()
    {
        QFETCH(int, role);
        QFETCH(bool, show);
        QFETCH(QString, text);
        QFETCH(bool, studentMark);
        QFETCH(bool, teacherMark);
        CCourvaleClassWindow window(nullptr, nullptr);
        Access::enterClass(window);
        Access::setLocalUser(window, kTeacher, CCourvaleClassWindow::RoleType(role));
        Access::setNetworkShow(window, show);
        CRoleView *teacher = Access::addTiles(window, tileBase(kTeacher, eTeacher), tileFunc(0));
        CRoleView *student = Access::addTiles(window, tileBase(kSelf + 1, eStudent), tileFunc(2));
        window.onSetNetWorkQuality({ text });
        QCOMPARE(student->rootObject()->property("bNetwork").toBool(), studentMark);
        // The icon has its own QML root and its own mark, so it is checked beside the tile.
        QCOMPARE(Access::iconOf(window, kSelf + 1)->rootObject()->property("bNetwork").toBool(), studentMark);
        QCOMPARE(teacher->rootObject()->property("bNetwork").toBool(), teacherMark);
    }

    // A teacher client's class with trophies counted and one student's bad
    // network marked, grabbed for a person to look at.
    void grabClass()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        Access::enterClass(window);
        Access::setLocalUser(window, kTeacher, CCourvaleClassWindow::Role_Teacher);
        window.resize(1440, 810);
        window.setPosition(0, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Access::addTiles(window, tileBase(kTeacher, eTeacher, true, eTeacherClient), tileFunc(0));
        // Each seat starts with as many trophies as its number, which makes the counts in the
        // picture easy to tell apart. Seat 3 starts at 3 and has to end at 4.
        for (int seat = 1; seat <= 3; ++seat) {
            CRoleView *tile = Access::addTiles(
                window, tileBase(kSelf + seat, eStudent, false, eTeacherClient), tileFunc(seat, true, seat));
            tile->show();
            Access::iconOf(window, tile->getUid())->show();
        }
        window.onSetNetWorkQuality({ QStringLiteral("{\"uid\": %1, \"quality\": false}").arg(kSelf + 2) });
        QTest::qWait(500);
        // Window id 0 grabs the screen and not one window, so separate native windows such as the
        // tiles are in the picture. That is why the class window was moved to (0, 0) with the size
        // of the grabbed area.
        QImage shot = window.screen()->grabWindow(0, 0, 0, 1440, 810).toImage();
        QVERIFY(!shot.isNull());
        GrabKeep::keep(shot, QStringLiteral("class_tile_controls.png"));
        // A trophy for seat 3 through the page; the count after the celebration.
        QSignalSpy ended(window.trophyWidget(), &CTrophyWidget::endTrophyAnimation);
        window.onReceiveSingleMsg(
            { QStringLiteral("{\"type\": \"AddTrophy\", \"target\": %1}").arg(kSelf + 3) });
        // The count is looked at after the celebration has ended and its view is hidden, as the
        // second grab would otherwise show the animation. The spy was made before the message so
        // that the end signal cannot be missed.
        QTRY_VERIFY_WITH_TIMEOUT(ended.count() == 1, 15000);
        QTRY_VERIFY(!window.trophyWidget()->isVisible());
        QTest::qWait(1000); // the unmapped celebration off the screen
        shot = window.screen()->grabWindow(0, 0, 0, 1440, 810).toImage();
        GrabKeep::keep(shot, QStringLiteral("class_tile_controls_trophy.png"));
        QCOMPARE(Access::tile(window, kSelf + 3)->getTrophy(), 4);
        // The trophy must not wipe the bad-network mark set on seat 2 before it.
        QVERIFY(!Access::tile(window, kSelf + 2)->rootObject()->property("bNetwork").toBool());
    }

    // Steps: "trophy+", "trophy-" (the trophy view's signals), "bg+", "bg-"
    // (the page's background play for the local user), "notice+", "notice-".
    void muteReasons_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<bool>("mutedAtEnd");
        // The microphone is switched when the first reason arrives and when the last one goes.
        // Intermediate steps make no engine call, so the list of switches is shorter than the list
        // of steps.
        QTest::newRow("trophy alone")
            << QStringList { "trophy+", "trophy-" } << QStringList { "mute", "open" } << false;
        // Background play is still held when the trophy ends, so no "open" follows and the
        // microphone stays muted.
        QTest::newRow("trophy ends during background play")
            << QStringList { "bg+", "trophy+", "trophy-" } << QStringList { "mute" } << true;
        QTest::newRow("background ends during notice, then notice")
            << QStringList { "notice+", "bg+", "bg-", "notice-" } << QStringList { "mute", "open" } << false;
        // The number of held reasons runs 1, 2, 3, 2, 1, 0. The engine is called at the first step
        // and at the last, whatever the order in which the reasons end.
        QTest::newRow("all three overlap")
            << QStringList { "trophy+", "notice+", "bg+", "trophy-", "notice-", "bg-" }
            << QStringList { "mute", "open" } << false;
        // A reason is either held or not and is not counted, so one end undoes two starts.
        QTest::newRow("a second start of one reason, one end")
            << QStringList { "bg+", "bg+", "bg-" } << QStringList { "mute", "open" } << false;
        QTest::newRow("an end without a start") << QStringList { "notice-" } << QStringList {} << false;
        // The steps for the other uid surround the trophy steps. If they were taken for the local
        // user, the "open" would still come once, but the mute would start too early; the row
        // without a target match is told apart by the uid alone.
        QTest::newRow("background play for someone else")
            << QStringList { "other+", "trophy+", "other-", "trophy-" } << QStringList { "mute", "open" }
            << false;
    }

    void muteReasons()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, switches);
        QFETCH(bool, mutedAtEnd);
        CCourvaleClassWindow window(nullptr, nullptr);
        Access::enterClass(window);
        Access::setLocalUser(window, kSelf, CCourvaleClassWindow::Role_Student);
        for (const QString &step : steps) {
            // The last character is the switch and the rest names the source. A name that is not
            // trophy, bg or other falls through to the notice sound, so a misspelt step would be
            // played as a notice.
            const bool on = step.endsWith('+');
            const QString what = step.chopped(1);
            if (what == "trophy")
                on ? emit window.trophyWidget()->startTrophyAnimation()
                   : emit window.trophyWidget()->endTrophyAnimation();
            else if (what == "bg")
                window.onBackgroundPlayMuteAll({ backgroundPlay(kSelf, on) });
            else if (what == "other")
                window.onBackgroundPlayMuteAll({ backgroundPlay(kSelf + 1, on) });
            else
                window.setMuteReason(Reason::NoticeSound, on);
        }
        // The list covers everything since init, so it also shows that entering the class and
        // setting the user switch nothing.
        QCOMPARE(micSwitches(), switches);
        QCOMPARE(window.isLocalAudioMuted(), mutedAtEnd);
    }

    // The teacher's own trophy animation leaves the microphone alone; the
    // leave opens a microphone that a reason still held.
    void teacherAndLeave()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        Access::enterClass(window);
        Access::setLocalUser(window, kSelf, CCourvaleClassWindow::Role_Teacher);
        emit window.trophyWidget()->startTrophyAnimation();
        QVERIFY(!window.isLocalAudioMuted());
        QCOMPARE(micSwitches(), QStringList {});

        // The same window goes on as a student's. The journal is not reset, but it was just shown
        // to be empty, so the switches compared at the end all belong to this second half.
        Access::setLocalUser(window, kSelf, CCourvaleClassWindow::Role_Student);
        window.onBackgroundPlayMuteAll({ backgroundPlay(kSelf, true) });
        window.setMuteReason(Reason::NoticeSound, true);
        QVERIFY(window.hasMuteReason(Reason::BackgroundPlay));
        // Two reasons are held at this point. The leave drops both and opens the microphone once,
        // without waiting for either to end.
        Access::leave(window);
        QVERIFY(!window.isLocalAudioMuted());
        QCOMPARE(micSwitches(), (QStringList { "mute", "open" }));
    }

    // Wrong or unparsable arguments change nothing.
    void backgroundPlayArguments_data()
    {
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("none") << QVariantList {};
        // Both texts are valid and would mute if sent singly; it is their number that is refused.
        QTest::newRow("two") << QVariantList { backgroundPlay(kSelf, true), backgroundPlay(kSelf, true) };
        QTest::newRow("not text") << QVariantList { 5 };
        QTest::newRow("not JSON") << QVariantList { QStringLiteral("{targetid") };
        QTest::newRow("target as text")
            << QVariantList { QStringLiteral("{\"targetid\": \"52001\", \"enable\": true}") };
    }

    void backgroundPlayArguments()
    {
        QFETCH(QVariantList, arguments);
        CCourvaleClassWindow window(nullptr, nullptr);
        Access::enterClass(window);
        Access::setLocalUser(window, kSelf, CCourvaleClassWindow::Role_Student);
        window.onBackgroundPlayMuteAll(arguments);
        // The state and the engine's calls are both checked, since a mute followed at once by an
        // open would leave the state looking unchanged.
        QVERIFY(!window.isLocalAudioMuted());
        QCOMPARE(micSwitches(), QStringList {});
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output is included at the very end,
// where the class is complete.
CLASS_WINDOW_SUITE_MAIN(TestClassTileControls)

#include "tst_classtilecontrols.moc"
