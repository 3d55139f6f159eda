// The media engine's events relayed by the class window to the tiles and to
// our courseware page: the network-quality rule and its period, the roles
// that show and send it, speaking volumes, first frames and participants
// leaving. The events are raised through the RTC layer's own test controls
// on its event thread and reach the window through the media engine's
// signals, connected as the channel join connects them.
#include "../agora/AgoraFixture.h"
#include "Agora/AgoraEngine.h"
#include "ClassFixture.h"
#include "ClassWindow/CRoleIconView.h"
#include "ClassWindow/CRoleView.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>

namespace {
// Both roles share this builder because their entries differ only in two key names: the teacher's
// uses teacherId and teacherName, a student's studentId and studentName. Everyone it makes is
// online with audio and video on.
QJsonObject person(const char *idKey, const char *nameKey, int uid, const QString &name, int index)
{
    // The two switches are objects holding a "value" key, not bare booleans.
    auto on = [](bool b) { return QJsonObject { { "value", b } }; };
    return QJsonObject { { idKey, uid },     { nameKey, name },           { "index", index },
                         { "online", true }, { "audioEnable", on(true) }, { "videoEnable", on(true) } };
}

// The order of the students matters: Mia comes first, so studentViews().at(0) is her tile and
// at(1) is Leo's. The tests index the tiles this way and address people by the uids 3001, 20001
// and 20002 given here.
QString classState()
{
    const QJsonObject state {
        { "teacher", person("teacherId", "teacherName", 3001, "Ava", 0) },
        { "students",
          QJsonArray { person("studentId", "studentName", 20001, "Mia", 1),
                       person("studentId", "studentName", 20002, "Leo", 2) } },
    };
    return QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
}

// Gives an invalid QVariant when there is no view or its QML root is not loaded. toBool() then
// reads false and toInt() reads 0.
QVariant rootProperty(QQuickView *view, const char *name)
{
    return view && view->rootObject() ? view->rootObject()->property(name) : QVariant();
}

// The arguments are one JSON array with an element for each callback argument. A result other than
// 0 fails the test, but QCOMPARE returns only from this helper, so the calling test runs on to its
// next line.
void raise(const char *callback, const QByteArray &arguments)
{
    QCOMPARE(SimJournal::control()->raise(callback, arguments.constData()), 0);
}
} // namespace

// One fixture serves the whole suite, while each test builds its own window and leaves the class
// before that window goes out of scope.
class TestClassRelays : public QObject
{
    Q_OBJECT

    ClassFixture f;

    // A class with the teacher's and two students' tiles, Mia (20001) the
    // local user, connected to the engine's signals, the quality period 1 s.
    void startClass(CCourvaleClassWindow &window, CCourvaleClassWindow::RoleType role)
    {
        // A fresh window has a period of 10; with 1 here, a wait of 1100 ms is enough to pass it.
        ZorvanServerTriggers triggers;
        triggers.networkPeriod = 1;
        window.SetServerTriggers(triggers);
        window.show();
        QVERIFY(ClassFixture::join(window));
        // 20001 is Mia's uid in classState(), which makes the first student tile the local user's
        // own, whatever role is passed.
        window.setLocalUser(20001, role);
        ClassFixture::call(window, "'WsClassState', " + ClassFixture::jsText(classState()));
        // The tests take tiles by index without checking the list, so both student tiles must
        // exist before this returns.
        QTRY_COMPARE(window.studentViews().size(), 2);
        // Needed for the quality tests: once this flag is off, network quality events are neither
        // shown nor sent, as qualityOncePerPeriod() checks at its end.
        window.setLoginClassRoom(true);
        AgoraEngine *engine = AgoraEngine::GetInstance();
        // The engine is a single instance used by each test in turn. Qt drops these connections
        // when the window is destroyed, so an event raised in a later test reaches only that
        // test's window.
        connect(engine, &AgoraEngine::audioVolumeIndication, &window,
                &CCourvaleClassWindow::onAudioVolumeIndication);
        connect(engine, &AgoraEngine::networkQuality, &window, &CCourvaleClassWindow::onNetworkQuality);
        connect(engine, &AgoraEngine::firstLocalVideoFrame, &window,
                &CCourvaleClassWindow::onFirstLocalVideoFrame);
        connect(engine, &AgoraEngine::firstRemoteVideoFrameDrawn, &window,
                &CCourvaleClassWindow::onFirstRemoteVideoFrame);
        connect(engine, &AgoraEngine::userOffline, &window, &CCourvaleClassWindow::onUserOffline);
        connect(engine, &AgoraEngine::userJoined, &window, &CCourvaleClassWindow::onUserJoined);
    }
    // Reads what the page recorded in lesson.events and turns each SendNetworkQuality value into
    // JSON text. A detail that has a success key gets the prefix "success ", so an expected string
    // without it also proves that the key was absent. The comparison is textual, hence "quality"
    // stands before "uid" in the expected values.
    static QStringList qualityValues(CCourvaleClassWindow &window)
    {
        return ClassFixture::js(
                   window,
                   "lesson.events.filter(function (e) { return e.name === 'SendNetworkQuality'; })"
                   ".map(function (e) { return ('success' in e.detail ? 'success ' : '') + "
                   "JSON.stringify(e.detail.value); })")
            .toStringList();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(f.start());
        QVERIFY(AgoraEngine::GetInstance());
    }
    void cleanupTestCase() { f.stop(); }
    // The log counts in framesAndPresence() are exact, so lines left by an earlier test must not
    // be counted.
    void init() { f.clearLog(); }

    // The sums in the row names fit weights of 0.2 for tx and 0.8 for rx: (1,2) gives 0.2 + 1.6 =
    // 1.8 and (2,4) gives 0.4 + 3.2 = 3.6. Good means strictly below 3, so (3,3) is bad. With
    // zeroBad set, a zero makes the result bad even though (0,1) sums to only 0.8.
    void qualityRule_data()
    {
        QTest::addColumn<bool>("zeroBad");
        QTest::addColumn<int>("tx");
        QTest::addColumn<int>("rx");
        QTest::addColumn<bool>("good");
        QTest::newRow("(1,2) 1.8 < 3") << true << 1 << 2 << true;
        QTest::newRow("(2,4) 3.6") << true << 2 << 4 << false;
        QTest::newRow("(0,1) zero is bad") << true << 0 << 1 << false;
        QTest::newRow("(0,1) zeroBad off") << false << 0 << 1 << true;
        QTest::newRow("(3,3) exactly 3") << true << 3 << 3 << false;
    }

    void qualityRule()
    {
        QFETCH(bool, zeroBad);
        QFETCH(int, tx);
        QFETCH(int, rx);
        QFETCH(bool, good);
        ClassNetworkConfig config;
        // Only this field is varied; the weights and the limit keep their defaults.
        config.zeroBad = zeroBad;
        QCOMPARE(CCourvaleClassWindow::networkQualityGood(config, tx, rx), good);
        // Parsed before comparing, so the order of the keys in the text does not matter here.
        QCOMPARE(
            QJsonDocument::fromJson(CCourvaleClassWindow::networkQualityValue(20001, good).toUtf8()).object(),
            (QJsonObject { { "uid", 20001 }, { "quality", good } }));
    }

    // Drives the rule through four events: a bad one after the period, a good one too early, a
    // good one after the period, and a bad one off the channel. Each differs from what is shown at
    // that moment, so an event wrongly applied would be noticed.
    void qualityOncePerPeriod()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        startClass(window, CCourvaleClassWindow::Role_Student);
        CRoleView *own = window.studentViews().at(0);
        CRoleIconView *ownIcon = window.studentIconViews().at(0);
        // Longer than the 1 s period, so the first event is not held back by it.
        QTest::qWait(1100);
        // Uid 0 stands for the local user, and the value sent to the page carries the real uid
        // 20001. The pair (2,4) is rated bad.
        raise("onNetworkQuality", "[0, 2, 4]");
        QTRY_COMPARE(qualityValues(window).size(), 1);
        QCOMPARE(qualityValues(window).first(), QString("{\"quality\":false,\"uid\":20001}"));
        QCOMPARE(rootProperty(own, "bNetwork").toBool(), false);
        QCOMPARE(rootProperty(ownIcon, "bNetwork").toBool(), false);
        // Only the local user's tile and icon follow the event; Leo's tile keeps its initial true.
        QCOMPARE(rootProperty(window.studentViews().at(1), "bNetwork").toBool(), true);
        // Within the period: only stored.
        raise("onNetworkQuality", "[0, 1, 2]");
        // An absence is checked here, so the event gets time to arrive, yet 300 ms still lies
        // inside the period.
        QTest::qWait(300);
        QCOMPARE(qualityValues(window).size(), 1);
        QCOMPARE(rootProperty(own, "bNetwork").toBool(), false);
        // The next one after the period.
        QTest::qWait(900);
        raise("onNetworkQuality", "[0, 1, 2]");
        QTRY_COMPARE(qualityValues(window).size(), 2);
        QCOMPARE(qualityValues(window).last(), QString("{\"quality\":true,\"uid\":20001}"));
        QTRY_COMPARE(rootProperty(own, "bNetwork").toBool(), true);
        QCOMPARE(rootProperty(ownIcon, "bNetwork").toBool(), true);
        // Off the channel: nothing.
        window.setLoginClassRoom(false);
        // With the period over as well, the missing third value can only come from the flag
        // switched off above.
        QTest::qWait(1100);
        raise("onNetworkQuality", "[0, 2, 4]");
        QTest::qWait(300);
        QCOMPARE(qualityValues(window).size(), 2);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    // The local uid stays 20001 in both rows, yet as a teacher the result shows on the teacher's
    // tile and not on the student tile with that uid. An observer neither shows nor sends.
    void rolesThatShowAndSend_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("teacherTileChanged");
        QTest::addColumn<bool>("ownTileChanged");
        QTest::newRow("teacher") << int(CCourvaleClassWindow::Role_Teacher) << true << true << false;
        QTest::newRow("observer") << int(CCourvaleClassWindow::Role_Observer) << false << false << false;
    }

    void rolesThatShowAndSend()
    {
        QFETCH(int, role);
        QFETCH(bool, sent);
        QFETCH(bool, teacherTileChanged);
        QFETCH(bool, ownTileChanged);
        CCourvaleClassWindow window(nullptr, nullptr);
        startClass(window, CCourvaleClassWindow::RoleType(role));
        QTest::qWait(1100);
        raise("onNetworkQuality", "[0, 2, 4]");
        // A fixed wait instead of a retry, because the observer row expects that nothing happens.
        QTest::qWait(500);
        QCOMPARE(qualityValues(window).size(), sent ? 1 : 0);
        // bNetwork starts as true and (2,4) is bad, so a tile that changed reads false; hence the
        // negation.
        QCOMPARE(rootProperty(window.teacherView(), "bNetwork").toBool(), !teacherTileChanged);
        QCOMPARE(rootProperty(window.teacherIconView(), "bNetwork").toBool(), !teacherTileChanged);
        QCOMPARE(rootProperty(window.studentViews().at(0), "bNetwork").toBool(), !ownTileChanged);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    void volumes()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        startClass(window, CCourvaleClassWindow::Role_Student);
        // Uid 0 is the local user; a uid without a tile is ignored.
        raise("onAudioVolumeIndication", "[[[3001, 120], [0, 80], [9999, 50]], 200]");
        QTRY_COMPARE(rootProperty(window.teacherView(), "nVolume").toInt(), 120);
        QCOMPARE(rootProperty(window.teacherIconView(), "nVolume").toInt(), 120);
        QTRY_COMPARE(rootProperty(window.studentViews().at(0), "nVolume").toInt(), 80);
        QCOMPARE(rootProperty(window.studentIconViews().at(0), "nVolume").toInt(), 80);
        // No retry is needed: the volumes of the same event have already reached the other tiles.
        QCOMPARE(rootProperty(window.studentViews().at(1), "nVolume").toInt(), 0);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    void framesAndPresence()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        startClass(window, CCourvaleClassWindow::Role_Student);
        raise("onFirstRemoteVideoFrame", "[3001, 640, 360, 15]");
        QTRY_VERIFY(window.firstRemoteFrame(3001));
        // One line comes from the window's handler and one for the tile's frame; a count of
        // exactly 1 also rules out repeats.
        QTRY_COMPARE(f.logCount("[CLIENT] onFirstRemoteVideoFrame uid:3001"), 1);
        QTRY_COMPARE(f.logCount("[CLIENT] onVideoFrame uid:3001"), 1);
        // The local event carries no uid, so the window has to supply 20001 itself.
        raise("onFirstLocalVideoFrame", "[640, 360, 10]");
        QTRY_COMPARE(f.logCount("[CLIENT] onVideoFrame uid:20001"), 1);
        // The next class state shows the frame the teacher's tile already had.
        ClassFixture::call(window, "'WsClassState', " + ClassFixture::jsText(classState()));
        QTRY_COMPARE(f.logCount("[CLIENT] onResponseGetClassState update 3001's video frame"), 1);
        raise("onUserJoined", "[20002, 30]");
        raise("onUserOffline", "[3001, 0]");
        QTRY_VERIFY(!window.firstRemoteFrame(3001));
        // Without a tile: the flag is cleared all the same, nothing else happens.
        raise("onFirstRemoteVideoFrame", "[5555, 640, 360, 15]");
        QTRY_VERIFY(window.firstRemoteFrame(5555));
        raise("onUserOffline", "[5555, 1]");
        QTRY_VERIFY(!window.firstRemoteFrame(5555));
        // A participant leaving sets the flag to false but keeps the entry, which is why the two
        // queries are separate.
        QVERIFY(window.hasFirstRemoteFrameEntry(5555));
        // No frame was ever reported for 6666, yet leaving creates an entry for it. The test waits
        // for that entry, since a false flag alone would not show that the event had arrived.
        raise("onUserOffline", "[6666, 1]");
        QTRY_VERIFY(window.hasFirstRemoteFrameEntry(6666));
        QVERIFY(!window.firstRemoteFrame(6666));
        QCOMPARE(f.logCount("[CLIENT] onVideoFrame uid:5555"), 0);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }
};

CLASS_FIXTURE_MAIN(TestClassRelays)

#include "tst_classrelays.moc"
