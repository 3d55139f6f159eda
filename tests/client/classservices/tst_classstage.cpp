// The class window's stage on real tiles and the real media engine: the
// stage layouts and their order, single messages and the trophy for one
// seat, the two interactive modes, the award picture rule on low memory and
// the course's face stickers through the media engine's sticker registry.
#include "../../client/agora/AgoraFixture.h"
#include "Agora/AgoraEngine.h"
#include "ClassWindow/CTrophyWidget.h"
#include "ClassWindowSuite.h"
#include "ClassWindowTestAccess.h"
#include "TestEnv.h"
#include "XLogFiles.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "services/ZorvanDataCenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

namespace {
using Access = ClassWindowTestAccess;
using Window = CCourvaleClassWindow;
constexpr int kSelf = 61001;
constexpr int kTeacher = 69000;

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject user(int target, QRect r, bool onStage, int index = 0)
{
    return { { "target", target },     { "x", r.x() },         { "y", r.y() },    { "width", r.width() },
             { "height", r.height() }, { "onStage", onStage }, { "index", index } };
}

// The uids of the tiles whose position changed, in the order they moved.
struct MoveLog
{
    QStringList order;
    // The tiles' native windows report their moves in the order they were
    // asked for.
    void watch(CRoleView *tile)
    {
        tile->parent()->create();
        tile->create();
        const int uid = tile->getUid();
        QObject::connect(tile, &QWindow::xChanged, tile, [this, uid] { order << QString::number(uid); });
    }
    // Forgets the moves of the windows' creation.
    void settle()
    {
        QTest::qWait(300);
        order.clear();
    }
};

QVariantList trophyArray(CTrophyWidget *view, const char *name)
{
    return view->rootObject()->property(name).toList();
}

// The uids whose remote picture the engine was told to hide (true) or show.
QStringList pictureSwitches()
{
    QStringList out;
    for (const QString &e : SimJournal::calls()) {
        if (!e.contains("rtc.video.mute_peer"))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(e.mid(e.indexOf('{')).toUtf8()).object();
        out << QStringLiteral("%1:%2")
                   .arg(qint64(o.value("uid").toDouble()))
                   .arg(o.value("mute").toBool() ? "off" : "on");
    }
    return out;
}
} // namespace

class TestClassStage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_logs;
    int m_logRound = 0;

    QString logFolder() const { return m_logs.filePath(QString("logs%1").arg(m_logRound)); }

    // Students in seats 1 to 3 and the teacher, the local user the student in seat 1.
    void seatClass(Window &w)
    {
        Access::enterClass(w);
        Access::setLocalUser(w, kSelf, Window::Role_Student);
        w.resize(1440, 810);
        Access::addTiles(w, tileBase(kTeacher, eTeacher), tileFunc(0));
        Access::addTiles(w, tileBase(kSelf, eStudent, true), tileFunc(1));
        Access::addTiles(w, tileBase(kSelf + 1, eStudent), tileFunc(2));
        Access::addTiles(w, tileBase(kSelf + 2, eStudent), tileFunc(3));
        for (CRoleView *view : Access::studentViews(w))
            view->resetVideoPos();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(ClassWindowSuite::prepare());
        // The sticker kit's data and one of the course's two stickers.
        QVERIFY(QDir().mkpath(CommonFunc::getFuAssetsDir()));
        QVERIFY(QFile::copy(TestEnv::binDir() + "/FuAssets/v3.bundle",
                            CommonFunc::getFuAssetsDir() + "v3.bundle"));
        QVERIFY(QFile::copy(TOVREL_DEMO_STICKER, CommonFunc::getPasterBundlePath(1001)));
        AgoraEngine *engine = AgoraEngine::GetInstance();
        QVERIFY(engine);
        engine->enbleVideoOberver();
        Window::memorySizeSource() = [] { return QStringLiteral("8.00 GB"); };
    }

    void init()
    {
        SimJournal::reset();
        ++classroomRound();
        xlog::setLevel(ClientLog::Debug);
        ++m_logRound;
        QVERIFY(xlog::appenderOpen(logFolder().toStdString(), "run__Student", std::string()));
    }

    void cleanup() { xlog::appenderClose(); }

    // Off-stage tiles first in message order, then on-stage tiles by
    // ascending index; a later entry with an index already taken replaces
    // the earlier tile, which then does not move; unknown targets skipped.
    void stageOrder_data()
    {
        QTest::addColumn<QJsonArray>("users");
        QTest::addColumn<QStringList>("moved");
        QTest::addColumn<bool>("status");
        // No x equals a default seat x: every positioned tile moves.
        const QRect a(350, 100, 260, 180), b(650, 100, 260, 180), c(950, 100, 260, 180), d(45, 610, 260, 180);
        QTest::newRow("indexes 2, 1 after the off-stage tiles")
            << QJsonArray { user(kSelf + 1, a, true, 2), user(kSelf, d, false), user(kSelf + 2, b, true, 1),
                            user(4242, c, true, 0) }
            << QStringList { QString::number(kSelf), QString::number(kSelf + 2), QString::number(kSelf + 1) }
            << true;
        QTest::newRow("a duplicate index keeps the later tile")
            << QJsonArray { user(kSelf + 1, a, true, 1), user(kSelf + 2, b, true, 1) }
            << QStringList { QString::number(kSelf + 2) } << false;
        QTest::newRow("the teacher's tile by its uid")
            << QJsonArray { user(kTeacher, c, true, 3), user(kSelf + 1, a, true, 1) }
            << QStringList { QString::number(kSelf + 1), QString::number(kTeacher) } << true;
    }

    void stageOrder()
    {
        QFETCH(QJsonArray, users);
        QFETCH(QStringList, moved);
        QFETCH(bool, status);
        Window w(nullptr, nullptr);
        seatClass(w);
        MoveLog log;
        for (int uid : { kTeacher, kSelf, kSelf + 1, kSelf + 2 })
            log.watch(Access::tile(w, uid));
        log.settle();
        w.onReceiveStageMsg({ json({ { "status", status }, { "users", users } }) });
        QTRY_COMPARE(log.order, moved);
        QCOMPARE(w.GetStageStatus(), status);
        // The stage flags follow: a student off the home strip is on stage.
        CRoleView *second = Access::tile(w, kSelf + 1);
        QCOMPARE(w.IsOnStage(second), moved.contains(QString::number(kSelf + 1)));
    }

    // stageForAward: off-stage tiles, then on-stage tiles, each in message
    // order; the stage flag stays.
    void stageForAward()
    {
        Window w(nullptr, nullptr);
        seatClass(w);
        MoveLog log;
        for (int uid : { kSelf, kSelf + 1, kSelf + 2 })
            log.watch(Access::tile(w, uid));
        log.settle();
        const QJsonArray users { user(kSelf + 2, QRect(900, 100, 260, 180), true),
                                 user(kSelf + 1, QRect(330, 610, 260, 180), false),
                                 user(kSelf, QRect(500, 100, 260, 180), true) };
        w.onStageForAward({ json({ { "users", users } }) });
        QTRY_COMPARE(
            log.order,
            (QStringList { QString::number(kSelf + 1), QString::number(kSelf + 2), QString::number(kSelf) }));
        QVERIFY(!w.GetStageStatus());
        w.onStageForAward({ 5 });
        const QStringList lines = XLogFiles::closeAndTake(logFolder());
        QCOMPARE(lines.filter("[REVNT] onStageForAward end").size(), 2);
    }

    // A trophy for one seat: before the channel is joined dropped whole; in
    // seat 5 the tiles count it without an animation; in seat 2 the
    // animation gets the seat flags, counts and the one target.
    void singleTrophy_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("seat");
        QTest::addColumn<int>("trophiesAfter");
        QTest::addColumn<bool>("animation");
        QTest::newRow("before the join") << false << 2 << 3 << false;
        QTest::newRow("seat 5") << true << 5 << 4 << false;
        QTest::newRow("seat 2") << true << 2 << 4 << true;
    }

    void singleTrophy()
    {
        QFETCH(bool, loggedIn);
        QFETCH(int, seat);
        QFETCH(int, trophiesAfter);
        QFETCH(bool, animation);
        Window w(nullptr, nullptr);
        Access::enterClass(w, loggedIn);
        Access::setLocalUser(w, kSelf, Window::Role_Student);
        Access::addTiles(w, tileBase(kSelf, eStudent, true), tileFunc(1, true, 1));
        CRoleView *target = Access::addTiles(w, tileBase(kSelf + 1, eStudent), tileFunc(seat, true, 3));
        QSignalSpy started(w.trophyWidget(), &CTrophyWidget::startTrophyAnimation);
        w.onReceiveSingleMsg({ json({ { "type", "AddTrophy" }, { "target", kSelf + 1 } }) });
        QCOMPARE(target->getTrophy(), trophiesAfter);
        QCOMPARE(Access::iconOf(w, kSelf + 1)->funcInfo().trophy, trophiesAfter);
        QCOMPARE(w.trophyWidget()->isVisible(), animation);
        if (animation) {
            QCOMPARE(trophyArray(w.trophyWidget(), "sitPos"), (QVariantList { 1, 1, 0, 0 }));
            QCOMPARE(trophyArray(w.trophyWidget(), "mulAnimatecount"), (QVariantList { 1, 3, 0, 0 }));
            QCOMPARE(trophyArray(w.trophyWidget(), "trophyTargets"), (QVariantList { 0, 1, 0, 0 }));
            QVERIFY(started.count() >= 1);
            // The animation mutes the student's microphone until it ends.
            QVERIFY(w.hasMuteReason(Window::MuteReason::TrophyAnimation));
            QSignalSpy ended(w.trophyWidget(), &CTrophyWidget::endTrophyAnimation);
            QTRY_VERIFY_WITH_TIMEOUT(ended.count() == 1, 15000);
            QVERIFY(!w.isLocalAudioMuted());
        }
    }

    // Modes other than 0 and 1 change nothing; "mode" missing is 0.
    void modes_data()
    {
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<int>("interactive");
        QTest::addColumn<int>("video");
        QTest::newRow("mode 2 refused") << QVariantList { QStringLiteral("{\"mode\": 2}") } << 1 << 1;
        QTest::newRow("mode missing") << QVariantList { QStringLiteral("{}") } << 0 << 0;
        QTest::newRow("not text") << QVariantList { 1 } << 1 << 1;
        QTest::newRow("mode as text") << QVariantList { QStringLiteral("{\"mode\": \"0\"}") } << 1 << 1;
        QTest::newRow("mode 0") << QVariantList { QStringLiteral("{\"mode\": 0}") } << 0 << 0;
    }

    void modes()
    {
        QFETCH(QVariantList, arguments);
        QFETCH(int, interactive);
        QFETCH(int, video);
        Window w(nullptr, nullptr);
        Access::enterClass(w);
        w.onInteractiveMode({ QStringLiteral("{\"mode\": 1}") });
        w.onVideoInteractiveMode({ QStringLiteral("{\"mode\": 1}") });
        QCOMPARE(int(w.interactiveMode()), 1);
        QSignalSpy changed(&w, &Window::interactiveModeChanged);
        w.onInteractiveMode(arguments);
        w.onVideoInteractiveMode(arguments);
        QCOMPARE(int(w.interactiveMode()), interactive);
        QCOMPARE(int(w.videoInteractiveMode()), video);
        QCOMPARE(changed.count(), interactive == 1 ? 0 : 1);
    }

    // The award picture rule: on a low device, in award mode with the own
    // tile on stage, every student tile's picture goes off.
    void awardPicture_data()
    {
        QTest::addColumn<QString>("memory");
        QTest::addColumn<bool>("iniLow");
        QTest::addColumn<bool>("ownOnStage");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("teacherClient");
        QTest::addColumn<QStringList>("switches");
        const QString a = QString::number(kSelf + 1), b = QString::number(kSelf + 2);
        QTest::newRow("3 GB, own tile on stage, mode 1")
            << "3.00 GB" << false << true << 1 << false << QStringList { a + ":off", b + ":off" };
        QTest::newRow("3 GB, own tile at home, mode 1")
            << "3.00 GB" << false << false << 1 << false << QStringList { a + ":on", b + ":on" };
        QTest::newRow("3 GB, own tile on stage, mode 0")
            << "3.00 GB" << false << true << 0 << false << QStringList { a + ":on", b + ":on" };
        QTest::newRow("8 GB, switch off") << "8.00 GB" << false << true << 1 << false << QStringList {};
        QTest::newRow("8 GB, switch on")
            << "8.00 GB" << true << true << 1 << false << QStringList { a + ":off", b + ":off" };
        QTest::newRow("a teacher client") << "3.00 GB" << false << true << 1 << true << QStringList {};
    }

    void awardPicture()
    {
        QFETCH(QString, memory);
        QFETCH(bool, iniLow);
        QFETCH(bool, ownOnStage);
        QFETCH(int, mode);
        QFETCH(bool, teacherClient);
        QFETCH(QStringList, switches);
        QFile ini(ProgramCopy::folder() + "/config/interface.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QByteArray("[region]\ndomain=http://127.0.0.1:9\nAs_Low_Device_When_Award=")
                  + (iniLow ? "1" : "0") + "\n");
        ini.close();
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        Window::memorySizeSource() = [memory] { return memory; };

        Window w(nullptr, nullptr);
        seatClass(w);
        if (teacherClient)
            Access::setLocalUser(w, kTeacher, Window::Role_Teacher);
        Access::tile(w, kSelf)->SetVideoPos(500, ownOnStage ? 100 : 610, 260, 180);
        w.onInteractiveMode({ json({ { "mode", mode } }) });
        SimJournal::reset();
        w.CheckAwardVideoState();
        // The own tile has no remote picture to switch.
        QCOMPARE(pictureSwitches(), switches);
        Window::memorySizeSource() = [] { return QStringLiteral("8.00 GB"); };
    }

    // Award mode registers the course's stickers; the one whose bundle is
    // missing is left out of "resource".
    void stickers()
    {
        Window w(nullptr, nullptr);
        Access::enterClass(w);
        ZorvanPaster present, missing;
        present.pasterId = 1001;
        missing.pasterId = 1002;
        Access::setPasters(w, { present, missing });
        w.onInteractiveMode({ QStringLiteral("{\"mode\": 1}") });
        const QStringList lines = XLogFiles::closeAndTake(logFolder());
        const QStringList told = lines.filter("[CLIENT] Tell server local pasterResource:");
        QCOMPARE(told.size(), 1);
        // The indented JSON runs on over the following lines.
        QString text = told.first().mid(told.first().indexOf('{'));
        for (int i = lines.indexOf(told.first()) + 1; i < lines.size() && !text.endsWith('}'); ++i)
            text += lines.at(i);
        const QJsonObject value = QJsonDocument::fromJson(text.toUtf8()).object();
        QCOMPARE(value.value("resource").toArray(), (QJsonArray { 1001 }));

        QVERIFY(value.contains("userId"));
        QVERIFY(!lines.filter("bundle file not exist, register failed.").isEmpty());
    }
};

CLASS_WINDOW_SUITE_MAIN(TestClassStage)

#include "tst_classstage.moc"
