// The class window's join loading view on its real QML, driven by a
// stand-in door keeper: the window and the state follow the join signals,
// the dots run once a second, back and retry reach the door keeper.
#include "ClassViewStandIns.h"
#include "ClassWindow/CClassLoadingView.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "ViewTestSupport.h"
#include "common/CGlobalLanguage.h"

#include <QQmlContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using ViewTest::item;

// Each test builds its own view on the stack around the shared class window and door keeper. The
// view is gone when its test returns, so a signal emitted by the next test reaches that test's
// view alone.
class TestClassLoadingView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void construction();
    void finishCodes_data();
    void finishCodes();
    void stopHides();
    void dotsStepOncePerSecond();
    void backAndRetryReachTheDoorKeeper();
    void screenshots();

private:
    QQuickItem *root(CClassLoadingView &view) { return view.rootObject(); }
    // Reads the QML state of the root item; the idle state is the string "null", not an empty
    // value.
    QString state(CClassLoadingView &view) { return root(view)->property("state").toString(); }
    // The text as displayed, including any dots or padding added behind the progress text.
    QString shown(CClassLoadingView &view) { return item(view, "tips")->property("text").toString(); }

    // Parent of the views under test. As a member it outlives the local views, so they are
    // destroyed first and never deleted through their parent.
    StandInClassWindow m_classWindow;
    // Shared by the tests, so its log may hold calls from earlier ones.
    StandInDoorKeeper m_doorKeeper;
    QTemporaryDir m_dir;
};

void TestClassLoadingView::initTestCase()
{
    // Comes before the first view is built, as the views load their QML from qrc paths.
    initTovrelQmlResources();
    QVERIFY(CGlobalLanguage::installTranslation(1));
    m_classWindow.setGeometry(0, 0, 1440, 810);
    m_classWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_classWindow));
}

// Checks the view before any join signal: it has its QML, parent and door keeper, but stays hidden
// in the "null" state.
void TestClassLoadingView::construction()
{
    CClassLoadingView view(&m_classWindow, &m_doorKeeper);
    QVERIFY(view.rootObject());
    QCOMPARE(view.title(), QStringLiteral("ClassLoadingView"));
    QCOMPARE(view.parent(), &m_classWindow);
    QCOMPARE(view.modality(), Qt::NonModal);
    QCOMPARE(view.rootContext()->contextProperty("ClassroomDoorKeeper").value<QObject *>(), &m_doorKeeper);
    QCOMPARE(state(view), QStringLiteral("null"));
    QVERIFY(!view.isVisible());
}

void TestClassLoadingView::finishCodes_data()
{
    // Each row gives a finish code and what the view must show after it; finishCodes() runs once
    // per row.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("retry");
    QTest::addColumn<QString>("animation");
    QTest::addColumn<int>("boxHeight");
    const QString cry = "qrc:/qml/Loading/CryLoading.qml";
    // The rows sit on both sides of 1000: 999 and the negative -5 offer a retry in the taller 380
    // box, while 1000 and the larger codes show a plain failure in the 290 box.
    QTest::newRow("999 retry") << 999 << "retry" << true << true << cry << 380;
    QTest::newRow("-5 retry") << -5 << "retry" << true << true << cry << 380;
    QTest::newRow("1000 failure") << 1000 << "failure" << true << false << cry << 290;
    QTest::newRow("9999 download failure") << 9999 << "failure" << true << false << cry << 290;
    QTest::newRow("10003 download failure") << 10003 << "failure" << true << false << cry << 290;
    QTest::newRow("11000 failure") << 11000 << "failure" << true << false << cry << 290;
    // Success returns the view to idle: hidden, no animation and the box back at 290.
    QTest::newRow("0 success") << 0 << "null" << false << false << "" << 290;
}

// Takes the view through a start and then a finish with the row's code, checking the loading state
// in between so that the final values are known to come from the finish.
void TestClassLoadingView::finishCodes()
{
    QFETCH(int, code);
    QFETCH(QString, state);
    QFETCH(bool, visible);
    QFETCH(bool, retry);
    QFETCH(QString, animation);
    QFETCH(int, boxHeight);
    CClassLoadingView view(&m_classWindow, &m_doorKeeper);
    view.setGeometry(0, 0, 1440, 810);
    // The view must show even without a course object. It is checked straight after the emit, so
    // the reaction may not wait for the event loop.
    emit m_doorKeeper.signalJoinStarted(nullptr, false);
    QVERIFY(view.isVisible());
    // The fetched column state hides the helper of the same name, hence the this->.
    QCOMPARE(this->state(view), QStringLiteral("loading"));
    QCOMPARE(item(view, "animation")->property("source").toUrl(), QUrl("qrc:/qml/Loading/PlaneLoading.qml"));
    QVERIFY(ViewTest::object(view, "dotTimer")->property("running").toBool());

    const QString error = QString::fromUtf8("课件下载失败，请重试");
    emit m_doorKeeper.signalJoinFinished(code, error);
    QCOMPARE(view.isVisible(), visible);
    QCOMPARE(this->state(view), state);
    QCOMPARE(item(view, "retryButton")->isVisible(), retry);
    QCOMPARE(item(view, "animation")->property("source").toUrl(), QUrl(animation));
    QCOMPARE(item(view, "box")->height(), double(boxHeight));
    // The dot timer must stop for success and failure alike, or it would go on changing the final
    // text.
    QVERIFY(!ViewTest::object(view, "dotTimer")->property("running").toBool());
    // The error shows as it came, without dots.
    QCOMPARE(shown(view), code == 0 ? QString() : error);
}

// A stop must clear a view that is still showing a failure: code 3 leaves it up, then the stop
// hides it, resets the state and empties the text, so nothing old shows at the next join.
void TestClassLoadingView::stopHides()
{
    CClassLoadingView view(&m_classWindow, &m_doorKeeper);
    emit m_doorKeeper.signalJoinStarted(nullptr, true);
    emit m_doorKeeper.signalJoinProgress("checking");
    emit m_doorKeeper.signalJoinFinished(3, "failed");
    QVERIFY(view.isVisible());
    emit m_doorKeeper.signalJoinStoped();
    QVERIFY(!view.isVisible());
    QCOMPARE(state(view), QStringLiteral("null"));
    QCOMPARE(shown(view), QString());
}

void TestClassLoadingView::dotsStepOncePerSecond()
{
    CClassLoadingView view(&m_classWindow, &m_doorKeeper);
    const QString progress = QString::fromUtf8("课件下载中");
    emit m_doorKeeper.signalJoinStarted(nullptr, false);
    emit m_doorKeeper.signalJoinProgress(progress);
    // Ticks at 0, 1000, 2000 and 3000 ms: each read half-way between.
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        // The first wait of 500 ms puts the readings at about 500, 1500, 2500 and 3500 ms, as far
        // as possible from the ticks, so that a slightly late timer does not change the result.
        QTest::qWait(i == 0 ? 500 : 1000);
        seen << shown(view);
        if (i == 1)
            emit m_doorKeeper.signalJoinProgress(progress); // a new text keeps the dots' place
    }
    // The dots are padded with blanks to three characters, so the text keeps its length: the five
    // characters of progress always give eight.
    QCOMPARE(seen, (QStringList { progress + "   ", progress + ".  ", progress + ".. ", progress + "..." }));
}

void TestClassLoadingView::backAndRetryReachTheDoorKeeper()
{
    CClassLoadingView view(&m_classWindow, &m_doorKeeper);
    view.setGeometry(0, 0, 1440, 810);
    emit m_doorKeeper.signalJoinStarted(nullptr, false);
    // Code 999 is one that brings up the retry button; a code such as 1000 would leave nothing to
    // press.
    emit m_doorKeeper.signalJoinFinished(999, "timeout");
    // Mouse events and item positions need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The whole list of names is compared below, so calls left from earlier steps must go.
    m_doorKeeper.calls.clear();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, ViewTest::centreOf(item(view, "retryButton")));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, ViewTest::centreOf(item(view, "retryButton")));
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, ViewTest::centreOf(item(view, "backButton")));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, ViewTest::centreOf(item(view, "backButton")));
    // Checks the order as well as the calls, and waits in case they arrive through the event loop.
    QTRY_COMPARE(m_doorKeeper.calls.names, (QStringList { "RetryJoinCourse", "CancelJoinCourse" }));
}

void TestClassLoadingView::screenshots()
{
    CClassLoadingView view(&m_classWindow, &m_doorKeeper);
    view.setGeometry(0, 0, 1440, 810);
    emit m_doorKeeper.signalJoinStarted(nullptr, false);
    emit m_doorKeeper.signalJoinFinished(999, QString::fromUtf8("课件下载失败，请重试"));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage shot = ViewTest::grab(view, m_dir.path(), "class_loading_retry.png");
    // Tolerance 0: a single differing pixel is enough to show that something was drawn.
    QVERIFY(!ViewTest::flat(shot));
    const QString text = ViewTest::ocr(m_dir.filePath("class_loading_retry.png"));
    // An empty reading passes, since ocr() returns one when tesseract is missing; text that was
    // read must contain the word.
    QVERIFY2(text.isEmpty() || text.contains(QString::fromUtf8("下载")), qPrintable(text));
}

int main(int argc, char **argv)
{
    // The application must exist before the test object, whose members include a window, and must
    // outlive it.
    TestApp app(argc, argv);
    TestClassLoadingView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_classloadingview.moc"
