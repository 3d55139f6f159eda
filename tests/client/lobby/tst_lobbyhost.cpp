// The contract between the lobby window and its QML, from the C++ side: a
// main-window base loads MainFrame.qml from the resources, finds the quit
// popup by its object name and calls its function, and sets the root's
// guide-video switch, as the lobby window does.
#include "BaseWindow/CBaseWindow.h"
#include "BaseWindow/WindowUrls.h"
#include "GrabKeep.h"
#include "LobbyMocks.h"
#include "TovrelQmlResources.h"
#include "common/CConfigManager.h"

#include <QApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

class TestLobbyHost : public QObject
{
    Q_OBJECT
private slots:
    // The resources have to be registered before the window loads MainFrame.qml from them.
    void initTestCase() { initTovrelQmlResources(); }
    void quitPopupAndGuideSwitch();
};

void TestLobbyHost::quitPopupAndGuideSwitch()
{
    QTemporaryDir dir;
    CBaseWindow window(nullptr, false);
    Journal journal;
    // The mock keeps the window's engine pointer and writes Zoom through it, so the window is
    // declared first and outlives it.
    MockMainView mainView(&journal, window.engine());
    MockAccountMgr account(&journal);
    MockClassMgr classes(&journal);
    MockEquipMgr equip(&journal);
    CConfigManager config(dir.filePath("TovrelStudent.config"));
    QQmlContext *c = window.rootContext();
    c->setContextProperty("MainView", &mainView);
    c->setContextProperty("AccountMgr", &account);
    c->setContextProperty("ClassMgr", &classes);
    c->setContextProperty("EquipMgr", &equip);
    c->setContextProperty("ConfigMgr", &config);
    // The context properties must be in place by now, because the bindings in MainFrame.qml look
    // these names up while it loads.
    window.setSource(getQmlUrl("MainFrame.qml"));
    QVERIFY2(window.rootObject(), qPrintable(window.errors().value(0).toString()));
    window.resize(1440, 810);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!journal.argsOf("MainView.setZoom").isEmpty());
    // Both sides of the window are three quarters of 1920 by 1080, hence 0.75. The last call
    // counts, since earlier sizes may have left entries of their own.
    QCOMPARE(journal.argsOf("MainView.setZoom").last().toList().value(0).toDouble(), 0.75);

    QObject *quit = window.rootObject()->findChild<QObject *>("quitAppPopup");
    QVERIFY(quit);
    QVERIFY(!quit->property("visible").toBool());
    QVariant ignored;
    // An untyped QML function is seen from C++ as taking and returning QVariant; with other
    // argument types the call would not be matched and invokeMethod would return false.
    QVERIFY(QMetaObject::invokeMethod(quit, "showPopupView", Q_RETURN_ARG(QVariant, ignored),
                                      Q_ARG(QVariant, QVariant(true))));
    QVERIFY(quit->property("visible").toBool());
    // setProperty returns true only for a property the root really declares; an unknown name would
    // become a dynamic property and return false.
    QVERIFY(window.rootObject()->setProperty("bShowGuideVideo", true));
    QCOMPARE(window.rootObject()->property("bShowGuideVideo").toBool(), true);
    QImage grab;
    // The assignment sits inside the retry, so the grab is repeated until one is not null and that
    // image is kept.
    QTRY_VERIFY(!(grab = window.grabWindow()).isNull());
    GrabKeep::keep(grab, QStringLiteral("lobby_host_quit.png"));
}

QTEST_MAIN(TestLobbyHost)
#include "tst_lobbyhost.moc"
