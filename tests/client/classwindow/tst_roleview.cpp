// The video tile and its backdrop under Xvfb, on the real media engine: the
// engine calls are read from the RTC layer's journal. A recording stand-in
// plays the class window around them. The local choices go to the settings
// file of a temporary program copy; the "mute_student_av" record is read back
// from the school server.
#include "../agora/AgoraFixture.h"
#include "Agora/AgoraEngine.h"
#include "Agora/StreamTypePolicy.h"
#include "ClassWindow/CRoleIconView.h"
#include "ClassWindow/CRoleView.h"
#include "ClassWindow/RoleViewHost.h"
#include "ClassWindow/VideoWindow.h"
#include "GrabKeep.h"
#include "PlainHttpClient.h"
#include "ProgramCopy.h"
#include "SchoolServer.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "common/CConfigManager.h"
#include "kxHttps.h"
#include "services/ZorvanDataCenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QScreen>
#include <QtTest>

#include <memory>

// The class window as the tiles see it, recording what they ask.
class HostStandIn : public QWindow, public RoleViewHost
{
    Q_OBJECT
    Q_PROPERTY(int interactiveMode MEMBER interactiveMode)
    Q_PROPERTY(int videoInteractiveMode MEMBER videoInteractiveMode)
public:
    int interactiveMode = 0;
    int videoInteractiveMode = 0;
    // Decides how a drop outside the home area goes out: dragEnd() expects SetVideoPos through
    // SendSingleMsg when false, upStage through SendStageMsg when true.
    bool stage = false;
    QStringList single, stageMsgs, toasts;
    // One entry per change of the drag state; a full drag leaves true, then false.
    QList<bool> drags;
    QList<QVariantList> mutes, confirms;
    QList<int> videoClicks;

    QWindow *hostWindow() override { return this; }
    QObject *hostObject() override { return this; }
    void SendSingleMsg(QString msg) override { single << msg; }
    void SendStageMsg(QString msg) override { stageMsgs << msg; }
    void setDragState(bool state) override { drags << state; }
    void MuteStudent(int uid, bool fromTeacher, bool enable) override
    {
        mutes << QVariantList { uid, fromTeacher, enable };
    }
    void ShowClassMuteConfirmView(int uid, QString name) override { confirms << QVariantList { uid, name }; }
    void onUserVideoBtnClicked(int uid) override { videoClicks << uid; }
    void Toast(QString info) override { toasts << info; }
    // The home areas in design coordinates: the teacher's column at the right edge (1140 + 300 =
    // 1440) and the students' strip at the bottom (610 + 200 = 810). Together with the tile's size
    // they decide whether a dropped tile snaps back. Other roles get an empty rectangle.
    QRect GetHotAreaByRole(int roleType) override
    {
        if (roleType == eTeacher)
            return QRect(1140, 0, 300, 810);
        if (roleType == eStudent)
            return QRect(0, 610, 1440, 200);
        return QRect();
    }
    bool GetStageStatus() override { return stage; }
};

namespace {
const QString kRoom = "cls-1001";

// Many tests pass bare numbers for client and role. As the rows of geometry_data() show, 1, 1 is a
// classmate in a student's client, 1, 0 the teacher there, and 0, 1 a student in the teacher's
// client. The names matter too: the mute tests expect "Mia".
RoleBaseInfo base(int client, int role, int uid, bool self = false, bool preview = false)
{
    RoleBaseInfo b;
    b.client_type = client;
    b.role_type = role;
    b.classroom = kRoom;
    b.name = role == eTeacher ? "Ms Rose" : "Mia";
    b.uid = uid;
    b.is_self = self;
    b.preview = preview;
    return b;
}

// The state as the teacher's side sets it: func(2, true, false) is a student in seat 2, online,
// silenced by the teacher, with the picture on. Index -1 stands for a student without a seat.
RoleFuncInfo func(int index, bool online = true, bool audio = true, bool video = true, bool violated = false)
{
    RoleFuncInfo f;
    f.index = index;
    f.online = online;
    f.audio_enable = audio;
    f.video_enable = video;
    f.bViolatedVideo = violated;
    f.pen_able = true;
    return f;
}

// The last value the journal holds for a per-user switch ("rtc.audio.mute_peer",
// "rtc.video.mute_peer"), -1 when the tile did not call it.
int lastSwitch(const QString &key, int uid)
{
    // The loop runs to the end and overwrites the value at each match, so the latest call wins.
    // Start from a reset journal when only the calls of one step count.
    int value = -1;
    for (const QString &e : SimJournal::normalised(SimJournal::entries())) {
        // The space and brace after the key keep a longer key with the same beginning from
        // matching.
        if (!e.contains(key + " {"))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(e.mid(e.indexOf('{')).toUtf8()).object();
        // Going through QVariant accepts a uid written as a number or as text; toInt() on the JSON
        // value would give 0 for text.
        if (o.value("uid").toVariant().toLongLong() == uid)
            value = o.value("mute").toBool() ? 1 : 0;
    }
    return value;
}

// The first value of such a switch: the one set when the tile bound the picture.
int firstSwitch(const QString &key, int uid)
{
    // Returns at the first match. As init() resets the journal before each test, that is the call
    // made while the tile was being constructed, whatever later passes changed.
    for (const QString &e : SimJournal::normalised(SimJournal::entries())) {
        if (!e.contains(key + " {"))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(e.mid(e.indexOf('{')).toUtf8()).object();
        if (o.value("uid").toVariant().toLongLong() == uid)
            return o.value("mute").toBool() ? 1 : 0;
    }
    return -1;
}

int lastVolume(int uid)
{
    // -1 means that no volume was set for this uid, which the tables tell apart from a volume of
    // 0.
    int value = -1;
    for (const QString &e : SimJournal::normalised(SimJournal::entries())) {
        if (!e.contains("che.audio.playout.uid.volume"))
            continue;
        // The volume sits one level deeper than the switches, in an object under the parameter's
        // own name holding uid and volume. An entry without that object gives an empty one, whose
        // uid reads as 0 and matches no test uid.
        const QJsonObject o = QJsonDocument::fromJson(e.mid(e.indexOf('{')).toUtf8())
                                  .object()
                                  .value("che.audio.playout.uid.volume")
                                  .toObject();
        if (o.value("uid").toInt() == uid)
            value = o.value("volume").toInt();
    }
    return value;
}

int count(const QString &fragment)
{
    // Counts entries, not occurrences: an entry that holds the fragment twice still adds one.
    int n = 0;
    for (const QString &e : SimJournal::entries())
        n += e.contains(fragment) ? 1 : 0;
    return n;
}

// Takes the picture from the screen rather than from the window, so child windows lying over the
// tile are in it. The tile's position is relative to the host, hence the parent's position is
// added; a window without a parent would crash here.
QImage grab(QWindow *w, const QString &name)
{
    const QImage shot
        = w->screen()
              ->grabWindow(0, w->x() + w->parent()->x(), w->y() + w->parent()->y(), w->width(), w->height())
              .toImage();
    GrabKeep::keep(shot, name);
    return shot;
}

// True as soon as one sampled pixel differs from the top left one. Every third pixel in each
// direction is looked at, so a detail one or two pixels wide can be missed. A null image counts as
// flat, which makes a failed grab fail the test.
bool notFlat(const QImage &image)
{
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}
} // namespace

// The tests share one server, one media engine with its journal, one host window and one settings
// file. Each test therefore builds its own tiles with its own uids, and init() empties the journal
// and the host's lists. QtTest runs the slots in the order they are declared.
class TestRoleView : public QObject
{
    Q_OBJECT

    SchoolServer m_server;
    // Tiles get this as a plain pointer, so it has to outlive each of them; it is created once and
    // stays until the test object goes.
    std::unique_ptr<HostStandIn> m_host;

private slots:
    void initTestCase()
    {
        // The server comes first because its address, known only once it runs, is written into
        // interface.ini below.
        QVERIFY(m_server.start(false));
        QFile ini(ProgramCopy::folder() + "/config/interface.ini");
        QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[region]\ndomain=" + m_server.url().toUtf8() + "\n[analytics]\nsendInterval=100\n");
        ini.close();
        initTovrelQmlResources();
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        // This user id returns as mute_source in the record that localMuteIsStoredAndSent() reads
        // back.
        testApp()->center->SetUserLoginInfo("{\"userId\":20001}");
        std::string hostData;
        QCOMPARE(kxHttp::InitInterface("tst_roleview/1.0", "device", std::string(), UserType_Student,
                                       hostData, nullptr),
                 0);
        QVERIFY(AgoraEngine::GetInstance());
        m_host.reset(new HostStandIn);
        // The host has the size of the design area, so at scale 1 and offset 0 design coordinates
        // equal window pixels. Tests that compare geometry() with plain design rectangles rely on
        // it.
        m_host->setGeometry(0, 0, 1440, 810);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }

    void init()
    {
        // Runs before each data row as well as each test. dragEnd() and localMuteIsStoredAndSent()
        // compare whole lists, so entries left by an earlier row would fail them.
        SimJournal::reset();
        m_host->stage = false;
        m_host->single.clear();
        m_host->stageMsgs.clear();
        m_host->toasts.clear();
        m_host->drags.clear();
        m_host->mutes.clear();
        m_host->confirms.clear();
        m_host->videoClicks.clear();
    }

    void updateView_data()
    {
        // The first columns are the input, the last five the expected result. For the two mutes 0
        // is let through and 1 is muted; -1 means the recorded pass made no such call.
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("violated");
        QTest::addColumn<bool>("stage"); // stage mode on
        QTest::addColumn<bool>("onStage");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<bool>("tileShown");
        QTest::addColumn<bool>("pictureShown");
        QTest::addColumn<int>("audioMute"); // -1: no call
        QTest::addColumn<int>("videoMute");
        QTest::addColumn<int>("volume");
        // The own tile gets no audio switch and no volume, only the video switch once a frame has
        // come.
        QTest::newRow("own tile, frame") << true << 1 << true << true << true << false << false << false
                                         << true << false << true << true << -1 << 0 << -1;
        QTest::newRow("own tile, no frame") << true << 1 << true << true << true << false << false << false
                                            << false << false << true << false << -1 << -1 << -1;
        // Without a seat, or offline as in the next row, the tile and its picture are hidden, but
        // the sound stays on at volume 50 and the video switch is left alone.
        QTest::newRow("index -1") << false << -1 << true << true << true << false << false << false << true
                                  << true << false << false << 0 << -1 << 50;
        QTest::newRow("offline") << false << 2 << false << true << true << false << false << false << true
                                 << true << false << false << 0 << -1 << 50;
        // The plain case that the following rows vary, mostly by one input at a time.
        QTest::newRow("classmate") << false << 2 << true << true << true << false << false << false << true
                                   << true << true << true << 0 << 0 << 50;
        // A muted classmate gets the mute call but no volume.
        QTest::newRow("classmate muted by the teacher")
            << false << 2 << true << false << true << false << false << false << true << true << true << true
            << 1 << 0 << -1;
        // With the picture switched off the stream is muted only if a frame had arrived; the next
        // row, without a frame, expects no video call at all.
        QTest::newRow("picture off after a frame") << false << 2 << true << true << false << false << false
                                                   << false << true << true << true << false << 0 << 1 << 50;
        QTest::newRow("picture off, no frame") << false << 2 << true << true << false << false << false
                                               << false << false << true << true << false << 0 << -1 << 50;
        // Picture allowed but the user not in the channel yet: the video is muted, unlike the row
        // above where the picture is off.
        QTest::newRow("not joined") << false << 2 << true << true << true << false << false << false << false
                                    << false << true << false << 0 << 1 << 50;
        QTest::newRow("violated") << false << 2 << true << true << true << true << false << false << true
                                  << true << true << false << 0 << 1 << 50;
        // Being on the stage outweighs the teacher's audio switch: audio is false here, yet the
        // student is heard, and at 100 instead of 50.
        QTest::newRow("on the stage") << false << 2 << true << false << true << false << true << true << true
                                      << true << true << true << 0 << 0 << 100;
        // The opposite case: in stage mode a student off the stage is muted although audio is
        // true, while the picture stays.
        QTest::newRow("off the stage in stage mode") << false << 2 << true << true << true << false << true
                                                     << false << true << true << true << true << 1 << 0 << -1;
    }

    void updateView()
    {
        QFETCH(bool, own);
        QFETCH(int, index);
        QFETCH(bool, online);
        QFETCH(bool, audio);
        QFETCH(bool, video);
        QFETCH(bool, violated);
        QFETCH(bool, stage);
        QFETCH(bool, onStage);
        QFETCH(bool, frame);
        QFETCH(bool, joined);
        QFETCH(bool, tileShown);
        QFETCH(bool, pictureShown);
        QFETCH(int, audioMute);
        QFETCH(int, videoMute);
        QFETCH(int, volume);
        // Static, because QtTest calls this function once per row. Each row gets a fresh uid, the
        // first 30001, so no journal entry or stored local mute of another row can match.
        static int next = 30000;
        const int uid = ++next;
        CRoleView tile(m_host.get(), base(eStudentClient, eStudent, uid, own),
                       func(index, online, audio, video, violated));
        tile.SetStudentStageState(stage, onStage);
        if (joined)
            tile.onUserJoined();
        if (frame)
            tile.onVideoFrame();
        // The constructor and the calls above write to the journal too. Without this reset an
        // expected -1 could not be told from a call made earlier.
        SimJournal::reset();
        tile.SetAudioEnable(audio); // one more pass, recorded alone
        QCOMPARE(tile.isVisible(), tileShown);
        QCOMPARE(tile.videoWindow()->isVisible(), pictureShown);
        QCOMPARE(lastSwitch("rtc.audio.mute_peer", uid), own ? -1 : audioMute);
        QCOMPARE(lastSwitch("rtc.video.mute_peer", uid), videoMute);
        QCOMPARE(lastVolume(uid), volume);
        tile.closeView();
    }

    void geometry_data()
    {
        QTest::addColumn<int>("client");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("strip");
        // strip is true in one row only: a classmate in a student's client with the picture off
        // shrinks to the bar at the bottom. The teacher, the own tile and the teacher's client
        // keep the full size.
        QTest::newRow("teacher seen by a student") << 1 << 0 << false << false << false;
        QTest::newRow("classmate, picture on") << 1 << 1 << false << true << false;
        QTest::newRow("classmate, picture off") << 1 << 1 << false << false << true;
        QTest::newRow("own tile, picture off") << 1 << 1 << true << false << false;
        QTest::newRow("teacher client, picture off") << 0 << 1 << false << false << false;
    }

    void geometry()
    {
        QFETCH(int, client);
        QFETCH(int, role);
        QFETCH(bool, own);
        QFETCH(bool, video);
        QFETCH(bool, strip);
        CRoleView tile(m_host.get(), base(client, role, 31000, own), func(2, true, true, video));
        CRoleIconView icon(m_host.get(), base(client, role, 31000, own), func(2, true, true, video));
        tile.setOffset(7, 3, 1.5);
        icon.setOffset(7, 3, 1.5);
        // For a student in seat 2 the design rectangle is 300, 610, 260 x 180, which at scale 1.5
        // and offset 7, 3 gives 457, 918, 390 x 270.
        const QRect design = CRoleView::defaultRect(role, 2);
        const int x = int(design.x() * 1.5 + 7);
        const int y = int(design.y() * 1.5 + 3);
        const int w = int(design.width() * 1.5);
        const int h = int(design.height() * 1.5);
        // The bar is 28 design pixels high, 42 at this scale, and keeps the bottom edge of the
        // full tile: y is 918 + 270 - 42 = 1146 for the student.
        const QRect expected = strip ? QRect(x, y + h - 42, w, 42) : QRect(x, y, w, h);
        QCOMPARE(tile.geometry(), expected);
        // The backdrop follows the same rule here.
        QCOMPARE(icon.geometry(), expected);
        // The picture takes what the bar leaves: 270 - 42 = 228 for the full student tile, and no
        // height at all for the strip.
        QCOMPARE(tile.videoWindow()->size(), QSize(w, expected.height() - 42));
    }

    // The two rules differ: on the stage automatically hidden, the tile stays
    // full, the backdrop does not when the teacher switched the picture off.
    void backdropRuleDiffers()
    {
        CRoleView tile(m_host.get(), base(1, 1, 31500), func(2, true, true, false));
        CRoleIconView icon(m_host.get(), base(1, 1, 31500), func(2, true, true, false));
        // Both windows get the same state, stage mode on and this student on the stage, so the
        // different heights below come from their own rules alone.
        tile.SetStudentStageState(true, true);
        icon.SetStudentStageState(true, true);
        QCOMPARE(tile.geometry().height(), 180);
        QCOMPARE(icon.geometry().height(), 28);
    }

    void localMuteIsStoredAndSent()
    {
        const int uid = 32001;
        // The last argument means "audible", despite the function's name: passing true clears a
        // stored mute, as the IsUserMuted() check in muteGuard() shows.
        CConfigManager::GetInstance()->SetMuteUser(kRoom, uid, true);
        PlainHttp::request("127.0.0.1", m_server.port(), "POST", "/__analytics/clear");
        // Held by pointer so that it can be replaced further down. The replacement is constructed
        // before reset() deletes the old tile, so two tiles for this uid exist for a moment.
        auto tile = std::make_unique<CRoleView>(m_host.get(), base(1, 1, uid), func(2));
        CRoleIconView icon(m_host.get(), base(1, 1, uid), func(2));
        QVERIFY(tile->localAudioEnable());
        // With true the request ends in the host's confirm view, with the uid and name. The call
        // with false is the one that stores the local mute.
        tile->MuteLocalAudio(true);
        QCOMPARE(m_host->confirms, (QList<QVariantList> { { uid, QString("Mia") } }));
        tile->MuteLocalAudio(false);
        icon.MuteLocalAudio(false);
        QVERIFY(!tile->localAudioEnable());
        QVERIFY(!icon.localAudioEnable());
        QVERIFY(CConfigManager::GetInstance()->IsUserMuted(kRoom, uid));
        QCOMPARE(lastSwitch("rtc.audio.mute_peer", uid), 1);
        // A new tile reads the choice back from the settings file.
        tile.reset(new CRoleView(m_host.get(), base(1, 1, uid), func(2)));
        QVERIFY(!tile->localAudioEnable());

        QJsonObject record;
        // The upload comes some time after the mute, so the server is asked again until the record
        // is there. The lambda is called within the expression because the macro evaluates it anew
        // at each try.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const PlainHttp::Reply r
                    = PlainHttp::request("127.0.0.1", m_server.port(), "GET", "/__analytics/events");
                for (const QJsonValue &v : QJsonDocument::fromJson(r.body).array()) {
                    const QJsonObject e = v.toObject().value("event").toObject();
                    if (e.value("eventName").toString() == "mute_student_av")
                        record = e.value("data").toObject();
                }
                return !record.isEmpty();
            }(),
            10000);
        QCOMPARE(record.value("mute_type").toString(), QString("audio"));
        // false says that the sound was switched off, by the signed-in user and for this classmate
        // in this room.
        QCOMPARE(record.value("mute_av_enable").toBool(), false);
        QCOMPARE(record.value("mute_source").toString(), QString("20001"));
        QCOMPARE(record.value("mute_target").toString(), QString::number(uid));
        QCOMPARE(record.value("room_id").toString(), kRoom);
        // The settings file serves the whole run, so the classmate is made audible again.
        CConfigManager::GetInstance()->SetMuteUser(kRoom, uid, true);
    }

    // A classmate the teacher keeps silent: the tile only toasts, and the
    // backdrop stores no mute either.
    void muteGuard()
    {
        const int uid = 32002;
        CConfigManager::GetInstance()->SetMuteUser(kRoom, uid, true);
        // The third argument of func() is the teacher's audio switch, off here; the local setting
        // is audible, so only the teacher's mute can block the call.
        CRoleView tile(m_host.get(), base(1, 1, uid), func(2, true, false));
        CRoleIconView icon(m_host.get(), base(1, 1, uid), func(2, true, false));
        tile.MuteLocalAudio(false);
        icon.MuteLocalAudio(false);
        // Both windows were asked but one toast came: the backdrop refuses without a word.
        QCOMPARE(m_host->toasts.size(), 1);
        QVERIFY(m_host->toasts.first().startsWith("Mia"));
        QVERIFY(tile.localAudioEnable());
        QVERIFY(icon.localAudioEnable());
        QVERIFY(!CConfigManager::GetInstance()->IsUserMuted(kRoom, uid));
    }

    void dragEnd_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("stage");
        QTest::addColumn<QRect>("design");
        QTest::addColumn<QString>("message");
        // At 600, 620 the 260 x 180 tile ends at 860, 800 and so lies wholly in the students'
        // strip; its rectangle returns to the seat. At 200, 300 it lies above the strip and stays
        // where it was dropped.
        QTest::newRow("inside home: snaps back")
            << QPoint(600, 620) << false << QRect(300, 610, 260, 180) << "";
        QTest::newRow("outside home")
            << QPoint(200, 300) << false << QRect(200, 300, 260, 180) << "SetVideoPos";
        QTest::newRow("outside home, stage mode")
            << QPoint(200, 300) << true << QRect(200, 300, 260, 180) << "upStage";
    }

    void dragEnd()
    {
        QFETCH(QPoint, to);
        QFETCH(bool, stage);
        QFETCH(QRect, design);
        QFETCH(QString, message);
        m_host->stage = stage;
        CRoleView tile(m_host.get(), base(eTeacherClient, eStudent, 33000), func(2));
        // The order of a real drag: the start reports true to the host, the window moves, and the
        // end reports false and decides where the tile stays.
        tile.windowDraged();
        tile.setPosition(to);
        tile.windowMoved(true);
        QCOMPARE(tile.designRect(), design);
        QCOMPARE(m_host->drags, (QList<bool> { true, false }));
        const QStringList sent = stage ? m_host->stageMsgs : m_host->single;
        if (message.isEmpty()) {
            // Snapping back may send one message or none; its content is left open.
            QVERIFY(m_host->single.size() <= 1);
        } else {
            QCOMPARE(sent.size(), 1);
            const QJsonObject o = QJsonDocument::fromJson(sent.first().toUtf8()).object();
            QCOMPARE(o.value("type").toString(), message);
            QCOMPARE(o.value("target").toInt(), 33000);
            // Only SetVideoPos is checked for its rectangle, which has to be in design
            // coordinates; for upStage the type and target are enough.
            if (message == "SetVideoPos")
                QCOMPARE(QRect(o.value("x").toInt(), o.value("y").toInt(), o.value("width").toInt(),
                               o.value("height").toInt()),
                         design);
        }
        QCOMPARE(tile.geometry().topLeft(), design.topLeft());
    }

    void setVideoPosOutOfRange()
    {
        CRoleView tile(m_host.get(), base(1, 1, 34000), func(2));
        CRoleIconView icon(m_host.get(), base(1, 1, 34000), func(2));
        // The rectangle reaches past the host on both axes, 1200 + 300 = 1500 over 1440 and 700 +
        // 200 = 900 over 810, and the tile has to take it unclipped.
        const QString msg
            = "{\"type\":\"SetVideoPos\",\"target\":34000,\"x\":1200,\"y\":700,\"width\":300,\"height\":200}";
        tile.ReceiveSingleMsg(msg);
        icon.ReceiveSingleMsg(msg);
        QCOMPARE(tile.geometry(), QRect(1200, 700, 300, 200));
        // The backdrop keeps its seat.
        QCOMPARE(icon.geometry(), QRect(300, 610, 260, 180));
    }

    void ignoredMessages_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("other target") << "{\"type\":\"AddTrophy\",\"target\":1}";
        // The closing brace is left out on purpose; type and target would otherwise fit.
        QTest::newRow("bad JSON") << "{\"type\":\"AddTrophy\",\"target\":35000";
        QTest::newRow("unknown type") << "{\"type\":\"Dance\",\"target\":35000}";
        QTest::newRow("target as text") << "{\"type\":\"AddTrophy\",\"target\":\"35000\"}";
    }

    void ignoredMessages()
    {
        QFETCH(QString, json);
        CRoleView tile(m_host.get(), base(1, 1, 35000), func(2));
        tile.ReceiveSingleMsg(json);
        QCOMPARE(tile.getTrophy(), 0);
        QCOMPARE(tile.designRect(), QRect(300, 610, 260, 180));
        // The same tile then accepts a well-formed message, which shows that the one before was
        // dropped for its content and not because the tile takes none.
        tile.ReceiveSingleMsg("{\"type\":\"AddTrophy\",\"target\":35000}");
        QCOMPARE(tile.getTrophy(), 1);
    }

    void backdropOfAStudentOffSeat()
    {
        CRoleView tile(m_host.get(), base(1, 1, 36000), func(-1));
        CRoleIconView icon(m_host.get(), base(1, 1, 36000), func(-1));
        QVERIFY(!tile.isVisible());
        // Seat 2 starts at 300 and index -1 at -540, which fits a step of 280 per seat (300 - 3 *
        // 280). The backdrop ends at -540 + 260 = -280, left of the host's edge, so it is out of
        // sight without being hidden.
        QCOMPARE(icon.designRect(), QRect(-540, 610, 260, 180));
    }

    void previewBindsTheCameraOnly()
    {
        {
            CRoleView own(m_host.get(), base(1, 1, 37000, true, true), func(1));
            CRoleView other(m_host.get(), base(1, 0, 37001, false, true), func(0));
            // One device test for two preview tiles: the own one starts the camera, the teacher's
            // binds nothing.
            QCOMPARE(count("startDeviceTest"), 1);
            QCOMPARE(count("setupRemoteVideo"), 0);
            QCOMPARE(count("setupLocalVideo"), 0);
            own.closeView();
            other.closeView();
        }
        // Checked after the block, when both tiles are closed and destroyed, so that the stop
        // counts whichever of the two steps makes it.
        QCOMPARE(count("stopDeviceTest"), 1);
        QCOMPARE(count("setupRemoteVideo"), 0);
    }

    void lowStudentLevelMutesStudents()
    {
        const QSharedPointer<StreamTypePolicy> policy = testApp()->center->GetStreamPolicy();
        QFile ini(ProgramCopy::folder() + "/config/interface.ini");
        // Appended, so that the server address written in initTestCase() stays; that text ends
        // with a line break, which puts the new section on its own line.
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("[performace]\nstudentLevel=-2\n");
        ini.close();
        policy->LoadLocalConfig();
        // Proves that the section and key, spelt as they are here, are the ones the policy reads;
        // without it the mute checks could fail for a reason hard to find.
        QCOMPARE(policy->GetLocalStudentLevel(), -2);
        CRoleView student(m_host.get(), base(1, 1, 38000), func(2));
        CRoleView teacher(m_host.get(), base(1, 0, 38001), func(0));
        // The first switch is read because the level has to act when the picture is bound. It
        // mutes the student and leaves the teacher's video on.
        QCOMPARE(firstSwitch("rtc.video.mute_peer", 38000), 1);
        QCOMPARE(firstSwitch("rtc.video.mute_peer", 38001), 0);
        // The policy object belongs to the shared data centre, so it is reset for the tests that
        // follow. The file keeps the added lines, and another LoadLocalConfig() would read -2
        // again.
        policy->Reset();
    }

    // Last: the tiles on the display, for the eye and for the picture check.
    void grabs()
    {
        CRoleIconView teacherIcon(m_host.get(), base(1, 0, 39000), func(0, false));
        CRoleIconView studentIcon(m_host.get(), base(1, 1, 39001), func(1, false));
        CRoleIconView presentIcon(m_host.get(), base(1, 1, 39002), func(2, true));
        CRoleView teacherTile(m_host.get(), base(0, 1, 39003), func(3, true, true, true));
        CRoleIconView offlineSeen(m_host.get(), base(0, 1, 39004), func(4, false));
        teacherTile.setNetworkGood(false);
        teacherTile.setVolume(200);
        // Gives the QML scenes time to load their pictures and draw before the screen is read.
        QTest::qWait(800);
        QVERIFY(notFlat(grab(&teacherIcon, "tile_teacher_leave.png")));
        QVERIFY(notFlat(grab(&studentIcon, "tile_student_offline_cn.png")));
        QVERIFY(notFlat(grab(&presentIcon, "tile_student_present.png")));
        QVERIFY(notFlat(grab(&teacherTile, "tile_teacher_client_student.png")));
        QVERIFY(notFlat(grab(&offlineSeen, "tile_student_offline_en.png")));
        teacherIcon.setClassState(ClassState_After);
        QTest::qWait(300);
        QVERIFY(notFlat(grab(&teacherIcon, "tile_teacher_class_over.png")));
        // The pixel check only says that something is drawn. The item's source tells which picture
        // it is, and for that the QML item has to keep this objectName.
        QQuickItem *picture = teacherIcon.rootObject()->findChild<QQuickItem *>("presencePicture");
        QVERIFY(picture);
        QVERIFY(picture->property("source").toString().endsWith("ClassWindow/video/teacher_class_over.png"));
    }
};

int main(int argc, char **argv)
{
    // Comes before the application object: when the program has been run again from its temporary
    // copy, this process only passes on the exit code.
    if (int rc; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    TestApp app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TovrelStudent"));
    // Declared after the application, so the test object and the host window it still holds are
    // destroyed first; a QWindow must not outlive the application.
    TestRoleView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_roleview.moc"
