// The help menu and the lesson rating against the school server, through
// the real server-call worker and analytics pipeline: the server's problem
// list and tag list in the shapes the views read, the "click_help" events at
// the analytics route, the rating upload with its values, and the teacher's
// certificate picture served by the server.
//
// The suite runs a copy of itself from a temporary program folder, so that
// config/interface.ini (naming the school server and a short analytics
// interval) is its own; XDG_CONFIG_HOME is a temporary folder.
#include "ClassViewStandIns.h"
#include "ClassWindow/CClassEvaluateView.h"
#include "ClassWindow/CIssueView.h"
#include "QueuedSpy.h"
#include "SchoolServer.h"
#include "SuiteLauncher.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "TovrelQmlResources.h"
#include "ViewTestSupport.h"
#include "common/CGlobalLanguage.h"
#include "server/AsyncTask.h"
#include "services/ZorvanDataCenter.h"
#include "services/analytics/KXActionRecordManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using ViewTest::item;

namespace {
const char *const kChildVariable = "TST_CLASSVIEWS_SERVER_CHILD";
const char *const kPhone = "13800000001";
const char *const kPassword = "demo1234";
// Ends in 123 ms on purpose for the checks: the rating test expects the upload to carry
// 1700000000000, without the part below a second.
const qlonglong kStart = 1700000000123LL;

// Runs f in the thread the task lives in, through that thread's event loop. The call returns
// before f has run, so f must hold its values by copy, and the outcome has to be awaited through a
// response signal. Calls queued from one thread run in the order they were made.
template<typename F> void onWorker(AsyncTask *task, F f)
{
    QMetaObject::invokeMethod(
        task, [task, f] { f(task); }, Qt::QueuedConnection);
}
} // namespace

// The class manager's evaluation calls over the real worker, as the class
// manager makes them.
class WorkerClassManager : public QObject
{
    Q_OBJECT
public:
    // Passes the task's answers on by connecting signal to signal. When the task lives in another
    // thread, the automatic connection queues them, so the view receives them in this object's own
    // thread.
    explicit WorkerClassManager(AsyncTask *task)
        : m_task(task)
    {
        connect(task, &AsyncTask::responseUploadEvaluation, this,
                &WorkerClassManager::responseUploadEvaluation);
        connect(task, &AsyncTask::responseTeacherCertificate, this,
                &WorkerClassManager::responseTeacherCertificate);
        connect(task, &AsyncTask::responseGetUserTagList, this, &WorkerClassManager::responseGetUserTagList);
    }
    // The rating screen gives no in-class flag, so the request from here goes out with false. The
    // lambda copies both numbers, as this call is over before the worker reads them.
    Q_INVOKABLE void GetUserTagList(uint nCourseType, qlonglong nStart)
    {
        onWorker(m_task, [=](AsyncTask *t) { t->GetUserTagList(false, nCourseType, nStart); });
    }
    // Text arrives by value and is copied into the lambda, so the worker has its own strings even
    // if the screen changes its fields meanwhile.
    Q_INVOKABLE void UploadEvaluation(uint nCourseType, qlonglong nStart, int teacherScore,
                                      QString teacherTags, QString teacherComment, int netWorkScore,
                                      QString netWorkTags)
    {
        onWorker(m_task, [=](AsyncTask *t) {
            t->UploadEvaluation(nCourseType, nStart, teacherScore, teacherTags, teacherComment, netWorkScore,
                                netWorkTags);
        });
    }
    Q_INVOKABLE void GetTeacherCertificate(QString classroomId)
    {
        onWorker(m_task, [=](AsyncTask *t) { t->GetTeacherCertificate(classroomId); });
    }
signals:
    // The parameters have to match the task's signals for the forwarding to connect. The tag list
    // answer starts with a flag, so its code is at index 1 and its result at 3; in the other two
    // the code is at 0 and the result at 2.
    void responseGetUserTagList(bool inClass, int code, QString error, QString result);
    void responseUploadEvaluation(int code, QString error, QString result);
    void responseTeacherCertificate(int code, QString error, QString result);

private:
    // Not owned. The task has to outlive this object, which holds because the tests create the
    // manager as a local and the suite drops the task in cleanupTestCase.
    AsyncTask *m_task;
};

// Qt Test runs the slots in the order they are declared. The tests share one server, one logged-in
// worker and one class window, so they depend on initTestCase having finished its login.
class TestClassViewsServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void issueListAndHelpEvents();
    void ratingReachesTheServer();
    void certificateFromTheServer();
    void cleanupTestCase();

private:
    // Asks the server afresh on each call, so it can be polled. From each record it takes
    // event.data and keeps those that contain "click_help_result", in the server's order; other
    // analytics events drop out.
    QJsonArray helpEvents()
    {
        QJsonArray out;
        for (const QJsonValue &v :
             QJsonDocument::fromJson(m_server.request("GET", "/__analytics/events")).array()) {
            const QJsonObject data = v.toObject().value("event").toObject().value("data").toObject();
            if (data.contains("click_help_result"))
                out << data;
        }
        return out;
    }

    // Declared before the task, so it is destroyed after it and the worker does not outlast its
    // server.
    SchoolServer m_server;
    std::unique_ptr<AsyncTask> m_task;
    StandInClassWindow m_classWindow;
    StandInMainWindow m_mainWindow;
    QTemporaryDir m_dir;
};

void TestClassViewsServer::initTestCase()
{
    initTovrelQmlResources();
    QVERIFY(CGlobalLanguage::installTranslation(1));
    // Comes before the settings are written, because they contain the address the server got when
    // it started.
    QVERIFY(m_server.start(false));
    const QByteArray ini = "[region]\ndomain=" + m_server.url().toUtf8()
        + "\n[analytics]\nsendInterval=100\nretryInterval=1000\n";
    // The program folder here is the temporary one of the relaunched copy, so writing the settings
    // does not touch the folder of the built program.
    QFile f(QCoreApplication::applicationDirPath() + "/config/interface.ini");
    QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(ini) == ini.size());
    // Flushes the settings to disk before the data center and the worker are created below.
    f.close();
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);

    m_task.reset(new AsyncTask);
    // The spy is set up before the request is queued; otherwise a fast answer could slip by
    // unseen. The other requests in this suite keep the same order.
    QueuedSpy init(m_task.get(), &AsyncTask::responseInitTask);
    onWorker(m_task.get(), [](AsyncTask *t) {
        t->InitTask(UserType_Student, "tst_classviews_server/1.0", "{\"device\":\"test\"}");
    });
    QVERIFY(init.wait(30000));
    // Login is queued after the answer to the initialization has arrived, not just after its
    // request.
    QueuedSpy login(m_task.get(), &AsyncTask::responseLogIn);
    onWorker(m_task.get(),
             [](AsyncTask *t) { t->LogIn(kPhone, kPassword, "86", "中国", LoginWay_Password); });
    QVERIFY(login.wait(30000));
    QCOMPARE(login.first().at(0).toInt(), 0);
    // Hands the cookies from the login answer, its fifth value, to the analytics manager before a
    // test records an event.
    KXActionRecordManager::instance()->setConfig({ { "cookies", login.first().at(4).toString() } });

    m_classWindow.setGeometry(0, 0, 1440, 810);
    m_classWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_classWindow));
}

void TestClassViewsServer::cleanupTestCase()
{
    // Ends the worker while the application object and the server still exist, instead of leaving
    // it to the destruction of the suite.
    m_task.reset();
}

void TestClassViewsServer::issueListAndHelpEvents()
{
    QueuedSpy list(m_task.get(), &AsyncTask::responseGetUserIssueList);
    onWorker(m_task.get(), [](AsyncTask *t) { t->GetUserIssueList(); });
    QVERIFY(list.wait(30000));
    QCOMPARE(list.first().at(0).toInt(), 0);
    // The server's problem list goes into the view as it came, so the checks below cover the real
    // format and not a hand-made copy.
    const QString issues = list.first().at(2).toString();

    CIssueView view(&m_classWindow);
    view.setGeometry(0, 0, 1440, 810);
    const QString students
        = R"([{"studentIndex": 1, "studentName": "Mia", "studentId": 15, "bViolatedVideo": false},
                                 {"studentIndex": 2, "studentName": "Leo", "studentId": 12, "bViolatedVideo": true}])";
    view.showView(issues, students, "cls-1001");
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // One problem per operation and the blocked-camera report.
    const QVariantList menu = view.rootObject()->property("issuesObj").toList();
    QCOMPARE(menu.size(), 4);
    QList<int> operations;
    int blockCamera = -1;
    for (int i = 0; i < menu.size(); ++i) {
        const QVariantMap issue = menu.at(i).toMap();
        operations << issue.value("operation").toInt();
        QVERIFY(!issue.value("answers").toList().isEmpty());
        // The entry is found by its title, so the test does not depend on the order in which the
        // server lists the problems.
        if (issue.value("title") == "BLOCK_CAMERA_ENTIRELY")
            blockCamera = i;
    }
    // The menu has to offer at least one problem for each of the operations 0, 1 and 2; the fourth
    // entry may repeat one.
    QVERIFY(operations.contains(0) && operations.contains(1) && operations.contains(2));
    QVERIFY(blockCamera >= 0);
    ViewTest::grab(view, m_dir.path(), "class_issue_server_menu.png");

    // The item name carries the menu index: an entry found at index 2 is clicked as "issue2".
    QVERIFY(ViewTest::click(view, QString("issue%1").arg(blockCamera)));
    QMetaObject::invokeMethod(view.rootObject(), "studentOk");
    QCOMPARE(m_classWindow.calls.count("UploadIssue"), 1);

    QElapsedTimer timer;
    timer.start();
    // Events are sent in the background, so the server is asked again about every 100 ms for up to
    // 20 s. qWait keeps the event loop running, which a plain sleep would block.
    while (helpEvents().size() < 2 && timer.elapsed() < 20000)
        QTest::qWait(100);
    const QJsonArray events = helpEvents();
    // Read once more and compared exactly, since the loop also ends with more than two events or
    // on timeout.
    QCOMPARE(events.size(), 2);
    const QString desc = menu.at(blockCamera).toMap().value("desc").toString();
    // The two events share room and description and differ in the result: empty first, "ok" after
    // the confirmation. A missing key would read as empty too, but helpEvents has already required
    // it.
    QCOMPARE(events.at(0).toObject().value("click_help_result").toString(), QString());
    QCOMPARE(events.at(1).toObject().value("click_help_result").toString(), QStringLiteral("ok"));
    for (const QJsonValue &e : events) {
        QCOMPARE(e.toObject().value("room_id").toString(), QStringLiteral("cls-1001"));
        QCOMPARE(e.toObject().value("help_desc").toString(), desc);
    }
}

void TestClassViewsServer::ratingReachesTheServer()
{
    QueuedSpy tags(m_task.get(), &AsyncTask::responseGetUserTagList);
    onWorker(m_task.get(), [](AsyncTask *t) { t->GetUserTagList(true, 1, kStart); });
    QVERIFY(tags.wait(30000));
    QCOMPARE(tags.first().at(1).toInt(), 0);

    WorkerClassManager manager(m_task.get());
    CClassEvaluateView view(&m_mainWindow, &m_classWindow, &manager);
    view.setGeometry(0, 0, 1440, 810);
    // The fourth value of the answer is the tag list, passed on unchanged for the screen to parse.
    view.showView(kStart, 1, tags.first().at(3).toString(), "cls-1001", true);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QQuickItem *teacher = item(view, "teacher");
    QQuickItem *network = item(view, "network");
    // The server's tag list in the shape the screen reads.
    QCOMPARE(teacher->property("pairs").toList().size(), 4);
    QCOMPARE(network->property("pairs").toList().size(), 2);

    // Stars and tags are counted from 0. Star 1 is uploaded as a score of 2 and star 4 as 5; tag 0
    // of the network and tag 1 of the teacher are the ones expected in the upload.
    QMetaObject::invokeMethod(network, "setStarStatus", Q_ARG(QVariant, 1));
    QMetaObject::invokeMethod(network, "toggleTag", Q_ARG(QVariant, 0));
    QMetaObject::invokeMethod(teacher, "setStarStatus", Q_ARG(QVariant, 4));
    QMetaObject::invokeMethod(teacher, "toggleTag", Q_ARG(QVariant, 1));
    item(view, "comment")->setProperty("text", QString::fromUtf8("上课很开心"));
    // Drops the calls recorded so far, so the OfflineClass count at the end belongs to this
    // rating.
    m_classWindow.calls.clear();
    QMetaObject::invokeMethod(view.rootObject(), "submit");
    // The upload runs on the worker, so the test waits for the thank-you page before it looks at
    // what the server captured.
    QTRY_COMPARE_WITH_TIMEOUT(view.rootObject()->property("page").toString(), QStringLiteral("thanks"),
                              20000);

    const QJsonArray saved = m_server.captured("/corvale/save/student/evaluation");
    QCOMPARE(saved.size(), 1);
    // The captured record holds the request body as text, so it is parsed a second time to reach
    // the fields.
    const QJsonObject body
        = QJsonDocument::fromJson(saved.first().toObject().value("body").toString().toUtf8()).object();
    QCOMPARE(body.value("ts").toDouble(), 1700000000000.0);
    QCOMPARE(body.value("courseType").toInt(), 1);
    QCOMPARE(body.value("teacherScore").toInt(), 5);
    QCOMPARE(body.value("teacherTags").toArray(), QJsonArray { QString::fromUtf8("有趣") });
    QCOMPARE(body.value("teacherComment").toString(), QString::fromUtf8("上课很开心"));
    QCOMPARE(body.value("networkScore").toInt(), 2);
    QCOMPARE(body.value("networkTags").toArray(), QJsonArray { QString::fromUtf8("声音卡顿") });
    // The thank-you box ends the class 3000 ms later.
    QTRY_COMPARE_WITH_TIMEOUT(m_classWindow.calls.count("OfflineClass"), 1, 5000);
}

void TestClassViewsServer::certificateFromTheServer()
{
    WorkerClassManager manager(m_task.get());
    CClassEvaluateView view(&m_mainWindow, &m_classWindow, &manager);
    view.setGeometry(0, 0, 1440, 810);
    // Opened without a tag list, as the certificate is fetched by the classroom id through the
    // manager.
    view.showView(kStart, 1, QString(), "cls-1001", true);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QMetaObject::invokeMethod(view.rootObject(), "openCertificate");
    // Waits for the answer that brings the picture's address. Loading the picture from that
    // address is a separate download, awaited further down.
    QTRY_VERIFY_WITH_TIMEOUT(view.rootObject()->property("url_certificate_loaded").toBool(), 20000);
    QCOMPARE(view.rootObject()->property("url_certificate").toString(),
             m_server.url() + "/files/images/certificate-3001.png");
    QQuickItem *picture = item(view, "certificatePicture");
    QTRY_COMPARE_WITH_TIMEOUT(picture->property("status").toInt(), 1, 20000); // Image.Ready
    QTRY_COMPARE_WITH_TIMEOUT(item(view, "teacherPhoto")->property("status").toInt(), 1, 20000);
    const QImage shot = ViewTest::grab(view, m_dir.path(), "class_evaluate_certificate.png");
    // Converts the picture's area from its own coordinates to those of the window, then widens it
    // to whole pixels to cut it out of the screenshot. A loaded status alone would not prove that
    // the picture was painted.
    const QRectF rect = picture->mapRectToScene(QRectF(0, 0, picture->width(), picture->height()));
    QVERIFY(!ViewTest::flat(shot.copy(rect.toAlignedRect())));
    // A click shows it over the whole screen, another hides it.
    QVERIFY(ViewTest::click(view, "certificatePicture"));
    QTRY_VERIFY(item(view, "fullScreenCertificate")->isVisible());
    ViewTest::grab(view, m_dir.path(), "class_evaluate_certificate_full.png");
    // A point near the middle of the 1440 x 810 window. It is sent to the window itself, so it
    // lands on whatever lies on top there, which is now the full-screen picture.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(700, 400));
    QTRY_VERIFY(!item(view, "fullScreenCertificate")->isVisible());
}

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    int rc = 0;
    // True means the suite has run in the relaunched copy, and its exit code is passed on from rc.
    // This process then leaves without creating an application; in the copy the answer is false
    // and the tests run below.
    if (SuiteLauncher::relaunch(argc, argv, kChildVariable, "tst_classviews_server", &rc))
        return rc;
    TestApp app(argc, argv);
    TestClassViewsServer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_classviews_server.moc"
