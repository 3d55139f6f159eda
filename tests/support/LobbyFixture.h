#pragma once

#include "Agora/AgoraEngine.h"
#include "GrabKeep.h"
#include "ProgramCopy.h"
#include "QCefView.h"
#include "QuickInput.h"
#include "SchoolServer.h"
#include "ScreenCheck.h"
#include "app/CCorvaleApp.h"
#include "common/CConfigManager.h"
#include "common/SystemHelper.h"
#include "lobby/CAccountManager.h"
#include "lobby/CClassManager.h"
#include "lobby/CCourvaleMainWindow.h"
#include "lobby/JQmlTableModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

// The real lobby for the screen suites, on a display: the suite runs from a
// temporary program folder with settings of its own (its main calls
// ProgramCopy::relaunch and makes a CCorvaleApp, QApplication platform left
// as the display gives it), the school server with its demo data on
// loopback, the application's own start sequence up to the lobby window on
// the SMS sign-in page, and the start chain settled through the settings
// (the feature guide marked, the devices stored, the advert switched off),
// so that a signed-in lobby shows no popup of its own. Only for suites that
// link the client library; header only, like TestApp.h. GUI thread.
//
// In initTestCase: QVERIFY(lobby.start()); then signIn() where the suite
// needs the demo student signed in, signOut() to return to the SMS page.
class LobbyFixture
{
public:
    static constexpr const char *kPhone = "13800000001";
    static constexpr const char *kPassword = "demo1234";

    SchoolServer &server() { return m_server; }
    CCorvaleApp *app() const { return CCorvaleApp::instance(); }
    CCourvaleMainWindow *window() const { return app() ? app()->mainWindow() : nullptr; }
    CAccountManager *account() const { return window() ? window()->accountManager() : nullptr; }
    QQuickItem *frame() const { return window() ? window()->rootObject() : nullptr; }

    // Server, settings, the start sequence, the lobby window shown on the
    // SMS page and the start chain settled. False with a warning on failure.
    // `https`: as under ./run, the client reaches the server's HTTPS port and
    // trusts its test authority through CURL_CA_BUNDLE (set here, before the
    // application starts its worker).
    bool start(bool https = false)
    {
        if (!app()) {
            qWarning("LobbyFixture: the suite's main makes no CCorvaleApp");
            return false;
        }
        if (!m_server.start(https) || !writeInterfaceIni(https))
            return false;
        if (https)
            qputenv("CURL_CA_BUNDLE", QFile::encodeName(m_server.caFile()));
        app()->start();
        if (!QTest::qWaitFor([this] { return window() != nullptr; }, 30000)) {
            qWarning("LobbyFixture: no init answer, no lobby window");
            return false;
        }
        if (!QTest::qWaitForWindowExposed(window()))
            return false;
        settleStartChain();
        if (!waitSmsPage())
            return false;
        // The dialling codes arrived (the sign-in root asks for them).
        return QTest::qWaitFor([this] { return account()->get_phone_prefix_model()->rowCount() > 10; },
                               10000);
    }

    // The start chain finds nothing to show: the feature guide's pictures
    // marked as seen, the devices in use stored as the last checked ones, the
    // seed's advert (id 7) switched off, and the guide video marked played, so
    // that its mask covers no lobby and no browser engine plays it (its own
    // suite clears the mark).
    void settleStartChain()
    {
        CConfigManager *config = CConfigManager::GetInstance();
        // The names of qml/common/FeatureGuideView.qml's pictures.
        config->SetStageAnimation(QStringLiteral("guide_book(2, 0, 25, 1)"));
        config->SetStageAnimation(QStringLiteral("guide_reload(2, 0, 25, 1)"));
        AgoraEngine *engine = AgoraEngine::GetInstance();
        config->SetLastEquipInfo(QString::fromStdWString(CSystemHelper::GetMacAddress()),
                                 engine ? engine->getVideoDevice() : QString(),
                                 engine ? engine->getPlayoutDevice() : QString(),
                                 engine ? engine->getRecordingDevice() : QString());
        config->EnableAd(7, false);
        config->SetGuideVideoPlayed(true);
    }

    // The view loader shows the lobby view / the SMS sign-in page, its
    // transition over.
    bool lobbyShown() { return item(QStringLiteral("mainWindow")) != nullptr && !transformRunning(); }
    bool smsPageShown() { return pageSettled(QStringLiteral("accountLoginViewVRFY")) && !transformRunning(); }
    bool waitLobby(int ms = 30000)
    {
        return QTest::qWaitFor([this] { return lobbyShown(); }, ms);
    }
    bool waitSmsPage(int ms = 30000)
    {
        return QTest::qWaitFor([this] { return smsPageShown(); }, ms);
    }
    bool waitPage(const QString &name, int ms = 15000)
    {
        return QTest::qWaitFor([&] { return pageSettled(name); }, ms);
    }

    // The demo student signed in by password through the controller, the
    // lobby view shown and (dismissTips) the class tip closed.
    bool signIn(bool dismissTips = true)
    {
        if (lobbyShown())
            return true;
        if (!waitSmsPage())
            return false;
        QSignalSpy answer(account(), &CAccountManager::responseLogIn);
        account()->LogIn(QString::fromLatin1(kPhone), QString::fromLatin1(kPassword), QStringLiteral("86"),
                         QStringLiteral("中国"));
        return answer.wait(30000) && answer.first().at(0).toInt() == 0 && waitLobby()
            && (!dismissTips || dismissClassTips());
    }

    // The demo lesson starts within the preparation time, so the class tip
    // comes with the first reminder pass after the lobby's start chain; it is
    // closed as a child closes it, so that it covers nothing. True when no
    // tip came within 3 s or the tip went.
    bool dismissClassTips()
    {
        QQuickItem *lobby = item(QStringLiteral("mainWindow"));
        if (!lobby || !QTest::qWaitFor([lobby] { return lobby->property("updateInited").toBool(); }, 15000))
            return false;
        if (!QTest::qWaitFor([this] { return item(QStringLiteral("classTipsOverlay")) != nullptr; }, 3000))
            return true;
        QQuickItem *close = item(QStringLiteral("classTipsOverlay"))
                                ->findChild<QQuickItem *>(QStringLiteral("closeButton"));
        return QuickInput::click(window(), close)
            && QTest::qWaitFor([this] { return item(QStringLiteral("classTipsOverlay")) == nullptr; }, 5000);
    }

    // Back to the SMS page through the controller.
    bool signOut()
    {
        if (smsPageShown())
            return true;
        if (item(QStringLiteral("mainWindow"))) {
            QSignalSpy out(account(), &CAccountManager::responseLogOut);
            account()->LogOut();
            if (!out.wait(30000))
                return false;
        }
        return waitSmsPage();
    }

    // The visible item of that object name in the lobby window.
    QQuickItem *item(const QString &name) const
    {
        return window() ? ScreenCheck::findItem(window(), name) : nullptr;
    }
    QVariant prop(const QString &name, const char *property) const
    {
        QQuickItem *i = item(name);
        return i ? i->property(property) : QVariant();
    }

    // The lobby view of the signed-in child.
    QQuickItem *lobbyView() const { return item(QStringLiteral("mainWindow")); }
    // Nothing above the lobby swallows clicks: start animation, loading
    // views, popups and toast are over.
    bool settled(int ms = 15000)
    {
        return QTest::qWaitFor([this] { return lobbyView() && !lobbyView()->property("blocked").toBool(); },
                               ms);
    }
    // The screen of that root name shown for that list type, settled. Every
    // new timetable within the preparation time brings the class tip again;
    // it is closed as a child closes it.
    bool waitScreen(int type, const QString &rootName)
    {
        return QTest::qWaitFor(
                   [&] {
                       return window() && int(window()->classManager()->showType()) == type
                           && item(rootName) != nullptr;
                   },
                   15000)
            && settled() && dismissClassTips() && settled();
    }
    // From the map, the lesson list of the stage at that place (left to
    // right): a click on an opaque pixel of its picture, the sand below it.
    bool openStage(int index)
    {
        if (!waitScreen(CClassManager::MAIN_LIST, QStringLiteral("mainLevelListView")))
            return false;
        const QList<QQuickItem *> stages
            = ScreenCheck::visibleItems(lobbyView(), QStringLiteral("stagePicture"));
        if (index >= stages.size())
            return false;
        QQuickItem *stage = stages.at(index);
        const QPoint sand = stage->mapToScene(QPointF(stage->width() / 2, stage->height() * 0.72)).toPoint();
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, sand);
        return waitScreen(CClassManager::MAIN_DETAIL_LIST, QStringLiteral("mainDetailListView"));
    }

    bool click(const QString &name) { return QuickInput::click(window(), item(name)); }
    // Clicks into the field, empties it and types.
    bool typeInto(const QString &name, const QString &text)
    {
        QQuickItem *i = item(name);
        if (!i || !click(name))
            return false;
        i->setProperty("text", QString());
        typeText(text);
        return true;
    }
    void typeText(const QString &text) { QuickInput::typeText(window(), text); }

    // The last SMS code the server sent to the phone.
    QString smsCode(const QString &phone)
    {
        return QJsonDocument::fromJson(m_server.request("GET", "/__sms?phone=" + phone.toUtf8()))
            .object()
            .value(QStringLiteral("code"))
            .toString();
    }

    // Each named text reads back from its crop of the grab as it stands;
    // the first that does not is the answer (empty when all do). Small
    // Chinese lines read best with "chi_sim+eng".
    QString unreadText(const QImage &grab, const QStringList &names,
                       const QString &languages = QStringLiteral("eng+chi_sim"))
    {
        for (const QString &name : names) {
            const QString expected = ScreenCheck::comparable(prop(name, "text").toString());
            const QImage crop = ScreenCheck::crop(grab, window(), name);
            GrabKeep::keep(crop, QStringLiteral("lobby-crop-") + name + QStringLiteral(".png"));
            const QString read = ScreenCheck::readText(crop, languages);
            if (expected.isEmpty() || read != expected)
                return QStringLiteral("%1: read \"%2\", shows \"%3\"").arg(name, read, expected);
        }
        return QString();
    }
    // The first named picture that is missing or of one colour (empty when
    // all show artwork).
    QString flatPicture(const QImage &grab, const QStringList &names)
    {
        for (const QString &name : names) {
            const QImage crop = ScreenCheck::crop(grab, window(), name);
            if (crop.isNull() || ScreenCheck::isOneColour(crop))
                return name;
        }
        return QString();
    }

private:
    bool writeInterfaceIni(bool https)
    {
        const QByteArray ini = "[region]\ndomain=" + (https ? m_server.httpsUrl() : m_server.url()).toUtf8()
            + "\n[account]\nmobileWebHost=127.0.0.1:"
            + QByteArray::number(https ? m_server.httpsPort() : m_server.port())
            + "\n[analytics]\nsendInterval=100\n";
        QFile file(ProgramCopy::folder() + QStringLiteral("/config/interface.ini"));
        return QDir().mkpath(QFileInfo(file).absolutePath()) && file.open(QIODevice::WriteOnly)
            && file.write(ini) == ini.size();
    }
    bool transformRunning() const
    {
        QObject *transform
            = frame() ? frame()->findChild<QObject *>(QStringLiteral("viewTransform")) : nullptr;
        return transform && transform->property("running").toBool();
    }
    bool pageSettled(const QString &name) const
    {
        QQuickItem *page = item(name);
        QQuickItem *stack = item(QStringLiteral("accountStack"));
        return page && stack && !stack->property("busy").toBool() && qFuzzyCompare(page->opacity(), 1.0)
            && qFuzzyCompare(page->scale(), 1.0);
    }

    SchoolServer m_server;
};

// The main of a suite in the real lobby: it runs from a copy of the program
// folder, with the browser engine set up before the application as the
// client does.
#define LOBBY_TEST_MAIN(TestClass)                                                                           \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        int rc = 0;                                                                                          \
        if (ProgramCopy::relaunch(argc, argv, &rc))                                                          \
            return rc;                                                                                       \
        QCefView::initializeBeforeApplication();                                                             \
        CCorvaleApp app(argc, argv);                                                                         \
        QCoreApplication::setApplicationName("TovrelStudent");                                               \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
