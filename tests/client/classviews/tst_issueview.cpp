// The in-class help menu on its real QML with a stand-in class window: the
// three operations, the blocked-camera report with its "click_help" events,
// the student order, closing on a focus loss and the fresh start of a show.
#include "ClassViewStandIns.h"
#include "ClassWindow/CIssueView.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "ViewTestSupport.h"
#include "common/CGlobalLanguage.h"
#include "services/analytics/KXActionRecordManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QTemporaryDir>
#include <QtTest>

using ViewTest::item;

namespace {
// The problem list as the school server gives it: one problem per operation
// and the blocked-camera report.
const char kIssues[] = R"({"issues": [
  {"title": "NO_TEACHER_SOUND", "desc": "听不到老师声音", "operation": 0, "answers": ["请检查耳机", "老师已收到"]},
  {"title": "STUDENT_NO_SOUND", "desc": "听不到同学声音", "operation": 1, "answers": ["老师会帮你看看"]},
  {"title": "OTHER", "desc": "其他问题", "operation": 2, "answers": ["我们已收到你的描述"]},
  {"title": "BLOCK_CAMERA_ENTIRELY", "desc": "同学挡住了摄像头", "operation": 1, "answers": ["老师会提醒他"]},
  {"title": "UNKNOWN", "desc": "未知", "operation": 7, "answers": []}
]})";
// Seat 2 is student 12 (picture flagged), seat 1 student 15, and student 30
// is not seated.
const char kStudents[] = R"([
  {"studentIndex": 0, "studentName": "Zoe", "studentId": 30, "bViolatedVideo": false},
  {"studentIndex": 2, "studentName": "Leo", "studentId": 12, "bViolatedVideo": true},
  {"studentIndex": 1, "studentName": "Mia", "studentId": 15, "bViolatedVideo": false}
])";
} // namespace

class TestIssueView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void construction();
    void seatedStudentsFirst();
    void operations_data();
    void operations();
    void unknownOperationDoesNothing();
    void blockedCamera();
    void focusLossClosesAndTheNextShowStartsAtTheMenu();
    void screenshots();

private:
    QObject *root(CIssueView &v) { return v.rootObject(); }
    // The page the menu is on: 0 is the menu, 1 the choice of students, 2 the typed description
    // and 3 the confirmation after sending.
    int state(CIssueView &v) { return root(v)->property("nState").toInt(); }
    // The index is the place in kIssues, not the operation: entry 3 has operation 1. The QML
    // function is called directly, so no exposed window is needed.
    void choose(CIssueView &v, int i)
    {
        QMetaObject::invokeMethod(root(v), "chooseIssue", Q_ARG(QVariant, i));
    }
    // The row is the place in the list shown on the panel, not a student id or a seat.
    void tick(CIssueView &v, int i, bool on)
    {
        QMetaObject::invokeMethod(root(v), "setTicked", Q_ARG(QVariant, i), Q_ARG(QVariant, on));
    }
    void studentOk(CIssueView &v) { QMetaObject::invokeMethod(root(v), "studentOk"); }
    // Also used on a view that was shown before, where it has to lead back to the menu.
    void show(CIssueView &v)
    {
        v.setGeometry(0, 0, 1440, 810);
        v.showView(kIssues, kStudents, "cls-1001");
    }

    // There is no init() in this suite, so the recorded calls pile up over the cases. A case that
    // counts them clears them after show().
    StandInClassWindow m_classWindow;
    QStringList m_helpEvents; // the analytics pipeline's "click_help" lines
    QTemporaryDir m_dir;
};

void TestIssueView::initTestCase()
{
    initTovrelQmlResources();
    QVERIFY(CGlobalLanguage::installTranslation(1));
    // The records go through the analytics pipeline and can arrive after the click returns. The
    // cases therefore compare with the count they took before, and wait for it to grow.
    connect(KXActionRecordManager::instance(), &KXActionRecordManager::signalLoggerRecordAction, this,
            [this](const QString &line) {
                if (line.contains("AddRecord") && line.contains("click_help"))
                    m_helpEvents << line;
            });
    // The class window is on the screen before any menu is made and stays there for the whole
    // suite.
    m_classWindow.setGeometry(0, 0, 1440, 810);
    m_classWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_classWindow));
}

void TestIssueView::construction()
{
    CIssueView v(&m_classWindow);
    QVERIFY(v.rootObject());
    QCOMPARE(v.title(), QStringLiteral("IssueView"));
    // The class window is handed to the constructor but does not become the QObject parent, so it
    // does not delete the view. The case owns it on its stack.
    QCOMPARE(v.parent(), nullptr);
    QCOMPARE(v.flags() & Qt::WindowType_Mask, Qt::SplashScreen);
    // The menu must not block other windows: it closes when one of them takes the focus, which a
    // modal window would prevent inside the same program.
    QCOMPARE(v.modality(), Qt::NonModal);
    QCOMPARE(v.rootContext()->contextProperty("IssueView").value<QObject *>(), &v);
    QVERIFY(!v.isVisible());
}

// Seats come in rising order, 1 (student 15) before 2 (student 12). Index 0 means not seated, so
// student 30 goes last, where a plain sort by index would put her first.
void TestIssueView::seatedStudentsFirst()
{
    CIssueView v(&m_classWindow);
    show(v);
    QStringList ids;
    for (const QVariant &s : root(v)->property("studentsObj").toList())
        ids << s.toMap().value("studentId").toString();
    QCOMPARE(ids, (QStringList { "15", "12", "30" }));
    // The menu lists every problem.
    QCOMPARE(root(v)->property("issuesObj").toList().size(), 5);
    // The last entry has an operation the menu does not know and is listed all the same. Choosing
    // it is covered by unknownOperationDoesNothing().
    QVERIFY(item(v, "issue4"));
}

// The upload column holds the three arguments of UploadIssue: title, text and students. The ticks
// are given as rows 1 then 0 on purpose, as the ids still have to come out in row order, 15 before
// 12.
void TestIssueView::operations_data()
{
    QTest::addColumn<int>("issue");
    QTest::addColumn<QList<int>>("ticked"); // rows of the choice panel
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("upload");
    // The problem's own description serves as the text, and no further page is shown on the way.
    QTest::newRow("0 sends at once") << 0 << QList<int>() << QString()
                                     << QStringList { "NO_TEACHER_SOUND", QString::fromUtf8("听不到老师声音"),
                                                      "" };
    // The typed text takes the place of the description "其他问题".
    QTest::newRow("2 sends the typed text")
        << 2 << QList<int>() << QString::fromUtf8("屏幕一直是黑的")
        << QStringList { "OTHER", QString::fromUtf8("屏幕一直是黑的"), "" };
    // Rows: seat 1 (15), seat 2 (12), Zoe (30).
    QTest::newRow("1 sends the ticked students")
        << 1 << QList<int> { 1, 0 } << QString()
        << QStringList { "STUDENT_NO_SOUND", QString::fromUtf8("听不到同学声音"), "[15,12]" };
}

void TestIssueView::operations()
{
    QFETCH(int, issue);
    QFETCH(QList<int>, ticked);
    QFETCH(QString, typed);
    QFETCH(QStringList, upload);
    CIssueView v(&m_classWindow);
    show(v);
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    m_classWindow.calls.clear();
    const int before = m_helpEvents.size();
    // Goes through a real click on the menu entry, which is why the window had to be exposed
    // first.
    QVERIFY(ViewTest::click(v, QString("issue%1").arg(issue)));
    // The filled columns decide which page is expected: typed text means state 2, ticks mean state
    // 1. With neither, the click alone has to lead to state 3.
    if (!typed.isEmpty()) {
        QCOMPARE(state(v), 2);
        item(v, "detailEdit")->setProperty("text", typed);
        QMetaObject::invokeMethod(root(v), "detailOk");
    }
    if (!ticked.isEmpty()) {
        QCOMPARE(state(v), 1);
        // For an ordinary problem at least one student must be ticked before OK is enabled. The
        // blocked-camera report differs, see blockedCamera().
        QVERIFY(!root(v)->property("studentOkEnabled").toBool());
        for (int row : ticked)
            tick(v, row, true);
        QVERIFY(root(v)->property("studentOkEnabled").toBool());
        studentOk(v);
    }
    QCOMPARE(state(v), 3);
    QCOMPARE(m_classWindow.calls.count("UploadIssue"), 1);
    QVariantList args = m_classWindow.calls.last("UploadIssue");
    if (!ticked.isEmpty()) {
        // The ids in the order of the ticks' rows.
        QCOMPARE(QJsonDocument::fromJson(args.at(2).toString().toUtf8()).array(), QJsonArray({ 15, 12 }));
        // The ids were compared as parsed JSON above. The fixed text then stands in for them, so
        // that spacing in the JSON cannot fail the comparison of the whole list.
        args[2] = "[15,12]";
    }
    QCOMPARE(QVariant(args).toStringList(), upload);
    // The menu click is recorded only for the blocked-camera report; the
    // student choice's OK always.
    QTest::qWait(100);
    // The wait before this gives a late record time to arrive. Without it, a count of zero new
    // records would prove nothing.
    QCOMPARE(m_helpEvents.size(), before + (ticked.isEmpty() ? 0 : 1));
}

// Entry 4 has operation 7. The menu has to stay where it is and send nothing, rather than fall
// into one of the three known operations.
void TestIssueView::unknownOperationDoesNothing()
{
    CIssueView v(&m_classWindow);
    show(v);
    m_classWindow.calls.clear();
    choose(v, 4);
    QCOMPARE(state(v), 0);
    QCOMPARE(m_classWindow.calls.count("UploadIssue"), 0);
}

// This report shares operation 1 with "STUDENT_NO_SOUND" but is told apart by its title: it has
// its own list, ticks set beforehand and another upload format.
void TestIssueView::blockedCamera()
{
    CIssueView v(&m_classWindow);
    show(v);
    m_classWindow.calls.clear();
    const int before = m_helpEvents.size();
    choose(v, 3);
    QCOMPARE(state(v), 1);
    QTRY_COMPARE(m_helpEvents.size(), before + 1); // the menu click, result ""
    // Only seated students, the flagged one ticked; OK needs no tick.
    QStringList listed;
    for (const QVariant &s : root(v)->property("listed").toList())
        listed << s.toMap().value("studentId").toString();
    QCOMPARE(listed, (QStringList { "15", "12" }));
    // The ticks run parallel to the listed rows: student 15 is not flagged, student 12 is, taken
    // from bViolatedVideo.
    QCOMPARE(root(v)->property("ticks").toList(), (QVariantList { false, true }));
    QVERIFY(root(v)->property("studentOkEnabled").toBool());
    studentOk(v);
    QCOMPARE(state(v), 3);
    QTRY_COMPARE(m_helpEvents.size(), before + 2); // OK, result "ok"
    const QVariantList args = m_classWindow.calls.last("UploadIssue");
    QCOMPARE(args.at(0).toString(), QStringLiteral("BLOCK_CAMERA_ENTIRELY"));
    // The upload names all three students, including 30, who is not seated and was not listed.
    // Each carries a flag instead of being left out when not ticked.
    QCOMPARE(QJsonDocument::fromJson(args.at(2).toString().toUtf8()).array(),
             QJsonArray({ QJsonObject { { "userId", 15 }, { "isViolationOfVideo", false } },
                          QJsonObject { { "userId", 12 }, { "isViolationOfVideo", true } },
                          QJsonObject { { "userId", 30 }, { "isViolationOfVideo", false } } }));
}

void TestIssueView::focusLossClosesAndTheNextShowStartsAtTheMenu()
{
    CIssueView v(&m_classWindow);
    show(v);
    // Active and not just exposed: the view can lose the focus only after it has had it.
    QVERIFY(QTest::qWaitForWindowActive(&v));
    choose(v, 2);
    QCOMPARE(state(v), 2);
    // Another window takes the focus.
    QWindow other;
    other.setGeometry(100, 100, 200, 200);
    other.show();
    other.requestActivate();
    QTRY_VERIFY(!v.isVisible());
    show(v);
    // The view was closed on the description page in state 2, so 0 shows that showView resets it
    // and does not resume.
    QCOMPARE(state(v), 0);
    QVERIFY(item(v, "menu")->isVisible());
    // A press outside the panels closes it too.
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QTest::mouseClick(&v, Qt::LeftButton, Qt::NoModifier, QPoint(200, 600));
    QTRY_VERIFY(!v.isVisible());
}

void TestIssueView::screenshots()
{
    CIssueView v(&m_classWindow);
    show(v);
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    ViewTest::grab(v, m_dir.path(), "class_issue_menu.png");
    QString text = ViewTest::ocr(m_dir.filePath("class_issue_menu.png"));
    // The text is checked only when ocr recognised something.
    QVERIFY2(text.isEmpty() || text.contains(QString::fromUtf8("老师声音")), qPrintable(text));
    choose(v, 2);
    ViewTest::grab(v, m_dir.path(), "class_issue_detail.png");
    text = ViewTest::ocr(m_dir.filePath("class_issue_detail.png"));
    QVERIFY2(text.isEmpty() || text.contains(QString::fromUtf8("描述")), qPrintable(text));
    // Shown again without being closed, so that the next choice starts from the menu and not from
    // the description page.
    show(v);
    choose(v, 3);
    ViewTest::grab(v, m_dir.path(), "class_issue_students.png");
    // The blocked-camera report can be sent without touching a tick, which leads straight to the
    // confirmation.
    studentOk(v);
    ViewTest::grab(v, m_dir.path(), "class_issue_sent.png");
}

// The app comes first because the test object holds a window, and it is destroyed last.
int main(int argc, char **argv)
{
    TestApp app(argc, argv);
    TestIssueView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_issueview.moc"
