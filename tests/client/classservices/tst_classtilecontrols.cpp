// The class window's tile controls on real tiles and the real media engine:
// the mute reasons of the local microphone (trophy animation, background
// play, notice sound) as the engine's calls show them.
#include "../../client/agora/AgoraFixture.h"
#include "Agora/AgoraEngine.h"
#include "ClassWindow/CTrophyWidget.h"
#include "ClassWindowTestAccess.h"
#include "ProgramCopy.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "common/CGlobalLanguage.h"
#include "services/ZorvanDataCenter.h"

#include <QtTest>

namespace {
using Access = ClassWindowTestAccess;
using Reason = CCourvaleClassWindow::MuteReason;
constexpr int kSelf = 52001;

// The local microphone switches the engine was asked for, in order.
QStringList micSwitches()
{
    QStringList out;
    for (const QString &e : SimJournal::calls()) {
        if (e.contains("rtc.audio.mute_me"))
            out << (e.contains("\"rtc.audio.mute_me\": true") ? "mute" : "open");
    }
    return out;
}

QString backgroundPlay(int target, bool enable)
{
    return QStringLiteral("{\"targetid\": %1, \"enable\": %2}").arg(target).arg(enable ? "true" : "false");
}
} // namespace

class TestClassTileControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Nothing here talks to a server; a region on loopback all the same.
        QFile ini(ProgramCopy::folder() + "/config/interface.ini");
        QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[region]\ndomain=http://127.0.0.1:9\n");
        ini.close();
        initTovrelQmlResources();
        QVERIFY(CGlobalLanguage::installTranslation(1));
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        QVERIFY(AgoraEngine::GetInstance());
    }

    void init() { SimJournal::reset(); }

    // Steps: "trophy+", "trophy-" (the trophy view's signals), "bg+", "bg-"
    // (the page's background play for the local user), "notice+", "notice-".
    void muteReasons_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<bool>("mutedAtEnd");
        QTest::newRow("trophy alone")
            << QStringList { "trophy+", "trophy-" } << QStringList { "mute", "open" } << false;
        QTest::newRow("trophy ends during background play")
            << QStringList { "bg+", "trophy+", "trophy-" } << QStringList { "mute" } << true;
        QTest::newRow("background ends during notice, then notice")
            << QStringList { "notice+", "bg+", "bg-", "notice-" } << QStringList { "mute", "open" } << false;
        QTest::newRow("all three overlap")
            << QStringList { "trophy+", "notice+", "bg+", "trophy-", "notice-", "bg-" }
            << QStringList { "mute", "open" } << false;
        QTest::newRow("a second start of one reason, one end")
            << QStringList { "bg+", "bg+", "bg-" } << QStringList { "mute", "open" } << false;
        QTest::newRow("an end without a start") << QStringList { "notice-" } << QStringList {} << false;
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

        Access::setLocalUser(window, kSelf, CCourvaleClassWindow::Role_Student);
        window.onBackgroundPlayMuteAll({ backgroundPlay(kSelf, true) });
        window.setMuteReason(Reason::NoticeSound, true);
        QVERIFY(window.hasMuteReason(Reason::BackgroundPlay));
        Access::leave(window);
        QVERIFY(!window.isLocalAudioMuted());
        QCOMPARE(micSwitches(), (QStringList { "mute", "open" }));
    }

    // Wrong or unparsable arguments change nothing.
    void backgroundPlayArguments_data()
    {
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("none") << QVariantList {};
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
        QVERIFY(!window.isLocalAudioMuted());
        QCOMPARE(micSwitches(), QStringList {});
    }
};

int main(int argc, char **argv)
{
    if (int rc; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    TestApp app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TovrelStudent"));
    TestClassTileControls test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_classtilecontrols.moc"
