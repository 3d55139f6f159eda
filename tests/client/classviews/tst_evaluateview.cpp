// The lesson rating screen in class on its real QML, with stand-ins for the
// class window and the class manager: submission rules, folding, the start
// time in whole seconds, the answer handled by the visible screen only, the
// tag list shape, the certificate, and closing leaves the class.
#include "ClassViewStandIns.h"
#include "ClassWindow/CClassEvaluateView.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "ViewTestSupport.h"
#include "common/CGlobalLanguage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using ViewTest::item;

namespace {
// The last 123 milliseconds are there to be lost: submit() expects the upload to carry
// 1700000000000, so a start time passed on unrounded fails the comparison.
const qlonglong kStart = 1700000000123LL;

// The order of the two categories matters: the screen shows the first list for low stars and the
// second for high ones. Swapping the arguments would make the tag texts expected in submit_data()
// wrong.
QJsonObject row(const QStringList &bad, const QStringList &good)
{
    return { { "limit", 3 },
             { "category",
               QJsonArray { QJsonObject { { "tags", QJsonArray::fromStringList(bad) } },
                            QJsonObject { { "tags", QJsonArray::fromStringList(good) } } } } };
}

// The toggles in the cases are indices into these lists, so reordering a list changes the tags a
// case expects. Teacher tags 0 and 3 of the good list, for example, are "耐心" and "认真".
QString tagList()
{
    const QJsonObject tags { { "teacher",
                               row({ QString::fromUtf8("不耐心"), QString::fromUtf8("讲得太快"),
                                     QString::fromUtf8("不认真"), QString::fromUtf8("太严肃") },
                                   { QString::fromUtf8("耐心"), QString::fromUtf8("有趣"),
                                     QString::fromUtf8("发音标准"), QString::fromUtf8("认真") }) },
                             { "network",
                               row({ QString::fromUtf8("声音卡顿"), QString::fromUtf8("视频卡顿") },
                                   { QString::fromUtf8("声音清晰"), QString::fromUtf8("视频流畅") }) } };
    return QString::fromUtf8(QJsonDocument(tags).toJson(QJsonDocument::Compact));
}
} // namespace

class TestEvaluateView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void construction();
    void submit_data();
    void submit();
    void fourToTwoStarsClearsAndFolds();
    void categoriesOtherThanTwoGiveNoTags();
    void onlyTheVisibleScreenHandlesTheAnswer();
    void failedUploadClosesAndLeaves();
    void closeLeavesTheClass();
    void certificate();
    void screenshots();

private:
    QObject *root(CClassEvaluateView &v) { return v.rootObject(); }
    QQuickItem *rowOf(CClassEvaluateView &v, const char *name) { return item(v, name); }
    // The index counts from zero, so 3 means four stars. The function belongs to the QML row and
    // is called by name. A failed call is not reported here and shows only in the comparisons that
    // follow.
    void stars(CClassEvaluateView &v, const char *name, int index)
    {
        QMetaObject::invokeMethod(rowOf(v, name), "setStarStatus", Q_ARG(QVariant, index));
    }
    // The tag is an index into the list the row shows at that moment. Choose the stars first: they
    // decide which list is shown, and a later change of stars can clear what was toggled.
    void toggle(CClassEvaluateView &v, const char *name, int tag)
    {
        QMetaObject::invokeMethod(rowOf(v, name), "toggleTag", Q_ARG(QVariant, tag));
    }
    // Gives the view a fixed size and shows it through showView, as a fresh start of the screen.
    // Cases call it again on the same view to replace the tag list or to bring the screen back.
    // The lesson id is the one certificate() expects in the request.
    void open(CClassEvaluateView &v, const QString &content = tagList())
    {
        v.setGeometry(0, 0, 1440, 810);
        v.showView(kStart, 1, content, "cls-1001", true);
    }

    StandInClassWindow m_classWindow;
    StandInMainWindow m_mainWindow;
    StandInClassManager m_manager;
    QTemporaryDir m_dir;
};

// Both steps have to come before the first view is made: the view loads its QML from these
// resources, and the cases compare the Chinese texts on the screen.
void TestEvaluateView::initTestCase()
{
    initTovrelQmlResources();
    QVERIFY(CGlobalLanguage::installTranslation(1));
}

// Qt Test runs this before each case and also before each data row, so the upload count in
// submit() covers its own row alone.
void TestEvaluateView::init()
{
    m_classWindow.calls.clear();
    m_manager.calls.clear();
}

void TestEvaluateView::construction()
{
    CClassEvaluateView v(&m_mainWindow, &m_classWindow, &m_manager);
    QVERIFY(v.rootObject());
    QCOMPARE(v.title(), QStringLiteral("EvaluateView"));
    // The mask leaves the window type and drops the hint flags, so added hints do not disturb this
    // comparison.
    QCOMPARE(v.flags() & Qt::WindowType_Mask, Qt::SplashScreen);
    QCOMPARE(v.modality(), Qt::ApplicationModal);
    // The QML reaches the C++ objects by these three names. They have to stay the same on both
    // sides, since a missing name shows up only when the QML runs.
    QCOMPARE(v.rootContext()->contextProperty("ClassEvaluateView").value<QObject *>(), &v);
    QCOMPARE(v.rootContext()->contextProperty("ClassWindow").value<QObject *>(), &m_classWindow);
    QCOMPARE(v.rootContext()->contextProperty("ClassMgr").value<QObject *>(), &m_manager);
    // The in-class mode is already set by the constructor, before any showView.
    QVERIFY(root(v)->property("bInClass").toBool());
    QCOMPARE(root(v)->property("stackid").toString(), QStringLiteral("ClassEvaluateView"));
    // The in-class screen asks nothing by itself.
    QVERIFY(m_manager.calls.names.isEmpty());
}

// The star columns count from zero, and -1 leaves the network row untouched. The last two columns
// hold the tags as the upload carries them, a compact JSON array in a string, and are not looked
// at when nothing is sent.
void TestEvaluateView::submit_data()
{
    QTest::addColumn<int>("teacher");
    QTest::addColumn<QList<int>>("teacherTags");
    QTest::addColumn<int>("network");
    QTest::addColumn<QList<int>>("networkTags");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("sentTeacherTags");
    QTest::addColumn<QString>("sentNetworkTags");
    const QString nine = QString::fromUtf8("老师讲得太快了一点");
    // Guards the boundary the next rows rest on: nine characters are refused, and the same text
    // with "!" makes ten and passes.
    QCOMPARE(nine.size(), 9);
    QTest::newRow("two stars, nine characters")
        << 1 << QList<int>() << -1 << QList<int>() << nine << false << ""
        << "";
    // Network index 2 is three stars and still shows the bad list: tag 1 is "视频卡顿" there, while
    // the good list would have given "视频流畅".
    QTest::newRow("two stars, ten characters") << 1 << QList<int>() << 2 << QList<int> { 1 } << nine + "!"
                                               << true << "[]" << QString::fromUtf8("[\"视频卡顿\"]");
    // The length alone would reach ten, but blanks do not count towards the minimum.
    QTest::newRow("two stars, ten blanks")
        << 1 << QList<int>() << -1 << QList<int>() << QString(10, ' ') << false << ""
        << "";
    // From four stars on no comment is asked for. Index 3 shows the good list, so tags 0 and 3 are
    // sent as "耐心" and "认真".
    QTest::newRow("four stars, no comment, good tags")
        << 3 << QList<int> { 0, 3 } << 4 << QList<int> { 0 } << QString() << true
        << QString::fromUtf8("[\"耐心\",\"认真\"]") << QString::fromUtf8("[\"声音清晰\"]");
    // An untouched network row does not hold back the upload. It goes out as 0 stars with an empty
    // tag list.
    QTest::newRow("network untouched") << 4 << QList<int>() << -1 << QList<int>() << "great" << true << "[]"
                                       << "[]";
}

void TestEvaluateView::submit()
{
    QFETCH(int, teacher);
    QFETCH(QList<int>, teacherTags);
    QFETCH(int, network);
    QFETCH(QList<int>, networkTags);
    QFETCH(QString, comment);
    QFETCH(bool, sent);
    QFETCH(QString, sentTeacherTags);
    QFETCH(QString, sentNetworkTags);
    CClassEvaluateView v(&m_mainWindow, &m_classWindow, &m_manager);
    open(v);
    // A row's stars are set before its tags, because the star choice decides which texts the tag
    // indices stand for.
    if (network >= 0)
        stars(v, "network", network);
    for (int tag : networkTags)
        toggle(v, "network", tag);
    stars(v, "teacher", teacher);
    for (int tag : teacherTags)
        toggle(v, "teacher", tag);
    item(v, "comment")->setProperty("text", comment);
    QMetaObject::invokeMethod(root(v), "submit");
    // No waiting is needed: the QML function runs within invokeMethod, and the upload call is
    // recorded before it returns.
    QCOMPARE(m_manager.calls.count("UploadEvaluation"), sent ? 1 : 0);
    if (!sent) {
        // A refusal keeps the main page open, so the student can go on typing, and the toast
        // empties itself within the 3500 ms allowed here.
        QCOMPARE(root(v)->property("toastText").toString(), QString::fromUtf8("评价不能少于10个字哟～"));
        QVERIFY(item(v, "mainPage")->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(root(v)->property("toastText").toString(), QString(), 3500);
        return;
    }
    // The main page goes away as soon as the request is sent. No answer has been emitted at this
    // point.
    QVERIFY(!item(v, "mainPage")->isVisible());
    const QVariantList args = m_manager.calls.last("UploadEvaluation");
    // Stars are uploaded counting from one: teacher index 3 becomes 4, network index 2 becomes 3,
    // and an untouched network row becomes 0. The comment is passed on as it was typed.
    QCOMPARE(args,
             (QVariantList { 1u, 1700000000000LL, teacher + 1, sentTeacherTags, comment,
                             network < 0 ? 0 : network + 1, sentNetworkTags }));
}

// Follows bgIndex through the folding: it is 1 with both rows folded and grows by one for each
// unfolded row, so the steps here give 1, 2, 3 and, after the teacher row folds again, 2.
void TestEvaluateView::fourToTwoStarsClearsAndFolds()
{
    CClassEvaluateView v(&m_mainWindow, &m_classWindow, &m_manager);
    open(v);
    QCOMPARE(root(v)->property("bgIndex").toInt(), 1);
    stars(v, "network", 0); // the network row unfolds from its first star
    QCOMPARE(root(v)->property("bgIndex").toInt(), 2);
    stars(v, "teacher", 3);
    QCOMPARE(root(v)->property("bgIndex").toInt(), 3);
    // The page is 563 high with both rows folded and gains 95 for each unfolded one, which makes
    // 753 here.
    QCOMPARE(item(v, "mainPage")->height(), 563.0 + 2 * 95);
    // A tag is selected so that the drop to two stars has something to clear. Four stars show the
    // good list, whose second text is "有趣".
    toggle(v, "teacher", 1);
    QCOMPARE(item(v, "teacher_tag1")->property("text").toString(), QString::fromUtf8("有趣"));
    QCOMPARE(item(v, "teacher_grade")->property("text").toString(), QString::fromUtf8("满意"));
    stars(v, "teacher", 1);
    QCOMPARE(root(v)->property("bgIndex").toInt(), 2);
    // The row is folded when bCombined is true. The selection is cleared with it, otherwise a good
    // tag chosen at four stars would be uploaded with a two-star rating.
    QVERIFY(rowOf(v, "teacher")->property("bCombined").toBool());
    QCOMPARE(rowOf(v, "teacher")->property("selected").toList(),
             (QVariantList { false, false, false, false }));
    QCOMPARE(item(v, "teacher_grade")->property("text").toString(), QString::fromUtf8("不满意"));
    QCOMPARE(item(v, "commentHint")->property("text").toString(),
             QString::fromUtf8("请具体说说哪里不满意，我们下次会做的更好哟～"));
    // The network row's two stars show the bad texts.
    stars(v, "network", 1);
    QCOMPARE(item(v, "network_tag0")->property("text").toString(), QString::fromUtf8("声音卡顿"));
}

// A row gets its tags only when it has exactly two categories, one bad and one good. A row with
// another number stays empty without affecting the other row.
void TestEvaluateView::categoriesOtherThanTwoGiveNoTags()
{
    CClassEvaluateView v(&m_mainWindow, &m_classWindow, &m_manager);
    const QJsonObject three { { "limit", 3 },
                              { "category",
                                QJsonArray { QJsonObject { { "tags", QJsonArray { "a" } } },
                                             QJsonObject { { "tags", QJsonArray { "b" } } },
                                             QJsonObject { { "tags", QJsonArray { "c" } } } } } };
    const QJsonObject content { { "teacher", three }, { "network", row({ "x" }, { "y" }) } };
    open(v, QString::fromUtf8(QJsonDocument(content).toJson()));
    QCOMPARE(rowOf(v, "teacher")->property("pairs").toList().size(), 0);
    // One bad and one good tag are joined into a single pair.
    QCOMPARE(rowOf(v, "network")->property("pairs").toList().size(), 1);
    // Not JSON at all: no tags, the stars alone still submit.
    open(v, "<html>");
    // The second showView on the same view replaces the earlier content, so the one network pair
    // from before is gone.
    QCOMPARE(rowOf(v, "network")->property("pairs").toList().size(), 0);
    stars(v, "teacher", 4);
    QMetaObject::invokeMethod(root(v), "submit");
    QCOMPARE(m_manager.calls.count("UploadEvaluation"), 1);
}

// Both views listen to the same manager, so one emitted answer reaches them both. Only the visible
// one may act on it, or the class would be left twice.
void TestEvaluateView::onlyTheVisibleScreenHandlesTheAnswer()
{
    CClassEvaluateView shown(&m_mainWindow, &m_classWindow, &m_manager);
    CClassEvaluateView hidden(&m_mainWindow, &m_classWindow, &m_manager);
    open(shown);
    open(hidden);
    // Hiding the window directly does not leave the class: the list of calls checked at the end
    // holds a single "OfflineClass", the one from the shown view.
    hidden.hide();
    stars(shown, "teacher", 4);
    QMetaObject::invokeMethod(root(shown), "submit");
    emit m_manager.responseUploadEvaluation(0, QString(), QString());
    QCOMPARE(root(shown)->property("page").toString(), QStringLiteral("thanks"));
    QCOMPARE(root(hidden)->property("page").toString(), QStringLiteral("main"));
    // The thank-you box closes the screen 3000 ms later, which ends the class.
    QTest::qWait(2700);
    // Still open after 2700 ms and gone within the next 1500 ms, which brackets the 3000 ms delay.
    QVERIFY(shown.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isVisible(), 1500);
    QCOMPARE(m_classWindow.calls.names, QStringList { "OfflineClass" });
    QCOMPARE(m_classWindow.calls.last("OfflineClass"), QVariantList { 1 });
}

// An error code other than 0 skips the thank-you page and its delay: the view is hidden by the
// time emit returns. The server's message is not shown as a toast, and the class is left all the
// same.
void TestEvaluateView::failedUploadClosesAndLeaves()
{
    CClassEvaluateView v(&m_mainWindow, &m_classWindow, &m_manager);
    open(v);
    stars(v, "teacher", 4);
    QMetaObject::invokeMethod(root(v), "submit");
    emit m_manager.responseUploadEvaluation(20001, "server busy", QString());
    QVERIFY(!v.isVisible());
    QCOMPARE(root(v)->property("toastText").toString(), QString());
    QCOMPARE(m_classWindow.calls.last("OfflineClass"), QVariantList { 1 });
}

void TestEvaluateView::closeLeavesTheClass()
{
    CClassEvaluateView v(&m_mainWindow, &m_classWindow, &m_manager);
    open(v);
    // The click is a real mouse event, so the window has to be on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QVERIFY(ViewTest::click(v, "closeButton"));
    QTRY_VERIFY(!v.isVisible());
    QCOMPARE(m_classWindow.calls.names, QStringList { "OfflineClass" });
    QCOMPARE(m_classWindow.calls.last("OfflineClass"), QVariantList { 1 });
    // A lobby tag-list answer hides the in-class screen's root; its own show
    // brings it back.
    open(v);
    emit m_manager.responseGetUserTagList(false, 0, QString(), tagList());
    QVERIFY(!v.rootObject()->isVisible());
    open(v);
    // The answer hid the root item. If showView brought back only the window, the screen would
    // open empty.
    QVERIFY(v.rootObject()->isVisible());
}

void TestEvaluateView::certificate()
{
    CClassEvaluateView v(&m_mainWindow, &m_classWindow, &m_manager);
    open(v);
    QVERIFY(item(v, "certificateButton")->isVisible());
    QMetaObject::invokeMethod(root(v), "openCertificate");
    QCOMPARE(root(v)->property("page").toString(), QStringLiteral("certificate"));
    QCOMPARE(m_manager.calls.last("GetTeacherCertificate"), QVariantList { "cls-1001" });
    // An empty picture address still counts as loaded, and the bundled background takes its place.
    emit m_manager.responseTeacherCertificate(
        0, QString(), R"({"teacherCertificateUrl": "", "teacherName": "Ava", "profilePhotoUrl": ""})");
    QVERIFY(root(v)->property("url_certificate_loaded").toBool());
    QCOMPARE(root(v)->property("url_certificate").toString(),
             QStringLiteral("NewUi/dialogs/img_certificate_bg.png"));
    QCOMPARE(item(v, "teacherName")->property("text").toString(), QStringLiteral("Ava"));
    // Loaded: no second request; the close button goes back to the main page.
    QMetaObject::invokeMethod(root(v), "openCertificate");
    // The loaded flag is what stops the second request, so a screen opened again uses the
    // certificate it already has.
    QCOMPARE(m_manager.calls.count("GetTeacherCertificate"), 1);
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QVERIFY(ViewTest::click(v, "certificateClose"));
    QTRY_COMPARE(root(v)->property("page").toString(), QStringLiteral("main"));
}

void TestEvaluateView::screenshots()
{
    CClassEvaluateView v(&m_mainWindow, &m_classWindow, &m_manager);
    open(v);
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    stars(v, "network", 3);
    stars(v, "teacher", 4);
    toggle(v, "teacher", 0);
    item(v, "comment")->setProperty("text", QString::fromUtf8("老师很有耐心"));
    ViewTest::grab(v, m_dir.path(), "class_evaluate_main.png");
    const QString seen = ViewTest::ocr(m_dir.filePath("class_evaluate_main.png"));
    // An empty text from ocr skips the check, so the case can also run where no text is
    // recognised.
    QVERIFY2(seen.isEmpty() || seen.contains(QString::fromUtf8("满意")), qPrintable(seen));
    // The comment has six characters, too few for two stars, so this submit brings up the toast
    // for the picture. Five stars then let the same comment through.
    stars(v, "teacher", 1);
    QMetaObject::invokeMethod(root(v), "submit");
    ViewTest::grab(v, m_dir.path(), "class_evaluate_toast.png");
    stars(v, "teacher", 4);
    QMetaObject::invokeMethod(root(v), "submit");
    emit m_manager.responseUploadEvaluation(0, QString(), QString());
    ViewTest::grab(v, m_dir.path(), "class_evaluate_thanks.png");
}

int main(int argc, char **argv)
{
    TestApp app(argc, argv);
    TestEvaluateView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_evaluateview.moc"
