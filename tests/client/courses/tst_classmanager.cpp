// The course list controller and its six models against the school server,
// with the real worker, download manager and settings store: the list
// updates of every type and the navigation state, refreshes, failures and
// overlapping requests, the course-list event, the courseware and sticker
// downloads with their records, the stage hit test and the lock question.
//
// The suite runs from a temporary copy of its program (config/interface.ini
// names the school server); its configuration folder is temporary.
#include "AnalyticsEvents.h"
#include "DownloadManager/CoursewarePackage.h"
#include "DownloadManager/DownloadManager.h"
#include "DownloadManager/DownloadTask.h"
#include "LobbyHost.h"
#include "ProgramCopy.h"
#include "SchoolServer.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "TovrelQmlResources.h"
#include "lobby/CAiCourseListModel.h"
#include "lobby/CClassManager.h"
#include "lobby/CCourseListModel.h"
#include "lobby/CCourseTips.h"
#include "lobby/CLevelListModel.h"
#include "lobby/CStageTestListModel.h"
#include "server/AsyncTask.h"
#include "services/LastErrorTag.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanStudentClassSchedule.h"
#include "services/analytics/KXActionRecordManager.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QPointer>
#include <QQmlContext>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

namespace {
// Used in two ways: as the path of a scripted one-off reply, and as the key under which the tests
// count and read the list requests that reached the server.
const char *const kCourseListPath = "/corvale-web/course/info/version2/get/student/course/info/list";

QString jsonText(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A course-list reply with the given levels (everything else empty).
QString timetableBody(const QJsonArray &levels)
{
    // The time goes in as a double, which is exact here: milliseconds since the epoch are about
    // 1.8e12, far below 2^53.
    const QJsonObject result { { "current_timestamp", double(QDateTime::currentMSecsSinceEpoch()) },
                               { "prepare_time_before_class_start", 900000 },
                               { "current_level", 1 },
                               { "current_phase", 1 },
                               { "level_list", levels } };
    return jsonText(QJsonObject { { "code", 0 }, { "result", result } });
}

// Every notify signal of an object by property name, in emission order.
class NotifyRecorder : public QObject
{
    Q_OBJECT
public:
    // Connects every notify signal of the target to the single slot hit(), which then works out
    // which property it was. A test can so check both which properties changed and in what order,
    // without naming the signals in advance.
    explicit NotifyRecorder(QObject *target)
    {
        const QMetaObject *mo = target->metaObject();
        // Found by name at run time because connect() takes a QMetaMethod for both ends here.
        // hit() must stay a declared slot, or indexOfSlot returns -1 and nothing is connected.
        const QMetaMethod hit = metaObject()->method(metaObject()->indexOfSlot("hit()"));
        // Starting at propertyOffset() leaves out inherited properties such as objectName, so only
        // those declared by the target's own class are recorded.
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            if (p.hasNotifySignal()) {
                connect(target, p.notifySignal(), this, hit);
                // Keyed by signal index, so each property needs a notify signal of its own. Two
                // properties sharing one would connect it twice, and both records would carry the
                // later name.
                m_names.insert(p.notifySignalIndex(), QString::fromLatin1(p.name()));
            }
        }
    }
    // Tests clear this list between steps, so that each comparison covers one step only.
    QStringList names;
public slots:
    // senderSignalIndex() is meaningful only while the slot runs because of a signal. Called
    // directly, hit() would add an empty name.
    void hit() { names << m_names.value(senderSignalIndex()); }

private:
    QHash<int, QString> m_names;
};
} // namespace

// QtTest runs the private slots in the order of their declaration, and they all share one
// controller, one worker and one server. The first test reads the state that initTestCase leaves
// behind, and later ones first load the list they need, so moving a test or adding one in between
// can change what its neighbours start from.
class TestClassManager : public QObject
{
    Q_OBJECT

    SchoolServer m_server;
    // Owned by this class through a plain pointer and deleted in cleanupTestCase, after the
    // controller that uses it.
    AsyncTask *m_worker = nullptr;
    // Declared before m_mgr so that the view is destroyed after the controller, which holds a
    // plain pointer to it.
    std::unique_ptr<LobbyHost> m_view;
    std::unique_ptr<CClassManager> m_mgr;

    // Fetched from the application on each call, because initTestCase puts a new data center
    // there.
    QSharedPointer<ZorvanDataCenter> center() { return testApp()->center; }

    // Runs a call on the worker's thread.
    template<typename F> void onWorker(F f)
    {
        AsyncTask *t = m_worker;
        // The call is only posted: onWorker returns before f has run. Calls posted from the test
        // thread run in the order they were posted, and a caller that needs the result has to wait
        // for one of the worker's signals.
        QMetaObject::invokeMethod(
            t, [t, f] { f(t); }, Qt::QueuedConnection);
    }

    // Asks a list and waits for the controller's answer; the answer's code.
    int listAnswer(int type, int level = -1, int stage = -1, int stageId = -1)
    {
        // The spy takes the first answer that arrives, whichever request it belongs to. Callers
        // therefore must not have an older request outstanding, or they would get that one's code.
        QSignalSpy answer(m_mgr.get(), &CClassManager::responseGetCourseList);
        m_mgr->GetCourseList(type, level, stage, stageId);
        // A timeout gives -100, a value apart from the 0 and -1 that the tests expect as real
        // answers, so a silent server cannot pass for a failed list.
        if (!answer.wait(30000))
            return -100;
        return answer.first().at(0).toInt();
    }

    // The "data" of the analytics events of that name the server received.
    QList<QJsonObject> events(const QString &name) { return AnalyticsEvents::named(m_server, name); }

    // One query string per captured request, in the order the server lists them, so the size of
    // the result is also the number of requests.
    QStringList capturedQueries(const QString &path)
    {
        QStringList out;
        for (const QJsonValue &v : m_server.captured(path))
            out << v.toObject().value("query").toString();
        return out;
    }

    // The result points at the data center's own course objects. A test that wants to change a
    // course copies it by value first, as emptyListsAndTwoPackagesOfOneLesson does.
    ZorvanCourseList demoCourses(const QString &id)
    {
        ZorvanCourseList out;
        for (const QSharedPointer<ZorvanCourse> &c : center()->GetCourseList()) {
            if (c->courseId == id)
                out << c;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        initTovrelQmlResources();
        // The server has to be up before the configuration is written, since its address goes into
        // the file.
        QVERIFY(m_server.start(false));
        // Events go out every 100 ms, so that each test finds its own soon.
        const QByteArray ini = "[region]\ndomain=" + m_server.url().toUtf8()
            + "\n[analytics]\nsendInterval=100\nretryInterval=500\n";
        QFile f(ProgramCopy::folder() + "/config/interface.ini");
        QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(ini) == ini.size());
        // Closing flushes the buffered text, so that whoever reads the file from here on finds all
        // of it.
        f.close();
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);

        m_worker = new AsyncTask;
        bool initDone = false;
        // Connected before InitTask is posted, so the answer cannot slip by. The lambda writes to
        // a local variable, hence the disconnect as soon as the wait is over.
        const QMetaObject::Connection c
            = connect(m_worker, &AsyncTask::responseInitTask, this, [&initDone] { initDone = true; });
        onWorker([](AsyncTask *t) { t->InitTask(UserType_Student, "tst_classmanager/1.0", "{}"); });
        QTRY_VERIFY_WITH_TIMEOUT(initDone, 30000);
        disconnect(c);

        m_view.reset(new LobbyHost);
        // Created after the worker is ready but before the sign-in below, so that the controller
        // hears the sign-in's course list.
        m_mgr.reset(new CClassManager(m_view.get(), m_worker));
        // Before any schedule the level models are empty.
        QCOMPARE(m_mgr->mainListModel()->rowCount(), 0);
        QCOMPARE(m_mgr->intensiveListModel()->rowCount(), 0);
        QCOMPARE(m_mgr->showType(), CClassManager::MAIN_LIST);
        QCOMPARE(m_mgr->showLevel(), -1);

        // The worker's own sign-in list (bLogin true) fills the map.
        QSignalSpy answer(m_mgr.get(), &CClassManager::responseGetCourseList);
        QString login;
        // The account data comes with a signal of its own, apart from the course list, so the code
        // below waits for both and does not depend on which comes first.
        const QMetaObject::Connection l
            = connect(m_worker, &AsyncTask::responseLogIn, this,
                      [&login](int, QString, int, QString, QString info) { login = info; });
        onWorker([](AsyncTask *t) { t->LogIn("13800000001", "demo1234", "86", "中国", LoginWay_Password); });
        QVERIFY(answer.wait(30000));
        QCOMPARE(answer.first().at(0).toInt(), 0);
        QTRY_VERIFY(!login.isEmpty());
        disconnect(l);
        // As the account controller does after a sign-in: the events go out
        // for the signed-in student.
        KXActionRecordManager::instance()->setConfig({ { "cookies", login } });
        // LobbyHost records this call, which shows that the controller told the window the loading
        // is over.
        QVERIFY(m_view->calls.contains("LoginLoadingEnd"));
    }

    void cleanupTestCase()
    {
        // The controller goes first because it was given plain pointers to the view and the
        // worker. Resetting or deleting a null pointer does nothing, so this also works when
        // initTestCase stopped early.
        m_mgr.reset();
        m_view.reset();
        delete m_worker;
    }

    // QtTest calls this before every test function and every data row. Only the server is reset:
    // the controller keeps its models, show type and stage from the test before.
    void init() { QVERIFY(m_server.reset()); }

    void signInShowsTheMap()
    {
        // No list is requested here: these are the values that the sign-in in initTestCase
        // produced, so this test has to stay the first one.
        QCOMPARE(m_mgr->showType(), CClassManager::MAIN_LIST);
        QCOMPARE(m_mgr->showLevel(), 1);
        QCOMPARE(m_mgr->currentLevel(), 1);
        QCOMPARE(m_mgr->currentStage(), 2);
        QCOMPARE(m_mgr->intensiveCount(), 2);
        QCOMPARE(m_mgr->intensiveCurrentIndex(), 0);
        QVERIFY(m_mgr->aiStatus());
        QCOMPARE(m_mgr->mainListModel()->rowCount(), 2);
        QCOMPARE(m_mgr->intensiveListModel()->rowCount(), 1);
        // The sign-in answer starts no tips: the lobby's start sequence does.
        QVERIFY(!m_mgr->courseTips()->isRunning());
        QVERIFY(!center()->IsCourseListLoading());
        QCOMPARE(m_mgr->outstandingRequests(), 0);
        // Published under their names.
        QQmlContext *context = m_view->rootContext();
        // Compares pointers, so QML must see the very object that the controller returns and not
        // merely a model with equal rows.
        QCOMPARE(context->contextProperty("mainListModel").value<QObject *>(), m_mgr->mainListModel());
        QCOMPARE(context->contextProperty("stageTestListModel").value<QObject *>(),
                 m_mgr->stageTestListModel());
        QCOMPARE(context->contextProperty("aiCourseListModel").value<QObject *>(),
                 m_mgr->aiCourseListModel());
    }

    void modelsUnderTheTester()
    {
        QList<QAbstractItemModel *> models { m_mgr->mainListModel(),      m_mgr->mainDetailListModel(),
                                             m_mgr->intensiveListModel(), m_mgr->intensiveDetailListModel(),
                                             m_mgr->aiCourseListModel(),  m_mgr->stageTestListModel() };
        // Each tester watches its model for as long as it exists. They are kept until the end of
        // the test so that the six list answers below happen under their eyes, and a broken model
        // rule then fails the test.
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        for (QAbstractItemModel *m : models)
            testers.emplace_back(
                new QAbstractItemModelTester(m, QAbstractItemModelTester::FailureReportingMode::QtTest));
        // Between them the six requests give every model at least one row, which the loop below
        // relies on. The type 6 request comes last because the show type is checked right after
        // it.
        QCOMPARE(listAnswer(1), 0);
        QCOMPARE(listAnswer(2, 1, 2, 102), 0);
        QCOMPARE(listAnswer(3), 0);
        QCOMPARE(listAnswer(4, 1, 2, 502), 0);
        QCOMPARE(listAnswer(5), 0);
        QCOMPARE(listAnswer(6), 0);
        QCOMPARE(m_mgr->showType(), CClassManager::STAGE_TEST_LIST);

        QCOMPARE(m_mgr->mainDetailListModel()->rowCount(), 4);
        QCOMPARE(m_mgr->intensiveDetailListModel()->rowCount(), 1);
        QCOMPARE(m_mgr->aiCourseListModel()->rowCount(), 2);
        QCOMPARE(m_mgr->stageTestListModel()->rowCount(), 2);

        // Reads past the last row and of roles outside the tables are
        // invalid: a valid index of another model carries the row.
        QStandardItemModel other(10, 1);
        for (QAbstractItemModel *m : models) {
            const int rows = m->rowCount();
            QVERIFY(rows > 0);
            QVERIFY(!m->data(other.index(rows, 0), Qt::UserRole + 1).isValid());
            // The tables begin at 257, which is Qt::UserRole + 1, so 256 is just below them and
            // 276 is above. The valid read of 257 in the same row shows that the invalid results
            // come from the role and not from a missing row.
            QVERIFY(!m->data(m->index(0, 0), 256).isValid());
            QVERIFY(!m->data(m->index(0, 0), 276).isValid());
            QVERIFY(m->data(m->index(0, 0), 257).isValid());
        }

        // The roles as the screens read them.
        CCourseListModel *lessons = m_mgr->mainDetailListModel();
        const QModelIndex first = lessons->index(0);
        // Roles are looked up by name, as QML does, so the test does not depend on their numbers.
        // A name that is missing gives role 0, Qt::DisplayRole.
        QCOMPARE(lessons->data(first, lessons->roleNames().key("topic")).toString(), QString("Colours"));
        QCOMPARE(lessons->data(first, lessons->roleNames().key("course_id")).toString(), QString("cls-1001"));
        QCOMPARE(lessons->data(lessons->index(3), lessons->roleNames().key("class_start_time")).toLongLong(),
                 0LL);
        CAiCourseListModel *ai = m_mgr->aiCourseListModel();
        QCOMPARE(ai->data(ai->index(1), ai->roleNames().key("teacher_name")).toString(), QString("Leo"));
        QCOMPARE(ai->data(ai->index(1), ai->roleNames().key("course_status")).toInt(), 0);
        QVERIFY(
            ai->data(ai->index(1), ai->roleNames().key("teacher_pic_url")).toString().endsWith("leo.png"));
        CStageTestListModel *tests = m_mgr->stageTestListModel();
        QCOMPARE(tests->data(tests->index(0), tests->roleNames().key("stagetest_result")).toString(),
                 QString("A"));
        const QVariantList testData = tests->GetStageTestListData().toList();
        QCOMPARE(testData.size(), 2);
        QCOMPARE(testData.at(1).toJsonObject().value("current").toInt(), 1);

        // The whole course objects, keys that no role shows included.
        const QVariantList data = lessons->GetCourseListData().toList();
        QCOMPARE(data.size(), 4);
        QVERIFY(data.at(1).toJsonObject().contains("lock"));
        QVERIFY(data.at(1).toJsonObject().value("lock").toBool());
        const QJsonArray stages = m_mgr->mainListModel()
                                      ->data(m_mgr->mainListModel()->index(0), CLevelListModel::StageListRole)
                                      .toJsonArray();
        QCOMPARE(stages.size(), 3);
        QCOMPARE(stages.at(2).toObject().value("locked").toBool(), true);
        // A model that never received a list returns an empty list here.
        QCOMPARE(CCourseListModel(nullptr).GetCourseListData().toList().size(), 0);
    }

    void setEvaluated()
    {
        QCOMPARE(listAnswer(2, 1, 1, 101), 0);
        CCourseListModel *lessons = m_mgr->mainDetailListModel();
        const int role = lessons->roleNames().key("evaluated");
        QCOMPARE(lessons->rowCount(), 3);
        // Created after the list has loaded, so it counts only what SetEvaluated emits.
        QSignalSpy changed(lessons, &QAbstractItemModel::dataChanged);
        // The rows just outside both ends, -1 and 3 for three lessons, are refused with false and
        // without a dataChanged.
        QVERIFY(!lessons->SetEvaluated(-1, true));
        QVERIFY(!lessons->SetEvaluated(lessons->rowCount(), true));
        QCOMPARE(changed.size(), 0);
        // cls-1000: finished, offers its review, not yet evaluated.
        QCOMPARE(lessons->data(lessons->index(2), lessons->roleNames().key("browseCourseType")).toInt(), 1);
        QVERIFY(!lessons->data(lessons->index(2), role).toBool());
        QVERIFY(lessons->SetEvaluated(2, true));
        QCOMPARE(changed.size(), 1);
        // Both corners of the changed range are row 2, so a view redraws this one lesson and not
        // the whole list.
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 2);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 2);
        QVERIFY(lessons->data(lessons->index(2), role).toBool());
        QVERIFY(lessons->data(lessons->index(0), role).toBool()); // cls-0998 as received
        QVERIFY(!lessons->data(lessons->index(1), role).toBool());
        // A new list starts from the records again.
        QCOMPARE(listAnswer(2, 1, 1, 101), 0);
        QVERIFY(!lessons->data(lessons->index(2), role).toBool());
    }

    void typeTwoUpdatesTheNavigation()
    {
        // Puts the show type back to the map. Without it the type could already be the lesson
        // list, and showType would be missing from the names recorded below.
        QCOMPARE(listAnswer(1), 0);
        NotifyRecorder recorder(m_mgr.get());
        QCOMPARE(listAnswer(2, 1, 2, 102), 0);
        QCOMPARE(m_mgr->showLevel(), 1);
        QCOMPARE(m_mgr->showStage(), 2);
        QCOMPARE(m_mgr->showStageId(), 102);
        QCOMPARE(m_mgr->mainDetailListModel()->rowCount(), 4);
        // showLevel is absent because the level was 1 already. showType comes last, when the stage
        // and its id are already set.
        QCOMPARE(recorder.names, QStringList({ "showStage", "showStageId", "showType" }));

        // A stage the schedule lacks: no lessons, the values asked for.
        recorder.names.clear();
        QCOMPARE(listAnswer(2, 1, 9, 999), 0);
        QCOMPARE(m_mgr->mainDetailListModel()->rowCount(), 0);
        QCOMPARE(m_mgr->showStage(), 9);
        // The type is still the lesson list, so only the stage and its id are announced.
        QCOMPARE(recorder.names, QStringList({ "showStage", "showStageId" }));

        // A setter emits only on a change.
        recorder.names.clear();
        m_mgr->setShowLevel(1);
        // Stays silent only because the AI status is true already, as signInShowsTheMap checks.
        m_mgr->setAiStatus(true);
        QVERIFY(recorder.names.isEmpty());
        m_mgr->setShowLevel(2);
        QCOMPARE(recorder.names, QStringList({ "showLevel" }));
    }

    void fewerLevelsResetTheMap()
    {
        QCOMPARE(listAnswer(1), 0);
        QCOMPARE(m_mgr->mainListModel()->rowCount(), 2);
        // An active level with a single stage, where the server's own first level has three. The
        // second one, bare, is inactive and has no stages at all.
        const QJsonObject level { { "level", 1 },
                                  { "level_active", true },
                                  { "phase_list",
                                    QJsonArray { QJsonObject { { "phase", 1 }, { "phase_id", 101 } } } } };
        const QJsonObject bare { { "level", 2 }, { "level_active", false }, { "phase_list", QJsonArray() } };
        QVERIFY(m_server.addScenario(
            { { "path", kCourseListPath }, { "times", 1 }, { "body", timetableBody({ level, bare }) } }));
        // The row count is 2 before and after, so it alone could not show the update; the reset
        // signal does. The requests are of type 2 and then type 5, which shows that answers to
        // other types renew the map as well.
        QSignalSpy reset(m_mgr->mainListModel(), &QAbstractItemModel::modelReset);
        QCOMPARE(listAnswer(2, 1, 1, 101), 0);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(m_mgr->mainListModel()->rowCount(), 2);
        // A level without stages.
        const QVariant stages
            = m_mgr->mainListModel()->data(m_mgr->mainListModel()->index(1), CLevelListModel::StageListRole);
        QVERIFY(stages.isValid());
        // A level without stages gives an empty array and not an invalid value.
        QCOMPARE(stages.toJsonArray(), QJsonArray());
        // One active level is enough for false. Further down only the inactive level is left, and
        // then no level at all, and both give true.
        QVERIFY(!m_mgr->IsAllLock());

        QVERIFY(m_server.addScenario(
            { { "path", kCourseListPath }, { "times", 1 }, { "body", timetableBody({ bare }) } }));
        QCOMPARE(listAnswer(5), 0);
        QCOMPARE(reset.size(), 2);
        QCOMPARE(m_mgr->mainListModel()->rowCount(), 1);
        QVERIFY(m_mgr->IsAllLock());
        QVERIFY(m_server.addScenario(
            { { "path", kCourseListPath }, { "times", 1 }, { "body", timetableBody({}) } }));
        QCOMPARE(listAnswer(1), 0);
        QCOMPARE(m_mgr->mainListModel()->rowCount(), 0);
        QVERIFY(m_mgr->IsAllLock());
        // The scripted replies are used up by now, so this loads the server's own timetable again
        // and the next test does not start with an empty map.
        QCOMPARE(listAnswer(1), 0);
    }

    void refresh_data()
    {
        QTest::addColumn<int>("showType");
        QTest::addColumn<QString>("query"); // empty: no request
        // 0 and 7 lie just outside the known types and expect no request. Type 6 expects "type=1",
        // because the stage tests are loaded together with the map's list; the other types ask for
        // their own number.
        for (int type = 0; type <= 7; ++type)
            QTest::addRow("showType %d", type)
                << type
                << (type >= 1 && type <= 6 ? QString("type=%1").arg(type == 6 ? 1 : type) : QString());
    }

    void refresh()
    {
        QFETCH(int, showType);
        QFETCH(QString, query);
        QCOMPARE(listAnswer(1), 0);
        // Drops the request made in the line above, so that the counts below cover only what
        // Refresh sends.
        QVERIFY(m_server.reset());
        m_mgr->setShowType(CClassManager::ShowType(showType));
        QSignalSpy request(m_mgr.get(), &CClassManager::signalGetCourseList);
        QSignalSpy answer(m_mgr.get(), &CClassManager::responseGetCourseList);
        m_mgr->Refresh();
        if (query.isEmpty()) {
            QCOMPARE(request.size(), 0);
            QCOMPARE(m_mgr->outstandingRequests(), 0);
            // Gives a request sent by mistake time to reach the server before the test concludes
            // that there was none.
            QTest::qWait(300);
            QCOMPARE(m_server.captured(kCourseListPath).size(), 0);
            return;
        }
        // Checked before any waiting: Refresh emits its request signal before it returns.
        QCOMPARE(request.size(), 1);
        QCOMPARE(request.first().at(1).toInt(), showType);
        QVERIFY(answer.wait(30000));
        const QStringList queries = capturedQueries(kCourseListPath);
        QCOMPARE(queries.size(), 1);
        QVERIFY2(queries.first().contains(query), qPrintable(queries.first()));
        // The stage tests need a second request beside the course list. No other type may send it.
        QCOMPARE(m_server.captured("/corvale-web/uc/stage/test/get/info").size(), showType == 6 ? 1 : 0);
        if (showType == 5)
            QCOMPARE(request.first().mid(2), QVariantList({ -1, -1, -1 }));
    }

    void failedListChangesNothing()
    {
        QCOMPARE(listAnswer(2, 1, 2, 102), 0);
        // Starts the tips so that the check further down can show the failed answer stopping them.
        m_mgr->startDetect();
        QVERIFY(m_mgr->courseTips()->isRunning());
        // Code 7 in the reply comes out of the controller as -1, so a listener learns that the
        // list failed but not the server's number.
        QVERIFY(m_server.addScenario({ { "path", kCourseListPath }, { "times", 1 }, { "code", 7 } }));
        NotifyRecorder recorder(m_mgr.get());
        QSignalSpy reset(m_mgr->mainDetailListModel(), &QAbstractItemModel::modelReset);
        // Type 5 is asked for while the lesson list is showing. The show type must stay as it was,
        // so the navigation follows a successful answer and not the request.
        QCOMPARE(listAnswer(5), -1);
        QVERIFY(recorder.names.isEmpty());
        QCOMPARE(reset.size(), 0);
        QCOMPARE(m_mgr->showType(), CClassManager::MAIN_DETAIL_LIST);
        QCOMPARE(m_mgr->mainDetailListModel()->rowCount(), 4);
        // A failed answer still has effects outside the models: it stops the tips, clears the
        // loading flag and brings the request count back to 0.
        QVERIFY(!m_mgr->courseTips()->isRunning());
        QVERIFY(!center()->IsCourseListLoading());
        QCOMPARE(m_mgr->outstandingRequests(), 0);
    }

    void loadingFlagFollowsTheLastAnswer()
    {
        // The first list is slow; the worker answers in order.
        QVERIFY(m_server.addScenario({ { "path", kCourseListPath }, { "times", 1 }, { "delayMs", 1500 } }));
        QList<bool> loadingAfter;
        QList<int> outstandingAfter;
        // Connected after the controller: runs after its handler of each answer.
        const QMetaObject::Connection c = connect(m_worker, &AsyncTask::responseGetCourseList, this, [&] {
            loadingAfter << center()->IsCourseListLoading();
            outstandingAfter << m_mgr->outstandingRequests();
        });
        m_mgr->GetCourseList(1);
        m_mgr->GetCourseList(1);
        // The flag is up as soon as GetCourseList returns, before any answer.
        QVERIFY(center()->IsCourseListLoading());
        QTRY_COMPARE_WITH_TIMEOUT(loadingAfter.size(), 2, 30000);
        disconnect(c);
        // Two requests are outstanding at first. The first answer leaves 1, so the flag stays up;
        // the second leaves 0 and clears it.
        QCOMPARE(outstandingAfter, QList<int>({ 1, 0 }));
        QCOMPARE(loadingAfter, QList<bool>({ true, false }));
    }

    void signInAnswerWhileARequestIsOutstanding()
    {
        // The worker's sign-in list comes first, the controller's request is
        // still queued behind it: the flag stays until that answer.
        QVERIFY(m_server.addScenario({ { "path", kCourseListPath }, { "times", 1 }, { "delayMs", 1000 } }));
        QList<bool> loadingAfter;
        const QMetaObject::Connection c = connect(m_worker, &AsyncTask::responseGetCourseList, this,
                                                  [&] { loadingAfter << center()->IsCourseListLoading(); });
        // Posted before the controller's own request, so the worker handles the sign-in first and
        // the delayed reply is the one for the sign-in's list.
        onWorker([](AsyncTask *t) { t->LogIn("13800000001", "demo1234", "86", "中国", LoginWay_Password); });
        m_mgr->GetCourseList(1);
        QTRY_COMPARE_WITH_TIMEOUT(loadingAfter.size(), 2, 30000);
        disconnect(c);
        // The sign-in list is not among the controller's requests, so its answer must not lower
        // the count. It stays at 1 with the flag up until the controller's own answer arrives.
        QCOMPARE(loadingAfter, QList<bool>({ true, false }));
        QCOMPARE(m_mgr->outstandingRequests(), 0);
    }

    void reloadEvent_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("type");
        QTest::newRow("0") << "0"
                           << "";
        QTest::newRow("1_6") << "1_6"
                             << "API_Server_Config_out";
        QTest::newRow("2_403") << "2_403"
                               << "API_CourseList_Info";
        QTest::newRow("2_0") << "2_0"
                             << "API_CourseList_Info";
        QTest::newRow("3_94") << "3_94"
                              << "API_CourseList_Info";
        // 2_93 and 2_403 share their first number but differ in type, so the second number counts
        // too. Tags that are not two numbers joined by an underscore, like the two rows below,
        // give local_reason.
        QTest::newRow("2_93") << "2_93"
                              << "API_CourseList_Info_out";
        QTest::newRow("abc") << "abc"
                             << "local_reason";
        QTest::newRow("1_2_3") << "1_2_3"
                               << "local_reason";
    }

    void reloadEvent()
    {
        QFETCH(QString, tag);
        QFETCH(QString, type);
        QVERIFY(AnalyticsEvents::clear(m_server));
        LastErrorTag::instance().set(tag);
        // A failed sign-in answer: nothing else changes.
        m_mgr->onGetCourseList(-1, true, 1, -1, -1, -1);
        // The controller has taken the tag while recording the event, which leaves "0" behind, so
        // a later event cannot report this reason again.
        QCOMPARE(LastErrorTag::instance().take(), QString("0"));
        // Earlier requests' events may still be on their way: this one is the
        // one with the tag.
        auto recorded = [&] {
            // Returns the event that carries this row's tag, or an empty object while it has not
            // arrived, which is what the wait below polls for.
            for (const QJsonObject &event : events("reload_course_list")) {
                if (event.value("fail_reason").toString() == tag)
                    return event;
            }
            return QJsonObject();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!recorded().isEmpty(), 15000);
        const QJsonObject data = recorded();
        // Success follows the tag and not the answer's code: every row passes -1, yet the row with
        // tag "0" is recorded as a success.
        QCOMPARE(data.value("success").toBool(), tag == "0");
        QCOMPARE(data.value("fail_reason").toString(), tag);
        QCOMPARE(data.value("fail_reason_type").toString(), type);
        QVERIFY(data.contains("duration"));
    }

    void coursewareDownloads()
    {
        // The sign-in queued the next lesson's courseware; the schedule runs it.
        const ZorvanCourseList next = demoCourses("cls-1001");
        QCOMPARE(next.size(), 1);
        QVERIFY(AnalyticsEvents::clear(m_server));
        QCOMPARE(listAnswer(1), 0);
        // Slow enough for the progress report that sizes the download records.
        QVERIFY(m_server.addScenario(
            { { "path", "/files/courseware/" }, { "options", QJsonObject { { "rate", 400 } } } }));
        // Started only now, with the slowed reply already in place, because the queued download
        // may begin at once.
        DownloadManager::instance()->startSchedule();
        // A copy, so that the paths and the tag compared below stay the same if the data center
        // replaces its list meanwhile.
        const ZorvanCourse lesson = *demoCourses("cls-1001").first();
        QTRY_VERIFY_WITH_TIMEOUT(IsCoursewarePrepared(lesson), 60000);
        QVERIFY(QFile::exists(CoursewareZipPath(lesson)));
        QVERIFY(QFile::exists(CoursewareCodeZipPath()));
        QVERIFY(CoursewareFolderPath(lesson).startsWith(CoursesRootPath()));
        QVERIFY(QFile::exists(CoursewareFolderPath(lesson) + "/courseware/lesson.json"));

        // Two of each are expected because a lesson needs two packages, its own courseware and the
        // shared code. The events are sent at intervals, so they can arrive after the files are
        // ready.
        QTRY_VERIFY_WITH_TIMEOUT(events("download_file").size() >= 2 && events("extract_file").size() >= 2,
                                 15000);
        for (const char *name : { "download_file", "extract_file" }) {
            for (const QJsonObject &data : events(name)) {
                QCOMPARE(data.value("room_id").toString(), QString("cls-1001"));
                QCOMPARE(data.value("lul").toString(), QString("1-2-3"));
                QCOMPARE(data.value("course_type").toInt(), 1);
                if (QByteArray(name) == "download_file") {
                    QCOMPARE(data.value("courseware_version").toString(), lesson.tag);
                    QVERIFY(data.value("class_time").toDouble() < 0);
                }
            }
        }
        // The stickers of the demo lessons come along.
        for (const ZorvanPaster &paster : demoCourses("cls-1001").first()->pasters)
            QTRY_VERIFY_WITH_TIMEOUT(IsPasterPrepared(paster), 30000);
    }

    void emptyListsAndTwoPackagesOfOneLesson()
    {
        // With the schedule stopped the dummy task stays queued, so the only thing that can remove
        // it is the empty list below.
        DownloadManager::instance()->stopSchedule();
        // An empty download list still drops the queued courseware.
        DownloadResource dummy;
        dummy.resourceKey = "queued";
        dummy.resourceType = ResourceCourseware;
        // The QPointer turns null when the task is destroyed, which is how the test sees that it
        // was dropped.
        QPointer<DownloadTask> queued = DownloadManager::instance()->downloadResource(dummy);
        QVERIFY(queued);
        m_mgr->onNewCourseLists({}, {}, {});
        QTRY_VERIFY(queued.isNull());

        // An empty sticker list asks for nothing.
        QVERIFY(m_server.reset());
        DownloadManager::instance()->startSchedule();
        // With the schedule running again, an unwanted download would have shown up at the server
        // within this time.
        QTest::qWait(2500);
        QCOMPARE(m_server.captured("/files/").size(), 0);

        // Two packages of one lesson: two tasks, each recording its own course.
        QVERIFY(AnalyticsEvents::clear(m_server));
        QVERIFY(m_server.addScenario(
            { { "path", "/files/courseware/" }, { "options", QJsonObject { { "rate", 400 } } } }));
        const ZorvanCourse demo = *demoCourses("cls-1001").first();
        auto a = QSharedPointer<ZorvanCourse>::create(demo);
        a->courseId = "cls-pkg-a";
        a->lesson = 9;
        // Copied from a and not from demo, so both share lesson 9. They differ in course id,
        // package and rules.
        auto b = QSharedPointer<ZorvanCourse>::create(*a);
        b->courseId = "cls-pkg-b";
        b->coursewareSource = demo.codeSource; // another package for the same lesson
        b->coursewareRules = QJsonArray();
        // Courses with equal keys would count as the same package, so the key has to take in more
        // than the lesson.
        QVERIFY(CClassManager::coursewareKey(*a) != CClassManager::coursewareKey(*b));
        m_mgr->onNewCourseLists({}, { a, b }, {});
        // The code package is on disk already: one download each.
        auto rooms = [this] {
            QStringList out;
            for (const QJsonObject &data : events("download_file"))
                out << data.value("room_id").toString();
            return out;
        };
        QTRY_VERIFY_WITH_TIMEOUT(rooms().contains("cls-pkg-a") && rooms().contains("cls-pkg-b"), 60000);
        // Both courses are copies of cls-1001, so an event under that id would mean that a task
        // reported the wrong course.
        QVERIFY(!rooms().contains("cls-1001"));
        // Keeps downloads from running on in the background of the tests that follow.
        DownloadManager::instance()->stopSchedule();
    }

    void isInStage_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("hit");
        // A stage picture of the map, as the map's QML names it.
        const QString stage = "image://external/:Res/NewUi/mainLevelListView/level1/stage2.png";
        // Despite its name this is a path on the local disk, inside the server's seed data. It
        // covers pictures read from a file, beside those from the resources.
        const QString remote
            = "image://external/" + QStringLiteral(SCHOOLSERVER_SEED_DATA) + "/files/images/phonics.png";
        QTest::newRow("picture file, opaque") << remote << 260 << 303 << true;
        QTest::newRow("picture file, transparent") << remote << 2 << 2 << false;
        QTest::newRow("opaque point") << stage << 240 << 256 << true;
        QTest::newRow("transparent corner") << stage << 2 << 2 << false;
        // This point and the negative one lie outside the picture. They must give false without a
        // pixel being read there.
        QTest::newRow("outside") << stage << 500 << 40 << false;
        QTest::newRow("negative") << stage << -1 << 40 << false;
        // Here and in the next row there is no picture to load, and the answer is a plain false.
        QTest::newRow("prefix only") << "image://external/" << 0 << 0 << false;
        QTest::newRow("no such picture") << "image://external/:Res/none.png" << 0 << 0 << false;
    }

    void isInStage()
    {
        QFETCH(QString, source);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, hit);
        QCOMPARE(m_mgr->IsInStage(source, x, y), hit);
    }

    void forwardedRequests()
    {
        // The stage status by stage: 502 opens its lessons, 501 the QR popup.
        QSignalSpy status(m_mgr.get(), &CClassManager::responseGetIntensiveStageStatus);
        m_mgr->GetIntensiveStageStatus(1, 2, 502);
        // Waiting here before the second request fixes the order: the answer at 0 belongs to stage
        // 502 and the one at 1 to stage 501.
        QVERIFY(status.wait(30000));
        m_mgr->GetIntensiveStageStatus(1, 1, 501);
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, 30000);
        // The names follow the stage and not the order of arrival: second is stage 2, asked first,
        // and first is stage 1, asked second.
        const QJsonObject second = QJsonDocument::fromJson(status.at(0).at(2).toString().toUtf8()).object();
        const QJsonObject first = QJsonDocument::fromJson(status.at(1).at(2).toString().toUtf8()).object();
        QCOMPARE(status.at(0).at(0).toInt(), 0);
        QCOMPARE(second.value("status").toInt(), 0);
        QCOMPARE(first.value("status").toInt(), 1);
        QVERIFY(first.value("qrcode").toString().endsWith("/files/images/qrcode.png"));
        // The stage id goes to the server as phase_id, and the first captured query is the one for
        // 502.
        QVERIFY(capturedQueries("/corvale-web/course/info/version2/get/student/intensive/phase/status")
                    .first()
                    .contains("phase_id=502"));

        QSignalSpy tags(m_mgr.get(), &CClassManager::responseGetUserTagList);
        m_mgr->GetUserTagList(1, 1767255000000LL);
        QVERIFY(tags.wait(30000));
        QCOMPARE(tags.first().at(0).toBool(), false);
    }

    void demoPictures_data()
    {
        QTest::addColumn<QString>("path");
        // Says whether the top left pixel is fully transparent: true for the icons and teachers,
        // false for the QR pictures.
        QTest::addColumn<bool>("transparent");
        QTest::newRow("stage icon") << "/files/images/phonics.png" << true;
        QTest::newRow("second stage icon") << "/files/images/blends.png" << true;
        QTest::newRow("teacher") << "/files/images/ava.png" << true;
        QTest::newRow("second teacher") << "/files/images/leo.png" << true;
        QTest::newRow("stage QR") << "/files/images/qrcode.png" << false;
        QTest::newRow("booking QR") << "/static/images/booking_qr.png" << false;
    }

    void demoPictures()
    {
        // Every picture the demo data names is served and is a picture.
        QFETCH(QString, path);
        QFETCH(bool, transparent);
        // The format is given as PNG, so an error page or data in another format yields a null
        // image and fails the next check.
        const QImage image = QImage::fromData(m_server.request("GET", path), "PNG");
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= 100);
        QCOMPARE(qAlpha(image.pixel(0, 0)) == 0, transparent);
        // Not one flat colour.
        QSet<QRgb> colours;
        // Looks at every fourth pixel in both directions, which for a picture of 100 by 100 means
        // 25 by 25, or 625 samples. Two different colours among them are enough.
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        QVERIFY(colours.size() >= 2);
    }
};

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    // True in the process that started the copy, which then only passes on the copy's exit code.
    // The tests run in the copy, where the call returns false.
    if (int rc = 0; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    TestApp app(argc, argv);
    // Created after the application object and destroyed before it, so the QObjects it holds never
    // outlive the application.
    TestClassManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_classmanager.moc"
