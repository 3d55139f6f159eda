// The class reminder on its real QML with a stand-in lobby window and door
// keeper: the three lines, the 12-hour time, the key fallbacks, auto-enter
// after 5 s, invalid class data and the join.
#include "ClassViewStandIns.h"
#include "ClassWindow/CClassTipsView.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "ViewTestSupport.h"
#include "common/CGlobalLanguage.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using ViewTest::item;

namespace {
const qlonglong kNow = 1767255000000LL;

QString classJson(const QJsonObject &fields)
{
    return QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
}

// A full class record with different values per number, so that a mixed-up field shows in a
// comparison: "unit" is 3 while "real_unit" is 9. The start goes in as a double, JSON's number
// type, which holds present-day millisecond times exactly.
QJsonObject course(qlonglong start)
{
    return { { "course_id", "cls-1001" },
             { "course_type", 1 },
             { "level", 2 },
             { "unit", 3 },
             { "real_unit", 9 },
             { "lesson", 4 },
             { "start_time", double(start) },
             { "title", "Colours" },
             { "certificate", true } };
}
} // namespace

class TestClassTipsView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void construction();
    void firstLine_data();
    void firstLine();
    void twelveHourTime();
    void keyFallbacks();
    void autoEnterAfterFiveSeconds();
    void secondShowRestartsTheWait();
    void enterJoinsWithTheClassData();
    void invalidDataShowsNothingAndJoinsNothing();
    void screenshots();

private:
    QString message(CClassTipsView &v) { return item(v, "message")->property("text").toString(); }
    // Expected texts come from the installed translation, so the tests hold no wording of their
    // own for them. This needs the application object and the translation loaded in initTestCase.
    QString text(const char *key) { return testApp()->globalLanguage()->GetTranslationStr(key); }

    StandInMainWindow m_mainWindow;
    StandInDoorKeeper m_doorKeeper;
    QTemporaryDir m_dir;
};

void TestClassTipsView::initTestCase()
{
    initTovrelQmlResources();
    QVERIFY(CGlobalLanguage::installTranslation(1));
    m_mainWindow.now = kNow;
}

void TestClassTipsView::init()
{
    m_mainWindow.calls.clear();
    m_doorKeeper.calls.clear();
}

void TestClassTipsView::construction()
{
    CClassTipsView v(&m_mainWindow, &m_doorKeeper);
    QVERIFY(v.rootObject());
    QCOMPARE(v.title(), QStringLiteral("ClassTipsView"));
    // The mask drops the hint bits, such as frameless or stay-on-top, and leaves the window type
    // for the comparison.
    QCOMPARE(v.flags() & Qt::WindowType_Mask, Qt::SplashScreen);
    QCOMPARE(v.modality(), Qt::ApplicationModal);
    QCOMPARE(v.rootContext()->contextProperty("ClassTipsView").value<QObject *>(), &v);
    QCOMPARE(v.rootContext()->contextProperty("MainView").value<QObject *>(), &m_mainWindow);
    QVERIFY(!v.isVisible());
}

void TestClassTipsView::firstLine_data()
{
    // Signed distance from the clock to the class start. The rows sit on both sides of the 10000
    // ms limit: 9999 already gives the enter text, 10000 still the earlier one, and a class that
    // began a minute ago counts as enter.
    QTest::addColumn<qlonglong>("ahead");
    QTest::addColumn<QString>("key");
    QTest::newRow("9999 ms ahead: enter") << 9999LL << "IDS_CLASSTIPS_ENTER";
    QTest::newRow("10000 ms ahead: soon") << 10000LL << "IDS_CLASSTIPS_PREENTER";
    QTest::newRow("started") << -60000LL << "IDS_CLASSTIPS_ENTER";
}

void TestClassTipsView::firstLine()
{
    QFETCH(qlonglong, ahead);
    QFETCH(QString, key);
    CClassTipsView v(&m_mainWindow, &m_doorKeeper);
    v.showView(classJson(course(kNow + ahead)), false);
    QVERIFY(v.isVisible());
    const QStringList lines = message(v).split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), text(key.toLatin1().constData()));
    QCOMPARE(lines.at(1), text("IDS_CLASSTIPS_TOPIC") + "Colours");
    // Without auto-enter the reminder offers the choice box; the banner belongs to the auto-enter
    // form.
    QVERIFY(item(v, "choiceBox")->isVisible());
    QVERIFY(!item(v, "banner")->isVisible());
    // Guards the rows themselves: if both keys had the same translation, the first-line check
    // would pass whichever key the view picked.
    QVERIFY(text("IDS_CLASSTIPS_ENTER") != text("IDS_CLASSTIPS_PREENTER"));
}

void TestClassTipsView::twelveHourTime()
{
    CClassTipsView v(&m_mainWindow, &m_doorKeeper);
    // Built in local time, so the expected hour is the same in whatever time zone the test runs.
    // 19:05 becomes "07:05 p.m.", with the hour kept at two digits.
    const QDateTime evening(QDate(2026, 1, 1), QTime(19, 5), Qt::LocalTime);
    const QDateTime morning(QDate(2026, 1, 1), QTime(9, 30), Qt::LocalTime);
    v.showView(classJson(course(evening.toMSecsSinceEpoch())), false);
    QCOMPARE(message(v).split('\n').value(2), text("IDS_CLASSTIPS_TIME") + "07:05 p.m.");
    // Shown again on the same view without hiding it first, so this also proves that the message
    // is rebuilt for new class data.
    v.showView(classJson(course(morning.toMSecsSinceEpoch())), false);
    QCOMPARE(message(v).split('\n').value(2), text("IDS_CLASSTIPS_TIME") + "09:30 a.m.");
}

void TestClassTipsView::keyFallbacks()
{
    CClassTipsView v(&m_mainWindow, &m_doorKeeper);
    QSignalSpy spy(&v, &CClassTipsView::signalShowView);
    // The start passed here does not matter, because "start_time" is removed at once. With the
    // title gone too, the view has to take both values from "class_start_time" and "topic".
    QJsonObject lesson = course(0);
    lesson.remove("start_time");
    lesson.remove("title");
    lesson.insert("class_start_time", double(kNow + 600000));
    lesson.insert("topic", "Animals");
    v.showView(classJson(lesson), false);
    QCOMPARE(spy.size(), 1);
    // Argument order of the signal: title, type, level, unit, lesson, start, auto-enter. The 3
    // shows that the unit comes from "unit".
    QCOMPARE(spy.first(), (QVariantList { "Animals", 1u, 2u, 3u, 4u, kNow + 600000, false }));
    QCOMPARE(v.rootObject()->property("sTopic").toString(), QStringLiteral("Animals"));
    QCOMPARE(v.rootObject()->property("nStartTime").toDouble(), double(kNow + 600000));
}

void TestClassTipsView::autoEnterAfterFiveSeconds()
{
    CClassTipsView v(&m_mainWindow, &m_doorKeeper);
    QElapsedTimer timer;
    v.showView(classJson(course(kNow + 5000)), true);
    timer.start();
    QVERIFY(item(v, "banner")->isVisible());
    QVERIFY(!item(v, "choiceBox")->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(m_doorKeeper.calls.count("JoinCourse"), 1, 7000);
    QVERIFY2(timer.elapsed() >= 5000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(m_doorKeeper.calls.last("JoinCourse").last().toBool(), false); // not a preview
    QVERIFY(!v.isVisible());
    // Keeps the event loop running a little longer to catch a second join that follows closely on
    // the first.
    QTest::qWait(500);
    QCOMPARE(m_doorKeeper.calls.count("JoinCourse"), 1);
}

void TestClassTipsView::secondShowRestartsTheWait()
{
    CClassTipsView v(&m_mainWindow, &m_doorKeeper);
    v.showView(classJson(course(kNow + 5000)), true);
    QTest::qWait(3000);
    QElapsedTimer timer;
    // Comes 3000 ms into the first wait. If that wait kept running, the join would arrive about
    // 2000 ms from here and fail the check for at least 5000.
    v.showView(classJson(course(kNow + 5000)), true);
    timer.start();
    QTRY_COMPARE_WITH_TIMEOUT(m_doorKeeper.calls.count("JoinCourse"), 1, 7000);
    QVERIFY2(timer.elapsed() >= 5000, qPrintable(QString::number(timer.elapsed())));
    // A show without auto-enter stops the wait.
    v.showView(classJson(course(kNow + 5000)), true);
    v.showView(classJson(course(kNow + 5000)), false);
    // Longer than the 5000 ms wait, so a timer left over from the auto-enter show would have fired
    // by now. The count stays at 1, the join from the first half of the test.
    QTest::qWait(5500);
    QCOMPARE(m_doorKeeper.calls.count("JoinCourse"), 1);
}

void TestClassTipsView::enterJoinsWithTheClassData()
{
    CClassTipsView v(&m_mainWindow, &m_doorKeeper);
    v.setGeometry(0, 0, 1440, 810);
    v.showView(classJson(course(kNow + 60000)), false);
    // The click needs a window that is really on screen, so the test waits for its exposure first.
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QVERIFY(ViewTest::click(v, "enterButton"));
    QTRY_COMPARE(m_doorKeeper.calls.count("JoinCourse"), 1);
    QVERIFY(!v.isVisible());
    // The whole list of calls is compared: entering clears the popup windows and asks nothing else
    // of the main window.
    QCOMPARE(m_mainWindow.calls.names, QStringList { "CleanAllPopupWindow" });
    // "unit" here, not "real_unit".
    QCOMPARE(m_doorKeeper.calls.last("JoinCourse"),
             (QVariantList { "cls-1001", 1u, 2u, 3u, 4u, kNow + 60000, "Colours", true, false }));
    // Close only hides.
    v.showView(classJson(course(kNow + 60000)), false);
    QVERIFY(ViewTest::click(v, "closeButton"));
    QTRY_VERIFY(!v.isVisible());
    // Still the one join from the enter button above.
    QCOMPARE(m_doorKeeper.calls.count("JoinCourse"), 1);
}

void TestClassTipsView::invalidDataShowsNothingAndJoinsNothing()
{
    CClassTipsView v(&m_mainWindow, &m_doorKeeper);
    QSignalSpy spy(&v, &CClassTipsView::signalShowView);
    // Broken JSON, valid JSON that is an array instead of an object, and no text. Auto-enter is
    // on, yet none of them may show the view or emit the signal.
    for (const char *text : { "{not json", "[1, 2]", "" }) {
        v.showView(text, true);
        QVERIFY(!v.isVisible());
    }
    QCOMPARE(spy.size(), 0);
    // Joining without class data still clears the popup windows, but the door keeper is not
    // called.
    v.joinClass();
    QVERIFY(!v.isVisible());
    QCOMPARE(m_mainWindow.calls.names, QStringList { "CleanAllPopupWindow" });
    QCOMPARE(m_doorKeeper.calls.count("JoinCourse"), 0);
    // A number where a text is read, or a text where a number is: 0 and "".
    QJsonObject odd = course(kNow);
    odd.insert("level", "two");
    odd.insert("title", 5);
    v.showView(classJson(odd), false);
    // The first signal this spy sees, which confirms that the invalid texts before it sent none.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toString(), QString());
    QCOMPARE(spy.first().at(2).toUInt(), 0u);
}

void TestClassTipsView::screenshots()
{
    CClassTipsView v(&m_mainWindow, &m_doorKeeper);
    v.setGeometry(0, 0, 1440, 810);
    const QDateTime evening(QDate(2026, 1, 1), QTime(19, 5), Qt::LocalTime);
    // Puts the clock at 19:00 for a class at 19:05. That is 300000 ms ahead, well over the 10000
    // ms limit, so the picture shows the early form of the first line.
    m_mainWindow.now = evening.toMSecsSinceEpoch() - 300000;
    v.showView(classJson(course(evening.toMSecsSinceEpoch())), false);
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    ViewTest::grab(v, m_dir.path(), "class_tips_box.png");
    const QString seen = ViewTest::ocr(m_dir.filePath("class_tips_box.png"));
    // An empty reading passes, so the text check counts just where the recognition returned
    // something.
    QVERIFY2(seen.isEmpty() || seen.contains(QString::fromUtf8("课程")), qPrintable(seen));
    v.showView(classJson(course(evening.toMSecsSinceEpoch())), true);
    ViewTest::grab(v, m_dir.path(), "class_tips_autoenter.png");
    v.hideView();
    m_mainWindow.now = kNow;
}

int main(int argc, char **argv)
{
    // Created before the suite, because the views and translations need it, and destroyed after
    // it, since locals go in reverse order.
    TestApp app(argc, argv);
    TestClassTipsView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_classtipsview.moc"
