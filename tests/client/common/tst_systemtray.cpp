// The tray icon on a display of its own: with no notification area every
// operation runs and no window appears; with Debian's trayer on the display
// the icon docks and showMessage opens a balloon with its title and text.
#include "TestEnv.h"

#include "common/KXSystemTrayIcon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>
#include <QtTest>

namespace {
QIcon testIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::darkCyan);
    QPainter painter(&pixmap);
    painter.fillRect(8, 8, 16, 16, Qt::yellow);
    return QIcon(pixmap);
}

QList<QWidget *> visibleWidgets()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            out << w;
    }
    return out;
}

QWidget *balloon()
{
    for (QWidget *w : visibleWidgets()) {
        if (QByteArray(w->metaObject()->className()) == "QBalloonTip")
            return w;
    }
    return nullptr;
}

QStringList labelTexts(QWidget *w)
{
    QStringList out;
    for (QLabel *label : w->findChildren<QLabel *>())
        out << label->text();
    return out;
}
} // namespace

class TestSystemTray : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void withoutNotificationArea();
    void docksInTrayer();
    void cleanupTestCase();

private:
    QProcess m_trayer;
};

void TestSystemTray::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
}

void TestSystemTray::withoutNotificationArea()
{
    KXSystemTrayIcon tray;
    QVERIFY(tray.trayIcon());
    QCOMPARE(tray.trayIcon()->toolTip(), QString("Tovrel"));
    QVERIFY(tray.trayIcon()->icon().pixmap(16, 16).isNull()); // no such image in the resources
    tray.setIcon(testIcon());
    tray.setToolTip("Tovrel online");
    QMenu menu;
    menu.addAction("Quit");
    tray.setContextMenu(&menu);
    tray.showMessage("The network is back", "Tovrel");
    QTest::qWait(500);
    QCOMPARE(tray.trayIcon()->toolTip(), QString("Tovrel online"));
    QCOMPARE(tray.trayIcon()->contextMenu(), &menu);
    QVERIFY(tray.trayIcon()->geometry().isEmpty());
    QVERIFY(visibleWidgets().isEmpty());
    for (QWindow *w : QGuiApplication::topLevelWindows())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
}

void TestSystemTray::docksInTrayer()
{
    if (QStandardPaths::findExecutable("trayer").isEmpty())
        QSKIP("trayer is needed");
    KXSystemTrayIcon tray;
    tray.setIcon(testIcon());

    // The notification area comes after the icon, as a panel that starts late.
    m_trayer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_trayer.start("trayer",
                   { "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                     "--transparent", "false", "--SetDockType", "false" });
    QVERIFY(m_trayer.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!tray.trayIcon()->geometry().isEmpty(), 10000);

    tray.showMessage("The network is not normal", "Tovrel notice", QSystemTrayIcon::Information, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(balloon() != nullptr, 5000);
    const QStringList texts = labelTexts(balloon());
    QVERIFY2(texts.contains("Tovrel notice"), qPrintable(texts.join('|')));
    QVERIFY2(texts.contains("The network is not normal"), qPrintable(texts.join('|')));
}

void TestSystemTray::cleanupTestCase()
{
    TestEnv::stopProcess(m_trayer);
}

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    // The icon goes through the X notification area (XEmbed), not a D-Bus
    // tray service of the machine.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestSystemTray test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_systemtray.moc"
