// The trophy celebration on its real QML: start and end signals once per
// start, the counters after the flights, a restart while running, the bar
// height and the window set-up.
#include "ClassViewStandIns.h"
#include "ClassWindow/CTrophyWidget.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "ViewTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using ViewTest::item;

class TestTrophyWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void construction();
    void noTargetsNoFlight();
    void rewardedSeatsCountUp();
    void restartWhileRunning();
    void lightTurnsOnlyDuringCelebration();
    void barHeightMovesTheDrawing();
    void screenshot();

private:
    // Reads the number the QML counter of that seat holds, with seats counted from 0 to 3 as in
    // the arrays given to showTrophy. It works for a hidden counter too, so visibility is checked
    // apart.
    int count(CTrophyWidget &w, int seat)
    {
        return item(w, QString("counter%1").arg(seat))->property("count").toInt();
    }
    bool counterShown(CTrophyWidget &w, int seat)
    {
        return item(w, QString("counter%1").arg(seat))->isVisible();
    }

    StandInClassWindow m_classWindow;
    QTemporaryDir m_dir;
};

// The celebration is made for a class window, which is therefore on the screen before the first
// case.
void TestTrophyWidget::initTestCase()
{
    initTovrelQmlResources();
    m_classWindow.setGeometry(0, 0, 1440, 810);
    m_classWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_classWindow));
}

void TestTrophyWidget::construction()
{
    CTrophyWidget w(&m_classWindow);
    QVERIFY(w.rootObject());
    QCOMPARE(w.title(), QStringLiteral("TrophyWindow"));
    // The class window is not the QObject parent, so the case alone owns the widget.
    QCOMPARE(w.parent(), nullptr);
    QCOMPARE(w.flags() & Qt::WindowType_Mask, Qt::SplashScreen);
    QCOMPARE(w.opacity(), 0.85);
    QCOMPARE(w.rootContext()->contextProperty("TrophyWindow").value<QObject *>(), &w);
    QVERIFY(!w.isVisible());
    // Our own chime is compiled in.
    QFile sound(":/Res/audio/perfect.wav");
    QVERIFY(sound.open(QIODevice::ReadOnly));
    // A wave file begins with these four bytes, so this also catches an empty or wrong file under
    // the right name.
    QVERIFY(sound.read(4) == "RIFF");
}

// Seats 0 and 1 are taken and already have 3 and 1 trophies, but no target is set. The celebration
// still runs from start to end, with no flying cup and no counter: targets decide that, not the
// counts.
void TestTrophyWidget::noTargetsNoFlight()
{
    CTrophyWidget w(&m_classWindow);
    w.setGeometry(0, 0, 1440, 810);
    QSignalSpy start(&w, &CTrophyWidget::startTrophyAnimation);
    QSignalSpy end(&w, &CTrophyWidget::endTrophyAnimation);
    const int sit[4] = { 1, 1, 0, 0 }, counts[4] = { 3, 1, 0, 0 }, targets[4] = { 0, 0, 0, 0 };
    w.showTrophy(sit, counts, targets);
    QVERIFY(w.isVisible());
    // The start signal is emitted inside showTrophy, as no events are processed between the call
    // and this check.
    QCOMPARE(start.size(), 1);
    bool flew = false;
    QElapsedTimer timer;
    timer.start();
    // Looks every 20 ms, and flew stays true once set, so a cup that appears only for a moment is
    // noticed. The 10 s limit ends the loop if the end signal never comes, and the next check then
    // fails.
    while (end.isEmpty() && timer.elapsed() < 10000) {
        QTest::qWait(20);
        for (int i = 0; i < 4; ++i)
            flew = flew || item(w, QString("flyer%1").arg(i))->isVisible() || counterShown(w, i);
    }
    QCOMPARE(end.size(), 1);
    QVERIFY(!flew);
    QVERIFY(!w.isVisible());
    // Leaves time for a second start or end signal that should not come.
    QTest::qWait(300);
    QCOMPARE(start.size(), 1);
    QCOMPARE(end.size(), 1);
}

// The counters start at the counts passed in and gain one for each targeted seat: seat 0 goes from
// 2 to 3, seat 3 from 5 to 6. Seats 1 and 2 have no target and show no counter.
void TestTrophyWidget::rewardedSeatsCountUp()
{
    CTrophyWidget w(&m_classWindow);
    w.setGeometry(0, 0, 1440, 810);
    QSignalSpy end(&w, &CTrophyWidget::endTrophyAnimation);
    const int sit[4] = { 1, 1, 1, 1 }, counts[4] = { 2, 0, 0, 5 }, targets[4] = { 1, 0, 0, 1 };
    QElapsedTimer timer;
    timer.start();
    w.showTrophy(sit, counts, targets);
    QCOMPARE(count(w, 0), 2);
    QCOMPARE(count(w, 3), 5);
    QVERIFY(counterShown(w, 0) && counterShown(w, 3));
    QVERIFY(!counterShown(w, 1) && !counterShown(w, 2));
    QTRY_COMPARE_WITH_TIMEOUT(end.size(), 1, 10000);
    // Two rewarded seats: two pauses of 500 ms in the sequence.
    QVERIFY2(timer.elapsed() >= 1000, qPrintable(QString::number(timer.elapsed())));
    // The count is waited for, since it may change a little after the end signal.
    QTRY_COMPARE(count(w, 3), 6);
    QCOMPARE(count(w, 0), 3);
}

// The second showTrophy replaces the first run: both announce a start, but only the second reaches
// its end.
void TestTrophyWidget::restartWhileRunning()
{
    CTrophyWidget w(&m_classWindow);
    w.setGeometry(0, 0, 1440, 810);
    QSignalSpy start(&w, &CTrophyWidget::startTrophyAnimation);
    QSignalSpy end(&w, &CTrophyWidget::endTrophyAnimation);
    const int sit[4] = { 1, 1, 1, 1 }, counts[4] = { 0, 1, 0, 0 }, targets[4] = { 0, 1, 0, 0 };
    w.showTrophy(sit, counts, targets);
    QTest::qWait(300);
    // Makes sure the first run is still going. Otherwise the next call would be a plain second
    // start and prove nothing about restarting.
    QVERIFY(end.isEmpty());
    w.showTrophy(sit, counts, targets);
    QTRY_COMPARE_WITH_TIMEOUT(end.size(), 1, 10000);
    // Long enough for a leftover end of the first run to show up as a second signal.
    QTest::qWait(1000);
    QCOMPARE(start.size(), 2);
    QCOMPARE(end.size(), 1);
}

// An animation left running in the hidden window would make every window of
// the scene graph sync each frame, the class page's among them.
void TestTrophyWidget::lightTurnsOnlyDuringCelebration()
{
    CTrophyWidget w(&m_classWindow);
    w.setGeometry(0, 0, 1440, 810);
    // Found by its objectName in the QML, so renaming it there makes the next check fail.
    QObject *turn = w.rootObject()->findChild<QObject *>("lightTurn");
    QVERIFY(turn);
    QVERIFY(!turn->property("running").toBool());
    QSignalSpy end(&w, &CTrophyWidget::endTrophyAnimation);
    // No seat is targeted, so the light is tied to the celebration itself and not to the flights.
    const int sit[4] = { 1, 0, 0, 0 }, counts[4] = { 1, 0, 0, 0 }, targets[4] = { 0, 0, 0, 0 };
    w.showTrophy(sit, counts, targets);
    QVERIFY(turn->property("running").toBool());
    QTRY_COMPARE_WITH_TIMEOUT(end.size(), 1, 10000);
    QVERIFY(!w.isVisible());
    QVERIFY(!turn->property("running").toBool());
}

void TestTrophyWidget::barHeightMovesTheDrawing()
{
    CTrophyWidget w(&m_classWindow);
    w.setGeometry(0, 0, 1440, 810);
    // Shown without showTrophy, so no celebration moves the drawing between the two measurements.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QQuickItem *design = item(w, "design");
    const double before = design->mapToScene(QPointF(0, 0)).y();
    w.setBarHeight(60);
    QCOMPARE(w.rootObject()->property("nBarHeight").toInt(), 60);
    // The drawing moves by half the bar height, 30 for a bar of 60, as it would when centred in
    // the space below the bar. Only the difference is compared, so its starting position does not
    // matter.
    QCOMPARE(design->mapToScene(QPointF(0, 0)).y() - before, 30.0);
}

void TestTrophyWidget::screenshot()
{
    CTrophyWidget w(&m_classWindow);
    w.setGeometry(0, 0, 1440, 810);
    const int sit[4] = { 1, 1, 1, 1 }, counts[4] = { 2, 4, 0, 5 }, targets[4] = { 1, 1, 0, 1 };
    w.showTrophy(sit, counts, targets);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(700); // the cup is up and the first cup flies
    const QImage shot = w.grabWindow();
    GrabKeep::keep(shot, "class_trophy.png");
    QQuickItem *cup = item(w, "cupGroup");
    // The cup's own rectangle is mapped to the window's coordinates, as the picture is cut in
    // those.
    const QRectF rect = cup->mapRectToScene(QRectF(0, 0, cup->width(), cup->height()));
    // A single-coloured cut would mean that the cup was not drawn, even if its item reports itself
    // as visible.
    QVERIFY(!ViewTest::flat(shot.copy(rect.toAlignedRect())));
}

// The app is created before the test object with its window member and outlives it.
int main(int argc, char **argv)
{
    TestApp app(argc, argv);
    TestTrophyWidget test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_trophywidget.moc"
