// The course screens in a window of their own under the display, with the
// context properties the lobby gives them and recording stand-ins for the
// windows they open: the stage-test train (position, arrows, the test
// button, the grade picture), grabbed and checked.
#include "BaseWindow/WindowContext.h"
#include "CClassManager.h"
#include "CStageTestListModel.h"
#include "GrabKeep.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "TovrelQmlResources.h"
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
// The stage-test page window as the screens call it.
class StageTestWindowStandIn : public QObject
{
    Q_OBJECT
public:
    QStringList urls;
    Q_INVOKABLE void startStageTest(QString url) { urls << url; }
};

QJsonObject test(int id, int type, int state, int current, const QString &name, const QString &result)
{
    return QJsonObject { { "id", id },        { "type", type },
                         { "state", state },  { "current", current },
                         { "name", name },    { "url", QString("http://127.0.0.1/test/%1").arg(id) },
                         { "result", result } };
}

// Visible items of that name in the visual tree (delegates have no QObject
// parent), left to right.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (!item->isVisible())
        return;
    if (item->objectName() == name)
        out << item;
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}

QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    collect(root, name, out);
    std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).x() < b->mapToScene(QPointF()).x();
    });
    return out;
}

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
    WindowContext m_context;
    const double m_zoom = 1600.0 / 1920.0;

    void setTests(const QJsonArray &tests)
    {
        const QJsonObject schedule { { "current_level", 1 }, { "StageTestList", tests } };
        testApp()->center->SetClassSchedule(QString::fromUtf8(QJsonDocument(schedule).toJson()));
        m_mgr->updateListModel(CClassManager::STAGE_TEST_LIST, -1, -1, -1);
    }

    bool showScreen(const QString &file)
    {
        m_view->setSource(QUrl("qrc:/qml/NewUi/" + file));
        if (m_view->status() != QQuickView::Ready) {
            qWarning() << m_view->errors();
            return false;
        }
        m_view->show();
        return QTest::qWaitForWindowExposed(m_view.get());
    }

private slots:
    void initTestCase()
    {
        initTovrelQmlResources();
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        WindowContext::registerTypes();
        m_view.reset(new QQuickView);
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1600, 900);
        m_context.create(m_view.get(), m_zoom);
        m_context.publish(m_view.get(), m_zoom, false);
        m_mgr.reset(new CClassManager(m_view.get(), nullptr));
        m_view->rootContext()->setContextProperty("ClassMgr", m_mgr.get());
        m_view->rootContext()->setContextProperty("StageTestWindow", &m_stageTests);
    }

    void cleanupTestCase()
    {
        m_view.reset();
        m_mgr.reset();
        m_context.release();
    }

    void stageTestTrain()
    {
        setTests({ test(1, 0, 1, 0, "Stage 1", "B"), test(2, 1, 2, 0, "Level 1 test", "A"),
                   test(3, 0, 0, 0, "Stage 2", ""), test(4, 0, 0, 0, "Stage 3", ""),
                   test(5, 1, 0, 1, "Level 2 test", ""), test(6, 0, 0, 0, "Stage 4", "") });
        QVERIFY(showScreen("StageTestListView.qml"));
        QQuickItem *root = m_view->rootObject();
        // The fifth test is current: the fourth card comes first.
        QCOMPARE(root->property("classIndex").toInt(), 3);

        // Back to the start: three steps, the engine in view.
        QQuickItem *left = itemsNamed(root, "arrowLeft").value(0);
        QVERIFY(left);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(left));
        QCOMPARE(root->property("classIndex").toInt(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(itemsNamed(root, "testGrade").size(), 2, 5000);
        QTest::qWait(3500); // the move of three steps
        for (QQuickItem *grade : itemsNamed(root, "testGrade"))
            QTRY_COMPARE(grade->property("status").toInt(), 1); // Image.Ready

        // The level test taken with "A" shows the grade picture of a.
        const QList<QQuickItem *> grades = itemsNamed(root, "testGrade");
        QVERIFY(
            grades.at(1)->property("source").toString().endsWith("NewUi/stageTestListView/level_res_a.png"));
        QVERIFY(
            grades.at(0)->property("source").toString().endsWith("NewUi/stageTestListView/stage_res_b.png"));

        const QImage shot = m_view->grabWindow();
        QVERIFY(GrabKeep::keep(shot, "stagetests.png"));
        // The grade medal is drawn where its picture lies.
        // (the gold ring above the letter)
        const QPoint medal
            = grades.at(1)
                  ->mapToScene(QPointF(grades.at(1)->width() / 2, grades.at(1)->height() * 0.1))
                  .toPoint();
        QVERIFY(qRed(shot.pixel(medal)) > 200 && qBlue(shot.pixel(medal)) < 120);

        // The button of the second card opens its test page.
        const QList<QQuickItem *> buttons = itemsNamed(root, "testButton");
        QVERIFY(buttons.size() >= 2);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(buttons.at(1)));
        QCOMPARE(m_stageTests.urls, QStringList { "http://127.0.0.1/test/2" });

        // Forward: three steps, then the stop before the last two.
        QQuickItem *right = itemsNamed(root, "arrowRight").value(0);
        QVERIFY(right);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(right));
        QCOMPARE(root->property("classIndex").toInt(), 3);
        // One step more, to count - 2, and the arrow goes.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          centreOf(itemsNamed(root, "arrowRight").value(0)));
        QCOMPARE(root->property("classIndex").toInt(), 4);
        QVERIFY(itemsNamed(root, "arrowRight").isEmpty());
        QTest::qWait(1200);
        QVERIFY(GrabKeep::keep(m_view->grabWindow(), "stagetests-end.png"));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(itemsNamed(root, "arrowLeft").value(0)));
        QCOMPARE(root->property("classIndex").toInt(), 1);
    }

    void returnButtonAsksTheMap()
    {
        QQuickItem *root = m_view->rootObject();
        QSignalSpy request(m_mgr.get(), &CClassManager::signalGetCourseList);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(itemsNamed(root, "btnReturn").value(0)));
        QCOMPARE(request.size(), 1);
        QCOMPARE(request.first().at(1).toInt(), 1);
        testApp()->center->SetCourseListLoading(false);
    }
};

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    TestApp app(argc, argv);
    TestCourseViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_courseviews.moc"
