// The course screens in a window of their own under the display, with the
// context properties the lobby gives them and recording stand-ins for the
// windows they open: the stage-test train (position, arrows, the test
// button, the grade picture), grabbed and checked; the named texts of each
// screen read back with Tesseract, its named pictures showing artwork.
#include "BaseWindow/WindowContext.h"
#include "GrabKeep.h"
#include "ProgramCopy.h"
#include "ScreenCheck.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "TovrelQmlResources.h"
#include "common/CConfigManager.h"
#include "lobby/CClassManager.h"
#include "lobby/CCourseListModel.h"
#include "lobby/CStageTestListModel.h"
#include "services/ZorvanDataCenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <memory>

namespace {
// The windows and popups the screens call, recording every call.
class Recorder : public QObject
{
    Q_OBJECT
public:
    // Each entry starts with the method's name, followed by its arguments, so argument n of a call
    // is at index n. One recorder serves four context names, which keeps calls to different
    // windows in one order.
    QList<QVariantList> calls;
    Q_INVOKABLE void JoinOutline(uint type, uint level, uint unit, uint lesson, qlonglong start, QString id,
                                 QString topic, int outlineType = 0)
    {
        calls << QVariantList { "JoinOutline", type, level, unit, lesson, start, id, topic, outlineType };
    }
    // In the recorded list the id is at index 1, the certificate flag at 8 and the preview flag at
    // 9; the lesson test reads the last by that number.
    Q_INVOKABLE void JoinCourse(QString id, uint type, uint level, uint unit, uint lesson, qlonglong start,
                                QString topic, bool certificate, bool preview = false)
    {
        calls << QVariantList { "JoinCourse", id,    type,  level,       unit,
                                lesson,       start, topic, certificate, preview };
    }
    Q_INVOKABLE void show(QString text) { calls << QVariantList { "toast", text }; }
    // The name of the opened view lands at index 1 and its properties at index 2, where the tests
    // read them.
    Q_INVOKABLE void addStack(QString name, QVariantMap properties)
    {
        calls << QVariantList { "addStack", name, properties };
    }
};

// The stage-test page window as the screens call it.
class StageTestWindowStandIn : public QObject
{
    Q_OBJECT
public:
    // The urls pile up over the whole run, as nothing clears them; the train test expects its
    // single click to be the first entry.
    QStringList urls;
    Q_INVOKABLE void startStageTest(QString url) { urls << url; }
};

// The partner window as the control bar calls it, answering with the link
// and icon a test sets.
class PartnerStandIn : public QObject
{
    Q_OBJECT
public:
    // Link and icon are plain members without a change signal. A screen sees a new value when it
    // next calls the getters, so a test sets them before it loads the screen.
    QString link;
    QString icon;
    QList<QVariantList> calls;
    Q_INVOKABLE QString getArdmoorLink(int source)
    {
        calls << QVariantList { "getArdmoorLink", source };
        return link;
    }
    Q_INVOKABLE QString getArdmoorIcon(int source)
    {
        calls << QVariantList { "getArdmoorIcon", source };
        return icon;
    }
    Q_INVOKABLE void openArdmathUrl(int source) { calls << QVariantList { "openArdmathUrl", source }; }
};

// The url ends in the id, so the recorded url tells which card was clicked: the card with id 2
// opens the one ending in /test/2.
QJsonObject test(int id, int type, int state, int current, const QString &name, const QString &result)
{
    return QJsonObject { { "id", id },        { "type", type },
                         { "state", state },  { "current", current },
                         { "name", name },    { "url", QString("http://127.0.0.1/test/%1").arg(id) },
                         { "result", result } };
}

// Scene coordinates are those of the window's content, which is what the QTest mouse functions
// expect. The point is taken at call time, so an item still moving may have left it when the click
// arrives.
QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}
} // namespace

class TestCourseViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<CClassManager> m_mgr;
    StageTestWindowStandIn m_stageTests;
    PartnerStandIn m_partner;
    Recorder m_calls;
    WindowContext m_context;
    // 1600 / 1920 is about 0.833: a picture 480 wide at full size is 400 wide at this zoom.
    const double m_zoom = 1600.0 / 1920.0;

    // The data center gets the schedule first, because the model update reads it from there; the
    // other way round the model would still hold the previous list.
    void setTests(const QJsonArray &tests)
    {
        const QJsonObject schedule { { "current_level", 1 }, { "StageTestList", tests } };
        testApp()->center->SetClassSchedule(QString::fromUtf8(QJsonDocument(schedule).toJson()));
        m_mgr->updateListModel(CClassManager::STAGE_TEST_LIST, -1, -1, -1);
    }

    bool showScreen(const QString &file)
    {
        // Setting the source destroys the previous root item. Item pointers from an earlier screen
        // are dead after this call and have to be looked up again.
        m_view->setSource(QUrl("qrc:/qml/NewUi/" + file));
        // The screens come from the built-in resources and load at once, so a status other than
        // Ready here means that the QML failed; its errors are printed before the test fails.
        if (m_view->status() != QQuickView::Ready) {
            qWarning() << m_view->errors();
            return false;
        }
        m_view->show();
        return QTest::qWaitForWindowExposed(m_view.get());
    }

    // The screen under the control bar and the lobby's toast, as the lobby
    // view layers them; the screen's root item, or null.
    QQuickItem *showInLobby(const QString &file, const QString &rootName)
    {
        // The host is read from the test's source folder through a path set at build time, not
        // from the resources as the screens are.
        m_view->setSource(QUrl::fromLocalFile(QStringLiteral(COURSES_TEST_DIR "/CourseLobbyHost.qml")));
        if (m_view->status() != QQuickView::Ready) {
            qWarning() << m_view->errors();
            return nullptr;
        }
        // The host must be loaded before it can be told which screen to hold, so the property is
        // set on its root item afterwards.
        m_view->rootObject()->setProperty("screen", file);
        m_view->show();
        if (!QTest::qWaitForWindowExposed(m_view.get()))
            return nullptr;
        // On an empty list value(0) gives null, so a missing or hidden screen reaches the caller
        // as a null pointer instead of a crash.
        return ScreenCheck::visibleItems(m_view->rootObject(), rootName).value(0);
    }

    void setNickName(const QString &name)
    {
        // The whole map is replaced, not just the name, so the width must be given again. It
        // matches the width of the view.
        m_view->rootContext()->setContextProperty(
            "mainFrame",
            QVariantMap { { "width", 1600 }, { "userInfo", QVariantMap { { "nickName", name } } } });
    }

    // The grab cut to the item, as ScreenCheck cuts a named one.
    QImage cropOf(const QImage &grab, QQuickItem *item)
    {
        // The item's rectangle is in logical units and the grab in device pixels: at a ratio of 2
        // an item at (10, 20) begins at pixel (20, 40). A part that sticks out of the window is
        // cut away.
        const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const qreal ratio = m_view->effectiveDevicePixelRatio();
        const QRect pixels(QPointF(scene.topLeft() * ratio).toPoint(),
                           QPointF(scene.bottomRight() * ratio).toPoint());
        return grab.copy(pixels.intersected(grab.rect()));
    }

    // Each text item reads back as it shows, white space and punctuation
    // aside; the crops are kept beside the grab as <shot>-<name>-<n>.png.
    void checkTexts(const QImage &grab, const QList<QQuickItem *> &items, const QString &shot)
    {
        // The running number keeps crops of equally named items apart: two topics in one shot
        // would otherwise overwrite each other's picture.
        int n = 0;
        for (QQuickItem *item : items) {
            // A failed check returns from this helper, not from the test function that called it.
            // The test is recorded as failed, but its later steps still run.
            QVERIFY(item);
            const QString name = QString("%1-%2-%3").arg(shot, item->objectName()).arg(n++);
            const QString expected = ScreenCheck::comparable(item->property("text").toString());
            // An empty text is refused, because a crop in which nothing can be read would match
            // it.
            QVERIFY2(!expected.isEmpty(), qPrintable(name));
            const QImage crop = cropOf(grab, item);
            // The crop is stored before it is read, so a failed comparison leaves the picture to
            // look at.
            QVERIFY(GrabKeep::keep(crop, name + ".png"));
            const QString read = ScreenCheck::readText(crop);
            QVERIFY2(read == expected,
                     qPrintable(QString("%1: read \"%2\", shows \"%3\"").arg(name, read, expected)));
        }
    }

    // Each picture item shows artwork where it lies.
    void checkPictures(const QImage &grab, const QList<QQuickItem *> &items)
    {
        // Without this check an empty list would pass with no picture looked at, for example when
        // an object name in the QML has changed.
        QVERIFY(!items.isEmpty());
        for (QQuickItem *item : items) {
            QVERIFY(item);
            const QImage crop = cropOf(grab, item);
            QVERIFY2(!crop.isNull(), qPrintable(item->objectName()));
            // A crop in one colour means that just the background or a blank area was drawn there,
            // whatever status the item reports.
            QVERIFY2(!ScreenCheck::isOneColour(crop), qPrintable(item->objectName() + " is one colour"));
        }
    }

    // A grab during which the text of `ticking` stayed as it was.
    QImage steadyGrab(QQuickItem *ticking)
    {
        // A countdown may tick while the window is being drawn, and then the grab and the property
        // would disagree. The grab is taken again until the text is the same before and after it.
        for (;;) {
            const QString before = ticking->property("text").toString();
            const QImage shot = m_view->grabWindow();
            if (ticking->property("text").toString() == before)
                return shot;
        }
    }

private slots:
    void initTestCase()
    {
        // The resources are registered before a screen is loaded from them, and the QML types and
        // context properties below likewise stand before the first setSource(), as the screens use
        // them while loading.
        initTovrelQmlResources();
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        WindowContext::registerTypes();
        m_view.reset(new QQuickView);
        // The root item follows the window's 1600 by 900, whatever size the screen itself gives.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1600, 900);
        m_context.create(m_view.get(), m_zoom);
        m_context.publish(m_view.get(), m_zoom, false);
        m_mgr.reset(new CClassManager(m_view.get(), nullptr));
        m_view->rootContext()->setContextProperty("ClassMgr", m_mgr.get());
        m_view->rootContext()->setContextProperty("StageTestWindow", &m_stageTests);
        // The same recorder goes in under this name and the next three. A test that counts calls
        // therefore counts those to the outline, the classroom, the view stack and the toast
        // together, and clears the list first.
        m_view->rootContext()->setContextProperty("OutlineWindow", &m_calls);
        m_view->rootContext()->setContextProperty("ClassroomDoorKeeper", &m_calls);
        m_view->rootContext()->setContextProperty("viewContainer", &m_calls);
        m_view->rootContext()->setContextProperty("ui_common_toast", &m_calls);
        m_view->rootContext()->setContextProperty("ConfigMgr", CConfigManager::GetInstance());
        m_view->rootContext()->setContextProperty("ArdmoorAccess", &m_partner);
    }

    void cleanupTestCase()
    {
        // The view goes first, and its screens with it, since their bindings still refer to the
        // manager and the window context.
        m_view.reset();
        m_mgr.reset();
        m_context.release();
    }

    void stageTestTrain()
    {
        // Six tests, of which the second and fifth have type 1, the level tests. The first two
        // carry results and the fifth is the current one, at index 4.
        setTests({ test(1, 0, 1, 0, "Stage 1", "B"), test(2, 1, 2, 0, "Level 1 test", "A"),
                   test(3, 0, 0, 0, "Stage 2", ""), test(4, 0, 0, 0, "Stage 3", ""),
                   test(5, 1, 0, 1, "Level 2 test", ""), test(6, 0, 0, 0, "Stage 4", "") });
        QVERIFY(showScreen("StageTestListView.qml"));
        QQuickItem *root = m_view->rootObject();
        // The fifth test is current: the fourth card comes first.
        QCOMPARE(root->property("classIndex").toInt(), 3);

        // Back to the start: three steps, the engine in view.
        QQuickItem *left = ScreenCheck::visibleItems(root, "arrowLeft").value(0);
        QVERIFY(left);
        // The arrow moves three cards at once, here from 3 to 0.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(left));
        QCOMPARE(root->property("classIndex").toInt(), 0);
        // Of the six cards only the first two have a result, so two grade pictures are the full
        // number.
        QTRY_COMPARE_WITH_TIMEOUT(ScreenCheck::visibleItems(root, "testGrade").size(), 2, 5000);
        QTest::qWait(3500); // the move of three steps
        for (QQuickItem *grade : ScreenCheck::visibleItems(root, "testGrade"))
            QTRY_COMPARE(grade->property("status").toInt(), 1); // Image.Ready

        // The level test taken with "A" shows the grade picture of a.
        const QList<QQuickItem *> grades = ScreenCheck::visibleItems(root, "testGrade");
        // The test's type picks the start of the file name and the result its last letter: type 1
        // with "A" gives level_res_a, type 0 with "B" below gives stage_res_b.
        QVERIFY(
            grades.at(1)->property("source").toString().endsWith("NewUi/stageTestListView/level_res_a.png"));
        QVERIFY(
            grades.at(0)->property("source").toString().endsWith("NewUi/stageTestListView/stage_res_b.png"));

        const QImage shot = m_view->grabWindow();
        QVERIFY(GrabKeep::keep(shot, "stagetests.png"));
        // The names glow in a pale cyan on a pale card, as designed, which
        // Tesseract does not read; the pictures are what this screen checks.
        checkPictures(shot, grades);
        // The first two cards are the ones looked at, the same two whose grades were checked
        // above.
        checkPictures(shot, ScreenCheck::visibleItems(root, "testBackground").mid(0, 2));
        // The grade medal is drawn where its picture lies.
        // (the gold ring above the letter)
        const QPoint medal
            = grades.at(1)
                  ->mapToScene(QPointF(grades.at(1)->width() / 2, grades.at(1)->height() * 0.1))
                  .toPoint();
        // Much red with little blue is gold. A point 10 percent down the picture, halfway across,
        // is on the ring; a pale card without the medal would have high blue too.
        QVERIFY(qRed(shot.pixel(medal)) > 200 && qBlue(shot.pixel(medal)) < 120);

        // The button of the second card opens its test page.
        const QList<QQuickItem *> buttons = ScreenCheck::visibleItems(root, "testButton");
        QVERIFY(buttons.size() >= 2);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(buttons.at(1)));
        // The list compares as a whole, so one click must open one page, and that of the second
        // card.
        QCOMPARE(m_stageTests.urls, QStringList { "http://127.0.0.1/test/2" });

        // Forward: three steps, then the stop before the last two.
        QQuickItem *right = ScreenCheck::visibleItems(root, "arrowRight").value(0);
        QVERIFY(right);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(right));
        // From 0 three steps lead to 3. A further full move would give 6, past the end, so the
        // next click stops at count - 2 = 6 - 2 = 4.
        QCOMPARE(root->property("classIndex").toInt(), 3);
        // One step more, to count - 2, and the arrow goes.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          centreOf(ScreenCheck::visibleItems(root, "arrowRight").value(0)));
        QCOMPARE(root->property("classIndex").toInt(), 4);
        // At the last position the arrow is hidden at once, before the move has run; the pause
        // after it is for the picture.
        QVERIFY(ScreenCheck::visibleItems(root, "arrowRight").isEmpty());
        QTest::qWait(1200);
        QVERIFY(GrabKeep::keep(m_view->grabWindow(), "stagetests-end.png"));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          centreOf(ScreenCheck::visibleItems(root, "arrowLeft").value(0)));
        // Three steps back from 4, which shows that the move counts from where the train stands
        // and not from a multiple of three.
        QCOMPARE(root->property("classIndex").toInt(), 1);
    }

    void lessonTrain()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Minutes are counted from now, and 0 stands for no time at all: it writes 0.0 instead of
        // the present moment. The last lesson uses that to be one without a date.
        auto lesson = [now](const QString &id, int no, const QString &topic, qint64 startMin, qint64 endMin,
                            int browse = 0) {
            return QJsonObject { { "course_id", id },
                                 { "course_type", 1 },
                                 { "level", 1 },
                                 { "real_unit", 2 },
                                 { "unit", 2 },
                                 { "lesson", no },
                                 { "topic", topic },
                                 { "class_start_time", startMin ? double(now + startMin * 60000) : 0.0 },
                                 { "class_end_time", endMin ? double(now + endMin * 60000) : 0.0 },
                                 { "evaluated", false },
                                 { "certificate", false },
                                 { "browseCourseType", browse } };
        };
        // One lesson for each state: over since 275 minutes, starting in 10, starting in two days
        // (2880 minutes), booked without a topic, and without times.
        const QJsonArray lessons { lesson("cls-1000", 2, "Shapes", -300, -275, 1),
                                   lesson("cls-1001", 3, "Colours", 10, 35),
                                   lesson("cls-1002", 4, "Animals", 2880, 2905),
                                   lesson("cls-1003", 5, "", 4000, 4025),
                                   lesson("cls-1004", 6, "Weather", 0, 0) };
        const QJsonObject phase { { "phase", 2 }, { "phase_id", 102 }, { "course_list", lessons } };
        const QJsonObject schedule {
            { "current_level", 1 },
            { "current_phase", 2 },
            { "level_list",
              QJsonArray { QJsonObject { { "level", 1 }, { "phase_list", QJsonArray { phase } } } } }
        };
        // With a difference of zero, server time is the local clock the lesson times were taken
        // from. The 15 minutes of prepare time on the next line then take in the lesson starting
        // in 10.
        testApp()->center->SetDiffTime(0);
        testApp()->center->SetPrepareTime(15 * 60000);
        testApp()->center->SetClassSchedule(QString::fromUtf8(QJsonDocument(schedule).toJson()));
        // Level 1, phase 2 and phase id 102 name the phase built above; the three must agree with
        // it for the model to find the lessons.
        m_mgr->updateListModel(CClassManager::MAIN_DETAIL_LIST, 1, 2, 102);
        // The flag's key is level and phase. It has to be unset here, or the train would not drive
        // in; that holds because the program runs with settings of its own.
        QVERIFY(!CConfigManager::GetInstance()->GetStageAnimation("1-2"));
        QVERIFY(showScreen("MainDetailListView.qml"));
        QQuickItem *root = m_view->rootObject();
        // The first opening drives the train in from three cars back.
        QCOMPARE(root->property("classIndex").toInt(), -3);
        // The flag is already set while the train is still driving in, so it is the opening that
        // counts, not the end of the animation.
        QVERIFY(CConfigManager::GetInstance()->GetStageAnimation("1-2"));
        // The index goes to 0 after a moment, which is waited for; the pause below lets the cars
        // arrive, since clicks and crops need them at rest.
        QTRY_COMPARE_WITH_TIMEOUT(root->property("classIndex").toInt(), 0, 3000);
        QTest::qWait(3500);

        const QList<QQuickItem *> titles = ScreenCheck::visibleItems(root, "courseTitle");
        const QList<QQuickItem *> topics = ScreenCheck::visibleItems(root, "courseTopic");
        QCOMPARE(titles.size(), 4); // the locked lesson shows no time
        QCOMPARE(titles.at(1)->property("text").toString(), QString("即将上课"));
        // The lesson began its count at ten minutes and some seconds have passed, so the rest
        // reads 09:xx. The steps up to here must take less than a minute for that to hold.
        QVERIFY(ScreenCheck::visibleItems(root, "courseTime")
                    .at(1)
                    ->property("text")
                    .toString()
                    .startsWith("09:"));
        QCOMPARE(topics.at(1)->property("text").toString(), QString("Colours"));
        QCOMPARE(topics.size(), 3); // not on the booked lesson without topic
        // The shown time changes every second, so the grab is taken around that text; checkTexts()
        // then compares the picture with the same second.
        const QImage shot = steadyGrab(ScreenCheck::visibleItems(root, "courseTime").at(1));
        QVERIFY(GrabKeep::keep(shot, "lessons.png"));
        checkTexts(
            shot,
            { titles.at(1), ScreenCheck::visibleItems(root, "courseTime").at(1), topics.at(0), topics.at(1) },
            "lessons");
        checkPictures(shot, ScreenCheck::visibleItems(root, "courseState").mid(0, 2));

        // Outline and enter of the lesson about to start.
        const QList<QQuickItem *> outlines = ScreenCheck::visibleItems(root, "btnOutline");
        QCOMPARE(outlines.size(), 4);
        // Without content there is no outline to open, so the button is there but disabled.
        QVERIFY(!outlines.at(3)->isEnabled()); // booked, no content
        m_calls.calls.clear();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(outlines.at(1)));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          centreOf(ScreenCheck::visibleItems(root, "btnEnter").at(0)));
        // Both clicks go to the same recorder, so the order of the two entries is that of the
        // clicks.
        QCOMPARE(m_calls.calls.size(), 2);
        // The time is read back from the JSON value, which ties the expectation to what the screen
        // was given.
        const qint64 start = lessons.at(1).toObject().value("class_start_time").toDouble();
        QCOMPARE(m_calls.calls.at(0),
                 QVariantList({ "JoinOutline", 1u, 1u, 2u, 3u, start, "cls-1001", "Colours", 0 }));
        QCOMPARE(m_calls.calls.at(1),
                 QVariantList({ "JoinCourse", "cls-1001", 1u, 1u, 2u, 3u, start, "Colours", false, false }));

        // The finished lesson: review in preview mode, and its evaluation.
        m_calls.calls.clear();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          centreOf(ScreenCheck::visibleItems(root, "btnReview").at(0)));
        QCOMPARE(m_calls.calls.size(), 1);
        QCOMPARE(m_calls.calls.at(0).value(0).toString(), QString("JoinCourse"));
        QCOMPARE(m_calls.calls.at(0).value(1).toString(), QString("cls-1000"));
        // Index 9 is the preview flag. Review and enter make the same call and differ in this
        // argument, which was false above.
        QCOMPARE(m_calls.calls.at(0).value(9).toBool(), true);
        QQuickItem *evaluate = ScreenCheck::visibleItems(root, "evaluateEntry").value(0);
        QVERIFY(evaluate);
        QCOMPARE(evaluate->property("text").toString(), QString("去评价"));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(evaluate));
        QCOMPARE(m_calls.calls.size(), 2);
        QCOMPARE(m_calls.calls.at(1).value(1).toString(), QString("ClassEvaluateView"));
        const QVariantMap properties = m_calls.calls.at(1).value(2).toMap();
        // The index is the lesson's row in the list, the same one that SetEvaluated() takes below.
        QCOMPARE(properties.value("courseIndex").toInt(), 0);
        QCOMPARE(properties.value("classRoomId").toString(), QString("cls-1000"));
        QCOMPARE(properties.value("bInClass").toBool(), false);
        // Evaluated through the model: the entry turns to the certificate text... and,
        // without a certificate, goes.
        QVERIFY(m_mgr->mainDetailListModel()->SetEvaluated(0, true));
        // The screen follows the model without being loaded again. With the evaluation done and no
        // certificate there is nothing left to offer.
        QTRY_VERIFY(ScreenCheck::visibleItems(root, "evaluateEntry").isEmpty());

        // The second opening places the train at once.
        QVERIFY(showScreen("StageTestListView.qml"));
        // Another screen was loaded in between, so this is a newly created one. The stored flag is
        // all it has from the first opening, and its index is 0 at once, without a wait.
        QVERIFY(showScreen("MainDetailListView.qml"));
        QCOMPARE(m_view->rootObject()->property("classIndex").toInt(), 0);
    }

    void mainMap()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        auto lesson = [now](const QString &id, int no, const QString &topic, qint64 startMin) {
            return QJsonObject { { "course_id", id },
                                 { "course_type", 1 },
                                 { "level", 1 },
                                 { "real_unit", 2 },
                                 { "lesson", no },
                                 { "topic", topic },
                                 { "class_start_time", double(now + startMin * 60000) },
                                 { "class_end_time", double(now + (startMin + 25) * 60000) } };
        };
        // A phase gets its number and id separately, since the requests checked below carry both,
        // for example 2 and 102.
        auto phase = [](int no, int id, bool locked, const QJsonArray &lessons) {
            return QJsonObject {
                { "phase", no }, { "phase_id", id }, { "locked", locked }, { "course_list", lessons }
            };
        };
        // The two variants differ in phases 1 and 2 alone. Phase 3 and the phase of level 2 are
        // locked in both, so a lock is on show in the first variant as well.
        auto scheduleWith = [&](bool allLocked) {
            const QJsonArray stages1 { phase(1, 101, allLocked, { lesson("cls-0999", 2, "Numbers", -1440) }),
                                       phase(2, 102, allLocked, { lesson("cls-1001", 3, "Colours", 10) }),
                                       phase(3, 103, true, {}) };
            const QJsonObject schedule {
                { "current_level", 1 },
                { "current_phase", 2 },
                { "level_list",
                  QJsonArray {
                      QJsonObject { { "level", 1 }, { "level_active", true }, { "phase_list", stages1 } },
                      QJsonObject { { "level", 2 },
                                    { "phase_list", QJsonArray { phase(1, 201, true, {}) } } } } }
            };
            testApp()->center->SetClassSchedule(QString::fromUtf8(QJsonDocument(schedule).toJson()));
            m_mgr->updateListModel(CClassManager::MAIN_LIST, -1, -1, -1);
        };
        testApp()->center->SetDiffTime(0);
        testApp()->center->SetPrepareTime(15 * 60000);
        scheduleWith(false);
        setNickName("Mia");
        // The link is set before the bar is loaded, as the partner picture needs one to appear.
        // With no icon the bar falls back to its own picture.
        m_partner.link = "http://127.0.0.1:9/partner";
        m_partner.icon.clear();
        // The screen is shown within the lobby host because the name plate, the partner entry and
        // the toast belong to the host and not to the map itself.
        QQuickItem *root = showInLobby("MainLevelListView.qml", "mainLevelListView");
        QVERIFY(root);
        QTest::qWait(1500);
        // One lesson starts within the prepare time, so one card is due; the other lesson lies a
        // day back.
        QTRY_COMPARE(ScreenCheck::visibleItems(root, "cardText").size(), 1);
        QVERIFY2(
            ScreenCheck::visibleItems(root, "cardText")
                .first()
                ->property("text")
                .toString()
                .startsWith("距离上课还有 09:"),
            qPrintable(ScreenCheck::visibleItems(root, "cardText").first()->property("text").toString()));
        QCOMPARE(ScreenCheck::visibleItems(root, "cardTopic").first()->property("text").toString(),
                 QString("Colours"));
        QQuickItem *host = m_view->rootObject();
        // The name is part of the control bar, outside the map's root item, so the search starts
        // at the host.
        QQuickItem *nick = ScreenCheck::visibleItems(host, "nickName").value(0);
        QVERIFY(nick);
        QCOMPARE(nick->property("text").toString(), QString("Mia"));
        const QImage shot = steadyGrab(ScreenCheck::visibleItems(root, "cardText").first());
        QVERIFY(GrabKeep::keep(shot, "map.png"));
        checkTexts(shot,
                   { nick, ScreenCheck::visibleItems(root, "cardText").first(),
                     ScreenCheck::visibleItems(root, "cardTopic").first() },
                   "map");
        checkPictures(shot,
                      ScreenCheck::visibleItems(root, "stagePicture")
                          + ScreenCheck::visibleItems(root, "levelBanner")
                          + ScreenCheck::visibleItems(host, "namePlate")
                          + ScreenCheck::visibleItems(host, "partnerEntry"));

        const QList<QQuickItem *> stages = ScreenCheck::visibleItems(root, "stagePicture");
        QCOMPARE(stages.size(), 3);
        // Turns a scene point into a pixel of the stage picture, which is 480 wide. Shown 400
        // wide, the factor is 0.833, and x = 200 on the screen becomes 240 in the picture.
        auto localIn = [](QQuickItem *stage, const QPoint &scene) {
            const QPointF p = stage->mapFromScene(QPointF(scene));
            const double factor = stage->width() / 480.0;
            return QPoint(int(p.x() / factor), int(p.y() / factor));
        };
        // Asks the manager the same question the map has to settle for a click: whether the
        // picture has something drawn at this pixel. The test can so pick points whose answer it
        // knows.
        auto hits = [&](QQuickItem *stage, const QPoint &scene) {
            const QPoint p = localIn(stage, scene);
            return m_mgr->IsInStage(stage->property("source").toString(), p.x(), p.y());
        };
        QSignalSpy request(m_mgr.get(), &CClassManager::signalGetCourseList);
        // An opaque pixel of the second stage (below its card) opens its lessons.
        const QPoint sand
            = stages.at(1)
                  ->mapToScene(QPointF(stages.at(1)->width() / 2, stages.at(1)->height() * 0.72))
                  .toPoint();
        // Checked before the click, so that a changed picture fails here and not as a missing
        // request.
        QVERIFY(hits(stages.at(1), sand));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, sand);
        QCOMPARE(request.size(), 1);
        // After the leading flag come the kind of list asked for, the level, the phase and the
        // phase id: the lessons of phase 2 with id 102.
        QCOMPARE(request.at(0), QVariantList({ false, 2, 1, 2, 102 }));

        // The second stage's transparent corner over the first stage opens the first.
        QPoint corner;
        const QRectF overlap
            = QRectF(stages.at(0)->mapToScene(QPointF()), stages.at(0)->size())
                  .intersected(QRectF(stages.at(1)->mapToScene(QPointF()), stages.at(1)->size()));
        // The case below needs two pictures that lie over each other; a new layout without overlap
        // fails here.
        QVERIFY(!overlap.isEmpty());
        // Searches from the lower left in steps of three pixels for a point where the second
        // picture is transparent and the first is not. A null point stands for not found yet, and
        // finding one ends both loops.
        for (int y = int(overlap.bottom()) - 2; y > overlap.top() && corner.isNull(); y -= 3) {
            for (int x = int(overlap.left()) + 2; x < overlap.right() && corner.isNull(); x += 3) {
                const QPoint p(x, y);
                if (!hits(stages.at(1), p) && hits(stages.at(0), p) && root->childAt(p.x(), p.y()) != nullptr)
                    corner = p;
            }
        }
        QVERIFY(!corner.isNull());
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, corner);
        QCOMPARE(request.size(), 2);
        // The request names phase 1, so the click went through the transparent part of the upper
        // picture to the one beneath.
        QCOMPARE(request.at(1), QVariantList({ false, 2, 1, 1, 101 }));

        // A lock after the current stage shakes and encourages.
        m_calls.calls.clear();
        // Phases 1 and 2 are open in this variant, so the first lock found is that of phase 3.
        QQuickItem *lock = ScreenCheck::visibleItems(root, "stageLock").value(0);
        QVERIFY(lock);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(lock));
        // The lobby's own toast shows the text.
        QTRY_VERIFY(ScreenCheck::findItem(m_view.get(), "ui_common_toast"));
        QCOMPARE(ScreenCheck::findItem(m_view.get(), "toastText")->property("text").toString(),
                 QString("坚持学习，就可以在这个岛屿上探索啦~"));
        // The context also offers a recorder under the toast's name. It stays empty because the
        // host's own toast is nearer in scope and takes the call.
        QVERIFY(m_calls.calls.isEmpty());

        // Every stage locked: the lock opens the booking view.
        scheduleWith(true);
        QTest::qWait(1200);
        m_calls.calls.clear();
        // The lock is looked up again, since the new schedule may have replaced the items; now it
        // is the one of the first stage.
        lock = ScreenCheck::visibleItems(root, "stageLock").value(0);
        QVERIFY(lock);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(lock));
        QCOMPARE(m_calls.calls.size(), 1);
        QCOMPARE(m_calls.calls.at(0).value(1).toString(), QString("ReserveClassView"));
        testApp()->center->SetCourseListLoading(false);
        m_partner.link.clear();
    }

    void aiList()
    {
        // The pictures are read from the seed data on disk, so the teacher images load without a
        // server. The file name is the teacher's name in small letters: "Leo" gives leo.png.
        const QString pictures
            = QUrl::fromLocalFile(QStringLiteral(SCHOOLSERVER_SEED_DATA) + "/files/images/").toString();
        auto ai = [&](const QString &id, int lessonNo, const QString &topic, qint64 unlock, int status,
                      const QString &teacher) {
            return QJsonObject { { "course_id", id },
                                 { "course_type", 15 },
                                 { "level", 1 },
                                 { "real_unit", 1 },
                                 { "lesson", lessonNo },
                                 { "topic", topic },
                                 { "class_start_time", double(unlock) },
                                 { "class_end_time", double(unlock + 25 * 60000) },
                                 { "course_label", "AI" },
                                 { "teacher_name", teacher },
                                 { "teacher_pic_url", pictures + teacher.toLower() + ".png" },
                                 { "unlock_time", double(unlock) },
                                 { "course_status", status } };
        };
        // One minute past midnight is today whatever the hour, and so gives the short date; the
        // course of a year ago gives the one with the year.
        const qint64 today = QDateTime(QDate::currentDate(), QTime(0, 1)).toMSecsSinceEpoch();
        const qint64 lastYear = QDateTime(QDate::currentDate().addYears(-1), QTime(9, 0)).toMSecsSinceEpoch();
        auto setAi = [&](const QJsonArray &list) {
            const QJsonObject schedule { { "ai_status", true }, { "ai_list", list } };
            testApp()->center->SetClassSchedule(QString::fromUtf8(QJsonDocument(schedule).toJson()));
            m_mgr->updateListModel(CClassManager::AI_LIST, -1, -1, -1);
        };
        testApp()->center->SetDiffTime(0);
        // The first course has status 0 and an id, the second has status 1 and no id. They stand
        // for an open course and a finished one.
        setAi({ ai("ai-4002", 2, "Animal Friends", today, 0, "Leo"),
                ai("", 1, "Colour Songs", lastYear, 1, "Ava") });
        QVERIFY(showScreen("AiDetailListView.qml"));
        QQuickItem *root = m_view->rootObject();
        QTRY_COMPARE(ScreenCheck::visibleItems(root, "aiTeacher").size(), 2);
        // The pictures load in the background; the grab below would show empty places without this
        // wait.
        for (QQuickItem *teacher : ScreenCheck::visibleItems(root, "aiTeacher"))
            QTRY_COMPARE(teacher->property("status").toInt(), 1); // Image.Ready
        const QList<QQuickItem *> dates = ScreenCheck::visibleItems(root, "aiDate");
        QCOMPARE(dates.at(0)->property("text").toString(), QDate::currentDate().toString("MM-dd"));
        // Both the course and the expectation go through addYears(-1), so a leap day, which turns
        // into the last day of February, gives the same date on both sides.
        QCOMPARE(dates.at(1)->property("text").toString(),
                 QDate::currentDate().addYears(-1).toString("yyyy-MM-dd"));
        const QList<QQuickItem *> badges = ScreenCheck::visibleItems(root, "aiBadge");
        QCOMPARE(badges.size(), 2);
        QVERIFY(badges.at(0)->property("source").toString().endsWith("courseOpen.png"));
        QVERIFY(badges.at(1)->property("source").toString().endsWith("courseOver.png"));
        const QImage shot = m_view->grabWindow();
        QVERIFY(GrabKeep::keep(shot, "ailist.png"));
        checkTexts(shot,
                   ScreenCheck::visibleItems(root, "aiTopic")
                       + ScreenCheck::visibleItems(root, "aiTeacherName") + dates,
                   "ailist");
        checkPictures(shot, ScreenCheck::visibleItems(root, "aiTeacher") + badges);

        m_calls.calls.clear();
        const QList<QQuickItem *> reviews = ScreenCheck::visibleItems(root, "aiReview");
        // An open course has nothing to review yet. The click that follows checks that the
        // disabled button also swallows it.
        QVERIFY(!reviews.at(0)->isEnabled());
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(reviews.at(0)));
        QVERIFY(m_calls.calls.isEmpty());
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          centreOf(ScreenCheck::visibleItems(root, "aiEnter").at(0)));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(reviews.at(1)));
        // The disabled button left no entry, so the list holds the enter of the first course and
        // the review of the second.
        QCOMPARE(m_calls.calls.size(), 2);
        QCOMPARE(m_calls.calls.at(0),
                 QVariantList(
                     { "JoinCourse", "ai-4002", 15u, 1u, 1u, 2u, today, "Animal Friends", false, false }));
        // The review of an AI course opens the outline, with the outline type 2 where the main
        // lesson's outline passed 0. The empty id is handed on as it is.
        QCOMPARE(m_calls.calls.at(1),
                 QVariantList({ "JoinOutline", 15u, 1u, 1u, 1u, lastYear, "", "Colour Songs", 2 }));

        // Without courses: the empty picture, no arrows.
        setAi({});
        // The same screen stays loaded and follows the emptied model.
        QTRY_COMPARE(ScreenCheck::visibleItems(root, "aiEmpty").size(), 1);
        QVERIFY(ScreenCheck::visibleItems(root, "arrowLeft").isEmpty());
        QVERIFY(ScreenCheck::visibleItems(root, "arrowRight").isEmpty());
    }

    void controlBar()
    {
        // The setting is a reply text as a server would send it, with the code 0 and the host
        // inside the result. It is in place before the bar loads, and the booking picture further
        // down is built from it.
        testApp()->center->SetAppHostConfig(QString::fromUtf8(
            QJsonDocument(
                QJsonObject {
                    { "code", 0 },
                    { "result", QJsonObject { { "studentStaticHost", "http://127.0.0.1:9/static" } } } })
                .toJson()));
        m_view->rootContext()->setContextProperty(
            "mainFrame",
            QVariantMap { { "width", 1600 }, { "userInfo", QVariantMap { { "nickName", "Mia" } } } });
        // The status flag alone brings up the AI entry; the schedule needs no list of courses for
        // that.
        const QJsonObject schedule { { "ai_status", true } };
        testApp()->center->SetClassSchedule(QString::fromUtf8(QJsonDocument(schedule).toJson()));
        m_mgr->updateListModel(CClassManager::MAIN_LIST, -1, -1, -1);
        QVERIFY(showScreen("ControlBar.qml"));
        QQuickItem *root = m_view->rootObject();
        QCOMPARE(ScreenCheck::visibleItems(root, "nickName").value(0)->property("text").toString(),
                 QString("Mia"));
        QCOMPARE(ScreenCheck::visibleItems(root, "aiEntry").size(), 1);
        QVERIFY(ScreenCheck::visibleItems(root, "testClassEntry").isEmpty());

        // The screen switches of the map's entries.
        QSignalSpy request(m_mgr.get(), &CClassManager::signalGetCourseList);
        for (const char *entry : { "intensiveEntry", "aiEntry", "stageTestEntry" })
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                              centreOf(ScreenCheck::visibleItems(root, entry).value(0)));
        // One request for each click, in the order of the loop. The second argument is the kind of
        // list: 3 for intensive, 5 for AI, 6 for the stage tests.
        QCOMPARE(request.size(), 3);
        QCOMPARE(request.at(0).at(1).toInt(), 3);
        QCOMPARE(request.at(1).at(1).toInt(), 5);
        QCOMPARE(request.at(2).at(1).toInt(), 6);

        // Booking: the QR picture of the static host.
        m_calls.calls.clear();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          centreOf(ScreenCheck::visibleItems(root, "bookingEntry").value(0)));
        QCOMPARE(m_calls.calls.size(), 1);
        QCOMPARE(m_calls.calls.at(0).value(1).toString(), QString("QrcodePopup"));
        // The picture's address is the static host from the setting above followed by the fixed
        // path of the image.
        const QVariantMap popup = m_calls.calls.at(0).value(2).toMap();
        QCOMPARE(popup.value("text").toString(), QString("微信扫描二维码约课\nTovrel->预约上课"));
        QCOMPARE(popup.value("qrcode").toString(),
                 QString("http://127.0.0.1:9/static/images/booking_qr.png"));

        // The test button shows only during a test tip and joins its lesson.
        const QJsonObject lesson { { "course_id", "cls-3001" },
                                   { "course_type", 5 },
                                   { "level", 1 },
                                   { "real_unit", 9 },
                                   { "lesson", 1 },
                                   { "topic", "Story time" },
                                   { "class_start_time", 1767686400000.0 },
                                   { "certificate", false } };
        // The signal is emitted by the test itself, in place of the tip timer. The bar therefore
        // shows exactly this text, and no clock has to be moved.
        emit m_mgr->signalShowTestTips("距离上课还有 09:59", QVariant(lesson));
        QTRY_COMPARE(ScreenCheck::visibleItems(root, "testClassEntry").size(), 1);
        QCOMPARE(ScreenCheck::visibleItems(root, "tipsText").value(0)->property("text").toString(),
                 QString("距离上课还有 09:59"));
        emit m_mgr->signalUpdateTestTips("距离上课还有 09:58");
        // The update is compared without waiting: the signal is delivered directly, so the text
        // has changed when emit returns.
        QCOMPARE(ScreenCheck::visibleItems(root, "tipsText").value(0)->property("text").toString(),
                 QString("距离上课还有 09:58"));
        QVERIFY(GrabKeep::keep(m_view->grabWindow(), "controlbar.png"));
        m_calls.calls.clear();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          centreOf(ScreenCheck::visibleItems(root, "tipsEnter").value(0)));
        QCOMPARE(m_calls.calls.size(), 1);
        // The arguments come from the lesson object that was handed over with the show signal, the
        // unit 9 from its real_unit. The update carried a text alone, so the bar must have kept
        // the lesson.
        QCOMPARE(m_calls.calls.at(0),
                 QVariantList({ "JoinCourse", "cls-3001", 5u, 1u, 9u, 1u, 1767686400000LL, "Story time",
                                false, false }));
        emit m_mgr->signalHideTestTips();
        QTRY_VERIFY(ScreenCheck::visibleItems(root, "testClassEntry").isEmpty());

        // The intensive tip hangs below its button.
        emit m_mgr->signalShowIntensiveTips("上课中 00:30", QVariant(lesson));
        // The same lesson object is used again, whatever its type: the signal decides which of the
        // two cards appears.
        QTRY_COMPARE(ScreenCheck::visibleItems(root, "intensiveTipsCard").size(), 1);
        QCOMPARE(ScreenCheck::visibleItems(root, "tipsTopic").value(0)->property("text").toString(),
                 QString("Story time"));
        emit m_mgr->signalHideIntensiveTips();
        QTRY_VERIFY(ScreenCheck::visibleItems(root, "intensiveTipsCard").isEmpty());

        // Away from the map only reload and settings remain; reload asks
        // the screen on show again.
        m_mgr->setShowType(CClassManager::AI_LIST);
        QVERIFY(ScreenCheck::visibleItems(root, "namePlate").isEmpty());
        QVERIFY(ScreenCheck::visibleItems(root, "entries").isEmpty());
        // The spy still holds the three requests of the entries above.
        request.clear();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          centreOf(ScreenCheck::visibleItems(root, "reloadEntry").value(0)));
        QCOMPARE(request.size(), 1);
        // The leading flag is left out of the comparison. What counts is the list on show, 5, and
        // that no level, phase or phase id is given, each being -1.
        QCOMPARE(request.at(0).mid(1), QVariantList({ 5, -1, -1, -1 }));
        m_calls.calls.clear();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          centreOf(ScreenCheck::visibleItems(root, "settingEntry").value(0)));
        // value() gives an empty default when nothing was recorded, so a missing call fails the
        // comparison instead of reading past the list.
        QCOMPARE(m_calls.calls.value(0).value(1).toString(), QString("SettingView"));
        // The manager outlives the screen and remembers the list on show; the next test expects
        // the map.
        m_mgr->setShowType(CClassManager::MAIN_LIST);
        testApp()->center->SetCourseListLoading(false);
    }

    // The partner entry of the map: only with a link, the partner's icon or
    // the built-in picture, growing under the mouse, opening the partner.
    void partnerEntry()
    {
        setNickName("Mia");
        m_mgr->setShowType(CClassManager::MAIN_LIST);
        m_partner.link.clear();
        m_partner.icon.clear();
        m_partner.calls.clear();
        QVERIFY(showScreen("ControlBar.qml"));
        QVERIFY(ScreenCheck::visibleItems(m_view->rootObject(), "partnerEntry").isEmpty());
        // The bar did ask and got an empty link, so the missing entry is the answer to that and
        // not a call left out. The same number goes with the link, the icon and the opening.
        QVERIFY(m_partner.calls.contains(QVariantList({ "getArdmoorLink", 1001 })));

        m_partner.link = "http://127.0.0.1:9/partner";
        m_partner.icon
            = QUrl::fromLocalFile(QStringLiteral(SCHOOLSERVER_SEED_DATA) + "/files/images/phonics.png")
                  .toString();
        m_view->setSource(QUrl());
        QVERIFY(showScreen("ControlBar.qml"));
        QQuickItem *root = m_view->rootObject();
        QQuickItem *entry = ScreenCheck::visibleItems(root, "partnerEntry").value(0);
        QVERIFY(entry);
        QVERIFY(m_partner.calls.contains(QVariantList({ "getArdmoorIcon", 1001 })));
        QCOMPARE(entry->property("source").toString(), m_partner.icon);
        QTRY_COMPARE(entry->property("status").toInt(), 1); // Image.Ready
        QTest::mouseMove(m_view.get(), centreOf(entry));
        // The growth is animated, so the final size is waited for. The grab is taken after it,
        // with the mouse still over the picture.
        QTRY_COMPARE(entry->scale(), 1.02);
        const QImage shot = m_view->grabWindow();
        QVERIFY(GrabKeep::keep(shot, "partner.png"));
        checkPictures(shot, { entry });
        // The calls made while loading are dropped, so that the click must account for the whole
        // list.
        m_partner.calls.clear();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(entry));
        QCOMPARE(m_partner.calls, QList<QVariantList>({ { "openArdmathUrl", 1001 } }));
        // The middle of the window lies away from the entry, so the picture has to shrink again.
        QTest::mouseMove(m_view.get(), QPoint(800, 450));
        QTRY_COMPARE(entry->scale(), 1.0);

        // Without an icon the built-in picture.
        m_partner.icon.clear();
        m_view->setSource(QUrl());
        QVERIFY(showScreen("ControlBar.qml"));
        // The former root and entry were destroyed with the old bar; using the old pointers here
        // would read freed items.
        root = m_view->rootObject();
        entry = ScreenCheck::visibleItems(root, "partnerEntry").value(0);
        QVERIFY(entry);
        QVERIFY(entry->property("source").toString().endsWith("ClassWindow/video/student_offline_en.png"));
        QTRY_COMPARE(entry->property("status").toInt(), 1);

        // Away from the map the entry goes.
        m_mgr->setShowType(CClassManager::AI_LIST);
        QVERIFY(ScreenCheck::visibleItems(root, "partnerEntry").isEmpty());
        // Back to the map, and the link cleared after it: both are shared with the tests that
        // follow.
        m_mgr->setShowType(CClassManager::MAIN_LIST);
        m_partner.link.clear();
    }

    void intensiveScreens()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const QString pictures
            = QUrl::fromLocalFile(QStringLiteral(SCHOOLSERVER_SEED_DATA) + "/files/images/").toString();
        // Each lesson lasts 25 minutes from a start counted in minutes from now, negative for one
        // that has begun.
        auto lesson = [now](const QString &id, int unit, const QString &topic, qint64 startMin) {
            return QJsonObject { { "course_id", id },
                                 { "course_type", 3 },
                                 { "level", 1 },
                                 { "real_unit", unit },
                                 { "lesson", 1 },
                                 { "topic", topic },
                                 { "class_start_time", double(now + startMin * 60000) },
                                 { "class_end_time", double(now + (startMin + 25) * 60000) } };
        };
        // The lesson title and the stage topic differ in source: the topics shown in the
        // description come from topic_list, not from the lessons.
        auto stage = [&](int phase, int id, int status, const QString &zh, const QString &icon,
                         const QJsonArray &lessons) {
            return QJsonObject { { "level", 1 },
                                 { "phase", phase },
                                 { "phase_id", id },
                                 { "phase_status", status },
                                 { "phase_topic_zh", zh },
                                 { "phase_desc", "Letters and sounds" },
                                 { "phase_icon", pictures + icon },
                                 { "topic_list",
                                   QJsonArray { QJsonObject { { "topic_en", "Letter A" } },
                                                QJsonObject { { "topic_en", "Letter B" } } } },
                                 { "course_list", lessons } };
        };
        // The stages stand under level 0, as the intensive list keeps them, while each stage names
        // its own level 1. The requests below carry that inner level.
        const QJsonObject schedule {
            { "intensive_list",
              QJsonArray {
                  QJsonObject { { "level", 0 },
                                { "phase_list",
                                  QJsonArray { stage(1, 501, 1, "自然拼读", "phonics.png",
                                                     { lesson("cls-2001", 1, "Letter A", 8) }),
                                               stage(2, 502, -1, "字母组合", "blends.png",
                                                     { lesson("cls-2002", 2, "Blend BL", 4000) }) } } } } }
        };
        testApp()->center->SetDiffTime(0);
        testApp()->center->SetPrepareTime(15 * 60000);
        testApp()->center->SetClassSchedule(QString::fromUtf8(QJsonDocument(schedule).toJson()));
        m_mgr->updateListModel(CClassManager::INTENSIVE_LIST, -1, -1, -1);
        // The count is that of the stages, not of the single level around them.
        QCOMPARE(m_mgr->intensiveCount(), 2);
        QVERIFY(showScreen("IntensiveLevelListView.qml"));
        QQuickItem *root = m_view->rootObject();
        const QList<QQuickItem *> stages = ScreenCheck::visibleItems(root, "intensiveStagePicture");
        QCOMPARE(stages.size(), 2);
        for (QQuickItem *picture : stages)
            QTRY_COMPARE(picture->property("status").toInt(), 1);
        // Status -1 shows no badge.
        QCOMPARE(ScreenCheck::visibleItems(root, "intensiveBadge").size(), 1);
        // The topics are numbered from 1 and put one to a line, in the order of topic_list.
        QCOMPARE(ScreenCheck::visibleItems(root, "intensiveSchedule").value(0)->property("text").toString(),
                 QString("1.Letter A\n2.Letter B"));
        // The lesson starts in 8 minutes, so the rest begins with 0 whether it reads 08:00 or
        // 07:59. The item is checked for null first, as the card may not be there yet.
        QTRY_VERIFY(ScreenCheck::visibleItems(root, "cardText").value(0)
                    && ScreenCheck::visibleItems(root, "cardText")
                           .value(0)
                           ->property("text")
                           .toString()
                           .startsWith("距离上课还有 0"));
        QTest::qWait(600);
        const QImage shot = steadyGrab(ScreenCheck::visibleItems(root, "cardText").value(0));
        QVERIFY(GrabKeep::keep(shot, "intensive.png"));
        checkTexts(shot,
                   ScreenCheck::visibleItems(root, "intensiveTopicZh")
                       + ScreenCheck::visibleItems(root, "cardText")
                       + ScreenCheck::visibleItems(root, "intensiveDesc"),
                   "intensive");
        checkPictures(shot, stages + ScreenCheck::visibleItems(root, "intensiveBadge"));

        // Status 1: the QR popup, the screen stays.
        QSignalSpy status(m_mgr.get(), &CClassManager::signalGetIntensiveStageStatus);
        QSignalSpy request(m_mgr.get(), &CClassManager::signalGetCourseList);
        m_calls.calls.clear();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(stages.at(0)));
        QCOMPARE(status.size(), 1);
        // A click asks for the state of the stage by level, phase and phase id, and nothing opens
        // until the answer arrives.
        QCOMPARE(status.at(0), QVariantList({ 1, 1, 501 }));
        // The test gives the answer itself: a result code, an error text and the reply as JSON.
        // Status 1 leads to the popup, which takes its three texts from the reply.
        emit m_mgr->responseGetIntensiveStageStatus(
            0, "", R"({"status":1,"topic":"Phonics","msg":"Scan","qrcode":"q.png"})");
        QCOMPARE(m_calls.calls.size(), 1);
        QCOMPARE(m_calls.calls.at(0).value(1).toString(), QString("QrcodePopup2"));
        QCOMPARE(m_calls.calls.at(0).value(2).toMap(),
                 QVariantMap({ { "title", "Phonics" }, { "text", "Scan" }, { "qrcode", "q.png" } }));
        // No list was asked for, so the screen stays where it is behind the popup.
        QCOMPARE(request.size(), 0);
        // Status 0 of the second stage opens its lessons; an error shows its text.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(stages.at(1)));
        emit m_mgr->responseGetIntensiveStageStatus(0, "", R"({"status":0})");
        QCOMPARE(request.size(), 1);
        // The reply held a status and no stage, so phase 2 and id 502 must come from the stage
        // clicked last. The 4 asks for the lessons of an intensive stage.
        QCOMPARE(request.at(0), QVariantList({ false, 4, 1, 2, 502 }));
        // A result code other than 0 shows the error text that came with it; the reply is empty
        // and not needed.
        emit m_mgr->responseGetIntensiveStageStatus(7, "网络错误", "");
        QCOMPARE(m_calls.calls.last().value(1).toString(), QString("MessagePopup"));
        QCOMPARE(m_calls.calls.last().value(2).toMap(),
                 QVariantMap({ { "text", "网络错误" }, { "style_img", 1 } }));
        testApp()->center->SetCourseListLoading(false);

        // The description card folds to its short form.
        QQuickItem *card = ScreenCheck::visibleItems(root, "intensiveDescription").value(0);
        QVERIFY(card);
        // Clicks ten units above the lower edge of the card, where it is folded.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          card->mapToScene(QPointF(card->width() / 2, card->height() - 10)).toPoint());
        QTRY_VERIFY(card->property("source").toString().endsWith("intensiveLevelListView/card.png"));

        // The intensive lessons.
        m_mgr->updateListModel(CClassManager::INTENSIVE_DETAIL_LIST, 1, 1, 501);
        QVERIFY(showScreen("IntensiveDetailListView.qml"));
        root = m_view->rootObject();
        QTRY_COMPARE(ScreenCheck::visibleItems(root, "courseTopic").size(), 1);
        QCOMPARE(ScreenCheck::visibleItems(root, "courseTopic").value(0)->property("text").toString(),
                 QString("Letter A"));
        // The lesson is 8 minutes away and the prepare time 15, so its state is already the one
        // for entering.
        QVERIFY(ScreenCheck::visibleItems(root, "courseState")
                    .value(0)
                    ->property("source")
                    .toString()
                    .endsWith("intensiveDetailListView/classStateEnter.png"));
        // The intensive screen uses the same kind of key as the main one, level and phase, and has
        // set it by opening.
        QVERIFY(CConfigManager::GetInstance()->GetStageAnimation("1-1"));
        QTest::qWait(2500);
        QVERIFY(GrabKeep::keep(m_view->grabWindow(), "intensive-lessons.png"));
    }

    // A Chinese stage topic longer than the card runs as a marquee while the
    // mouse is over it and stands again when the mouse leaves.
    void intensiveMarquee()
    {
        // The length matters: the text must be wider than the card at this zoom, or the marquee
        // has nothing to run.
        const QString zh = QStringLiteral("自然拼读：字母和发音，一起唱字母歌，读小故事，拼一拼");
        const QJsonObject phase { { "level", 1 },
                                  { "phase", 1 },
                                  { "phase_id", 501 },
                                  { "phase_status", -1 },
                                  { "phase_topic_zh", zh },
                                  { "phase_desc", "Letters and sounds" },
                                  { "course_list", QJsonArray() } };
        const QJsonObject schedule {
            { "intensive_list",
              QJsonArray { QJsonObject { { "level", 0 }, { "phase_list", QJsonArray { phase } } } } }
        };
        testApp()->center->SetClassSchedule(QString::fromUtf8(QJsonDocument(schedule).toJson()));
        m_mgr->updateListModel(CClassManager::INTENSIVE_LIST, -1, -1, -1);
        QVERIFY(showScreen("IntensiveLevelListView.qml"));
        QQuickItem *marquee = ScreenCheck::visibleItems(m_view->rootObject(), "intensiveTopicZh").value(0);
        QVERIFY(marquee);
        QCOMPARE(marquee->property("text").toString(), zh);
        // This property tells that the text is too long and may run; it is true before the mouse
        // comes. Whether it is running is told by `animating`.
        QVERIFY(marquee->property("racing").toBool());
        QQuickItem *text = marquee->property("textItem").value<QQuickItem *>();
        QVERIFY(text);
        // The inner text starts at the left edge. Its x is what the marquee moves, so it is the
        // measure for the steps below.
        QCOMPARE(text->x(), 0.0);
        // The title must have come to rest, or the mouse would be sent to where it was during its
        // fall.
        QTest::qWait(1200); // the title's drop
        QTest::mouseMove(m_view.get(), centreOf(marquee));
        QTRY_VERIFY(marquee->property("animating").toBool());
        // A few units to the left are enough to show that the text runs and is not just marked as
        // running.
        QTRY_VERIFY(text->x() < -10);
        QVERIFY(GrabKeep::keep(m_view->grabWindow(), "intensive-marquee.png"));
        QTest::mouseMove(m_view.get(), QPoint(5, 450));
        QTRY_VERIFY(!marquee->property("animating").toBool());
        // The position is compared without waiting, so stopping must put the text back at once
        // instead of letting it slide.
        QCOMPARE(text->x(), 0.0);
    }

    void returnButtonAsksTheMap()
    {
        QVERIFY(showScreen("StageTestListView.qml"));
        QQuickItem *root = m_view->rootObject();
        QQuickItem *back = ScreenCheck::visibleItems(root, "btnReturn").value(0);
        QVERIFY(back);
        QSignalSpy request(m_mgr.get(), &CClassManager::signalGetCourseList);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(back));
        QCOMPARE(request.size(), 1);
        // The second argument is the kind of list asked for, and 1 is the map.
        QCOMPARE(request.first().at(1).toInt(), 1);
        // The request is answered by nobody here, so the loading flag is taken down for whatever
        // runs next.
        testApp()->center->SetCourseListLoading(false);
    }
};

int main(int argc, char **argv)
{
    // This stands before the relaunch and the application object, so that both start in the
    // prepared environment.
    TestEnv::prepareProcess();
    // The settings file lies beside the program: a copy of its own.
    if (int rc = 0; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    // Reached just in the process that goes on to run the tests: when relaunch() returns true, the
    // tests have been handed to the copy and its result in rc is the program's.
    TestApp app(argc, argv);
    // Created after the application, so it is destroyed before it.
    TestCourseViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_courseviews.moc"
