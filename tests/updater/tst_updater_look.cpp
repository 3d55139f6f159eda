// The updater window as a family sees it: shown on the display (Xvfb), grabbed
// and saved beside the build as updater-window-<state>.png, with a few
// pixels that must hold the artwork and the bar.
#include "GrabKeep.h"
#include "UpdaterRig.h"
#include "updater.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QtTest>

#include <atomic>

extern std::atomic<int> g_updaterProgress;

class TestUpdaterLook : public QObject
{
    Q_OBJECT
private slots:
    void look_data();
    void look();
};

void TestUpdaterLook::look_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("name");
    QTest::newRow("download") << "TovrelStudent" << -1 << "download";
    QTest::newRow("failed, teacher") << "TovrelTeacher" << 2 << "failed-teacher";
}

void TestUpdaterLook::look()
{
    QFETCH(QString, exe);
    QFETCH(int, failure);
    QFETCH(QString, name);
    updater u(QStringList { "updater", "-exe=" + exe }, false);
    u.buildWindow();
    QVERIFY(u.rootObject());
    QCOMPARE(u.size(), QSize(560, 300));
    emit u.beginDownload();
    g_updaterProgress = 60;
    if (failure >= 0)
        emit u.intallFailed(failure);
    u.show();
    QVERIFY(QTest::qWaitForWindowExposed(&u));
    QObject *bar = u.rootObject()->findChild<QObject *>("processBar");
    if (failure < 0)
        QTRY_COMPARE(bar->property("value").toInt(), 60);
    QTest::qWait(300);
    const QImage shot = u.grabWindow();
    g_updaterProgress = 0;
    QVERIFY(!shot.isNull());
    const QString file = QDir::temp().filePath(QStringLiteral("updater-window-%1.png").arg(name));
    QVERIFY(shot.save(file));
    QVERIFY(GrabKeep::keep(shot, QFileInfo(file).fileName()));

    // The window's rounded corners are clear.
    for (const QPoint corner : { QPoint(1, 1), QPoint(558, 1), QPoint(1, 298), QPoint(558, 298) })
        QVERIFY2(shot.pixelColor(corner).alpha() < 40,
                 qPrintable(shot.pixelColor(corner).name(QColor::HexArgb)));
    // The background picture is there: the sky is blue, not the clear colour.
    const QColor sky = shot.pixelColor(40, 60);
    QVERIFY2(sky.blue() > 120 && sky.red() < 120, qPrintable(sky.name()));
    // The retry button's orange plate after a failure, else the bar's orange
    // part left of its middle.
    const QColor orange = failure >= 0 ? shot.pixelColor(200, 170) : shot.pixelColor(200, 184);
    QVERIFY2(orange.red() > 200 && orange.green() > 100 && orange.blue() < 90, qPrintable(orange.name()));
}

int main(int argc, char **argv)
{
    // A real window on the display that the test runs under.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    Q_INIT_RESOURCE(updater);
    TestUpdaterLook t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_updater_look.moc"
