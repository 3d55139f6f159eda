// The lobby's web windows on the school server's https pages with the real
// web engine, all in one process: the rank state and the back button, an
// expired sign-in, the page's log lines, malformed calls, the class-join
// close, and the token kept out of the log. The engine trusts the server's
// test authority through a temporary HOME whose NSS database holds it.
#include "BaseWindow/CCommonPopup.h"
#include "GrabKeep.h"
#include "ProgramCopy.h"
#include "QCefView.h"
#include "SchoolServer.h"
#include "XLogFiles.h"
#include "app/CCorvaleApp.h"
#include "lobby/CCourvaleMainWindow.h"
#include "lobby/web/ArdmoorAccess.h"
#include "lobby/web/RankLevelWindow.h"
#include "lobby/web/StageTestWindow.h"
#include "services/ZorvanDataCenter.h"
#include "services/analytics/KXActionRecordManager.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const int kLoad = 30000; // the first start of the engine takes a moment
// The &, + and = must be encoded on a page URL, giving tok%26en%2B9%3Dx. The last test looks for
// both forms in the log.
const char kToken[] = "tok&en+9=x";

// True only for a program that started, ended within 30 seconds, did not crash and returned 0. The
// exit code is read last because it means nothing after a crash.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

// The tests share one lobby window and its web windows. Each has to leave them closed, the return
// box hidden and the log open, since the next one starts from there.
class TestLobbyWebPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void unfinishedRankAsksFirst();
    void finishedOrNoKeyCloses();
    void tokenInvalidClosesAndTellsTheLobby_data();
    void tokenInvalidClosesAndTellsTheLobby();
    void pageLogIsOneCappedLine();
    void malformedCallsAreIgnored();
    void classJoinClosesWithoutRefresh();
    void partnerPageClosesOnTheReturnBoxNo();
    void tokenNeverReachesTheLog();

private:
    void setRankUrl(const QString &query);
    QString page(const QString &path) const { return m_server.httpsUrl() + "/pages/" + path; }
    // This closes the log, so a test that calls it must call reopenLog before anything else is to
    // be logged.
    QString takeLog() { return XLogFiles::closeAndTake(m_logs.path()).join('\n'); }
    void reopenLog() { QVERIFY(xlog::appenderOpen(m_logs.path().toStdString(), "web", std::string())); }

    SchoolServer m_server;
    QTemporaryDir m_logs;
    QString m_allLog;
    std::unique_ptr<CCourvaleMainWindow> m_window;
};

void TestLobbyWebPages::initTestCase()
{
    QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
    KXActionRecordManager::stop();
    QVERIFY(m_server.start(true));
    // Chromium reads the user's NSS database (HOME set by main).
    const QString db = QDir::homePath() + "/.pki/nssdb";
    QVERIFY(QDir().mkpath(db));
    // An empty password keeps the tool and the engine from asking for one, which would stall an
    // unattended run.
    QVERIFY(run("certutil", { "-N", "-d", "sql:" + db, "--empty-password" }));
    // The flags "C,," trust the authority for issuing TLS server certificates and for nothing
    // else. Without this entry the engine would refuse the school server's pages.
    QVERIFY(run("certutil",
                { "-A", "-d", "sql:" + db, "-n", "tovrel-test", "-t", "C,,", "-i", m_server.caFile() }));

    const QSharedPointer<ZorvanDataCenter> center = CCorvaleApp::instance()->dataCenter();
    const QJsonObject login { { "userId", 20001 }, { "passToken", kToken } };
    center->SetUserLoginInfo(QString::fromUtf8(QJsonDocument(login).toJson()));
    // Opened before the windows are made, so the log holds their lines from the start. The last
    // test relies on the page URLs being in it.
    reopenLog();
    m_window.reset(new CCourvaleMainWindow);
    m_window->Init();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(m_window->rankLevelWindow() && m_window->stageTestWindow());
    // The lobby QML sets the zoom when the window takes its size.
    m_window->setZoom(m_window->width() / 1920.0);
    QCOMPARE(m_window->rankLevelWindow()->geometry(), QRect(QPoint(0, 0), m_window->size()));
}

void TestLobbyWebPages::cleanupTestCase()
{
    m_window.reset();
}

// Call it before startRank, which takes the address from the user information set here.
void TestLobbyWebPages::setRankUrl(const QString &query)
{
    const QJsonObject info { { "rankLevelUrl", page("ranklevel") + query } };
    CCorvaleApp::instance()->dataCenter()->SetUserInfo(QString::fromUtf8(QJsonDocument(info).toJson()));
}

void TestLobbyWebPages::unfinishedRankAsksFirst()
{
    RankLevelWindow *rank = m_window->rankLevelWindow();
    setRankUrl("?state=TESTING&token=");
    QSignalSpy refreshed(rank, &RankLevelWindow::signalRefreshCourses);
    rank->startRank();
    QVERIFY(rank->isVisible());
    // The empty token item at the end of the query is filled with the encoded token, and the state
    // item before it stays.
    QVERIFY(rank->defaultUrl().endsWith("&token=tok%26en%2B9%3Dx"));
    // The flag turns false only when the page's TESTING state has come through, so this also waits
    // for the page to load.
    QTRY_VERIFY_WITH_TIMEOUT(!rank->rankFinished(), kLoad);
    rank->returnClicked();
    QVERIFY(m_window->GetReturnMessageBox()->isVisible());
    QVERIFY(rank->isVisible());
    // The box's No closes the visible window; the others stay closed.
    emit m_window->GetReturnMessageBox()->signalClickNo();
    QVERIFY(!rank->isVisible());
    QVERIFY(!rank->cefWindow());
    QCOMPARE(refreshed.size(), 1);
    // The signal was emitted by hand and no button was pressed, so the box is hidden here. The
    // next test expects it not to be visible.
    m_window->GetReturnMessageBox()->hide();
}

void TestLobbyWebPages::finishedOrNoKeyCloses()
{
    for (const QString &last : { QString("FINISH"), QString("none") }) {
        RankLevelWindow *rank = m_window->rankLevelWindow();
        setRankUrl("?state=TESTING," + last);
        rank->startRank();
        // Waiting for false first makes sure the true that follows comes from the page's second
        // state, not from a value that was there before it loaded.
        QTRY_VERIFY_WITH_TIMEOUT(!rank->rankFinished(), kLoad);
        QTRY_VERIFY_WITH_TIMEOUT(rank->rankFinished(), kLoad);
        // With the rank finished the window closes at once and the return box is not shown.
        rank->returnClicked();
        QVERIFY(!m_window->GetReturnMessageBox()->isVisible());
        QVERIFY(!rank->isVisible());
    }
}

void TestLobbyWebPages::tokenInvalidClosesAndTellsTheLobby_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("with prompt") << "?invalid=Bye"
                                 << "Bye";
    // An empty prompt from the page is replaced by the client's own text, which asks the user to
    // sign in again.
    QTest::newRow("without") << "?invalid=" << QString::fromUtf8("登陆信息已过期，请重新登陆");
}

void TestLobbyWebPages::tokenInvalidClosesAndTellsTheLobby()
{
    QFETCH(QString, query);
    StageTestWindow *stage = m_window->stageTestWindow();
    QSignalSpy told(m_window.get(), &CCourvaleMainWindow::signalTokenInvalid);
    stage->startStageTest(page("stagetest") + query);
    QVERIFY(stage->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, kLoad);
    QTEST(told.first().at(0).toString(), "prompt");
    QVERIFY(!stage->isVisible());
}

void TestLobbyWebPages::pageLogIsOneCappedLine()
{
    StageTestWindow *stage = m_window->stageTestWindow();
    // The page logs a text with a line break followed by what looks like a client line. Its
    // TESTING state tells the test that the page is running.
    stage->startStageTest(page("stagetest?crlf=1&state=TESTING"));
    QTRY_VERIFY_WITH_TIMEOUT(!stage->rankFinished(), kLoad);
    stage->stopStageTestNoRefresh();
    const QString log = takeLog();
    // Taking the log removes this part from what the last test would read, so it is kept here.
    m_allLog += log;
    reopenLog();
    const QStringList forged = log.split('\n').filter("forged");
    // Two lines would mean that the break got through and the page had written a log line of its
    // own. The two spaces in the check below stand for the CR and the LF.
    QCOMPARE(forged.size(), 1);
    QVERIFY2(forged.first().contains("[WEBLOG] first  [CLIENT] forged third"), qPrintable(forged.first()));
}

void TestLobbyWebPages::malformedCallsAreIgnored()
{
    // A valid rank state, calls with no, two or a non-text argument, then a
    // valid expired sign-in: only the valid two act.
    StageTestWindow *stage = m_window->stageTestWindow();
    QSignalSpy told(m_window.get(), &CCourvaleMainWindow::signalTokenInvalid);
    stage->startStageTest(page("stagetest?bad=1"));
    QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, kLoad);
    QCOMPARE(told.first().at(0).toString(), QString("after bad"));
    // The state set before the malformed calls is still in force, so none of them changed it.
    QVERIFY(!stage->rankFinished());
    QVERIFY(!stage->isVisible());
}

void TestLobbyWebPages::classJoinClosesWithoutRefresh()
{
    RankLevelWindow *rank = m_window->rankLevelWindow();
    setRankUrl("?state=TESTING");
    QSignalSpy refreshed(rank, &RankLevelWindow::signalRefreshCourses);
    rank->startRank();
    QTRY_VERIFY_WITH_TIMEOUT(!rank->rankFinished(), kLoad);
    rank->stopRankNoRefresh();
    QVERIFY(!rank->isVisible());
    QVERIFY(!rank->cefWindow());
    // Stopping a window that is already closed must not send the refresh that the first call left
    // out.
    rank->stopRank();
    QCOMPARE(refreshed.size(), 0);
}

void TestLobbyWebPages::partnerPageClosesOnTheReturnBoxNo()
{
    ArdmoorAccess *partner = m_window->ardmoorAccess();
    RankLevelWindow *rank = m_window->rankLevelWindow();
    StageTestWindow *stage = m_window->stageTestWindow();
    // The rank and stage windows are watched too, because the box's No signal must not make the
    // hidden ones close and refresh.
    QSignalSpy rankRefreshed(rank, &RankLevelWindow::signalRefreshCourses);
    QSignalSpy stageRefreshed(stage, &StageTestWindow::signalRefreshCourses);
    partner->openUrl(page("partner?state=TESTING"));
    QVERIFY(partner->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!partner->rankFinished(), kLoad);
    // The state can arrive before the page is painted, so the grab of the whole screen waits half
    // a second more.
    QTest::qWait(500);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QVERIFY(GrabKeep::keep(screen, "lobbyweb-partner.png"));
    partner->returnClicked();
    QVERIFY(m_window->GetReturnMessageBox()->isVisible());
    QVERIFY(partner->isVisible());
    emit m_window->GetReturnMessageBox()->signalClickNo();
    QVERIFY(!partner->isVisible());
    QVERIFY(!partner->cefWindow());
    // Only the visible window acted.
    QCOMPARE(rankRefreshed.size(), 0);
    QCOMPARE(stageRefreshed.size(), 0);
    m_window->GetReturnMessageBox()->hide();
}

void TestLobbyWebPages::tokenNeverReachesTheLog()
{
    const QString log = m_allLog + takeLog();
    reopenLog();
    // The log must hold the page addresses and the mask first. In a log without any URL the three
    // checks below would pass and prove nothing.
    QVERIFY2(log.contains("m_sDefaultUrl:https://127.0.0.1"), qPrintable(log.left(3000)));
    QVERIFY(log.contains("token=************"));
    QVERIFY(!log.contains(kToken));
    QVERIFY(!log.contains("tok%26en"));
    QVERIFY(!log.contains("tok&en"));
}

int main(int argc, char **argv)
{
    int rc = 0;
    if (ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    QTemporaryDir home;
    // Set after the relaunch and before the engine starts, so that this process looks for the
    // certificate database in the temporary home. That folder is declared before the application
    // and so outlives it.
    qputenv("HOME", home.path().toUtf8());
    QCefView::initializeBeforeApplication();
    CCorvaleApp app(argc, argv);
    TestLobbyWebPages test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lobbywebpages.moc"
