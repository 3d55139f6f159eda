// The server-call worker against the school server: set-up, the sign-in
// chain in its three ways, the course-list rules, the classroom and outline
// calls, the network test, and no secret in the log or the analytics.
//
// The suite runs a copy of itself from a temporary program folder, so that
// config/interface.ini (naming the school server), the settings file,
// update.no and the log are its own; XDG_CONFIG_HOME is a temporary folder.
#include "ClassWindow/ClassroomDoorKeeper.h"
#include "DownloadManager/DownloadManager.h"
#include "SchoolServer.h"
#include "SuiteLauncher.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "XLog.h"
#include "XLogFiles.h"
#include "common/CConfigManager.h"
#include "common/CGlobalLanguage.h"
#include "common/ClientLog.h"
#include "lobby/CAccountManager.h"
#include "server/AsyncTask.h"
#include "services/LastErrorTag.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanStudentClassSchedule.h"
#include "services/analytics/KXActionRecordManager.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {
// The account used for the sign-ins. Phone, password and code are also among the strings that
// secretsStayOut looks for in the log and the event files, so a change here carries over to that
// search.
const char *const kPhone = "13800000001";
const char *const kPassword = "demo1234";
const char *const kSmsCode = "246810";
const int kStudentId = 20001;
// Handed to SuiteLauncher::relaunch in main, which uses it for the copy of the suite that runs
// from the temporary folder.
const char *const kChildVariable = "TST_ASYNCTASK_CHILD";

// The appender in initTestCase and readLog both go through this function, so the folder written
// and the folder read cannot drift apart. It needs the application object, because
// applicationDirPath has no answer before that exists.
QString logDir()
{
    return QCoreApplication::applicationDirPath() + "/logs";
}

// Every line of the log so far; the appender is closed and opened again.
QString readLog()
{
    return XLogFiles::readAndReopen(logDir(), "tst_asynctask");
}

// The reply shape that the worker takes for success: code 0 with the payload under result. Tests
// that replace a whole body wrap it in this, as {"code":0,"result":{...}}. Tests that want a
// failure give the scenario a code instead.
QJsonObject envelope(const QJsonObject &result)
{
    return QJsonObject { { "code", 0 }, { "result", result } };
}

QString jsonText(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// One lesson of a test timetable, times relative to `server` in minutes.
QJsonObject lesson(const QString &id, qint64 server, int startMin, int endMin, int lessonNo = 1, int type = 1)
{
    // The 60000LL makes the product 64 bits wide before it is added to the millisecond time. With
    // startMin 29 the lesson starts 1740000 ms after the server time. Present-day millisecond
    // times lie far below 2^53, so the double holds them exactly.
    return QJsonObject { { "course_id", id },
                         { "course_type", type },
                         { "level", 1 },
                         { "real_unit", 1 },
                         { "unit", 1 },
                         { "lesson", lessonNo },
                         { "topic", "T" },
                         { "class_start_time", double(server + startMin * 60000LL) },
                         { "class_end_time", double(server + endMin * 60000LL) } };
}

// A course-list reply body: `timestamp` 0 leaves current_timestamp out.
QString timetable(double timestamp, const QJsonArray &lessons, double prepareTime = 900000)
{
    // One level with one phase holds all the lessons, so a test controls the timetable through the
    // lesson array alone. The default prepare time of 900000 ms is 15 minutes.
    QJsonObject phase { { "phase", 1 }, { "phase_id", 101 }, { "course_list", lessons } };
    QJsonObject level { { "level", 1 }, { "level_active", true }, { "phase_list", QJsonArray { phase } } };
    QJsonObject result { { "prepare_time_before_class_start", prepareTime },
                         { "current_level", 1 },
                         { "current_phase", 1 },
                         { "level_list", QJsonArray { level } } };
    // The field is left out, not sent as 0, because the clock test needs a reply that has no
    // timestamp at all.
    if (timestamp != 0)
        result.insert("current_timestamp", timestamp);
    return jsonText(envelope(result));
}
} // namespace

// Every signal of a worker by name, in the order they reach this thread.
class Recorder : public QObject
{
    Q_OBJECT
public:
    // Starting at methodOffset leaves out the signals inherited from QObject. Moc lists a signal
    // with default arguments again in shorter, cloned forms, and these are skipped so that one
    // emission is noted once. The queued connection makes hit() run on the thread of the recorder,
    // so names is touched by that thread alone.
    explicit Recorder(AsyncTask *task)
    {
        const QMetaObject *mo = task->metaObject();
        const QMetaMethod hitSlot = metaObject()->method(metaObject()->indexOfSlot("hit()"));
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() == QMetaMethod::Signal && !(m.attributes() & QMetaMethod::Cloned))
                connect(task, m, this, hitSlot, Qt::QueuedConnection);
        }
    }
    QStringList names;
    // Returns at once when the name is already in the list, so a caller that waits for a second
    // answer of the same kind must clear names first. The queued hits arrive only while events are
    // processed, which qWait does in steps of 10 ms. On a time-out the result is false and names
    // keeps what came so far.
    bool waitFor(const QString &name, int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!names.contains(name)) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QTest::qWait(10);
        }
        return true;
    }
public slots:
    // sender() and senderSignalIndex() have a meaning only inside a slot that a signal has called,
    // so the name is looked up here and not later.
    void hit() { names << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name()); }
};

// A worker with its recorder.
struct Worker
{
    // The order of the two members matters: the recorder is built from the finished task, and on
    // destruction it goes first, while the task it is connected to still exists.
    std::unique_ptr<AsyncTask> task { new AsyncTask };
    Recorder recorder { task.get() };
    // Waits for the signal, then for the worker to finish the slot that
    // emitted it: the spies are written on the worker thread, and the queued
    // signal can arrive here before the emission has reached them.
    bool waitFor(const QString &name, int timeoutMs = 30000)
    {
        // On a time-out the blocking call below is skipped, since it would hang behind the very
        // call that did not answer.
        if (!recorder.waitFor(name, timeoutMs))
            return false;
        // The empty function queues up behind whatever the worker is running, and the blocking
        // call returns once it has run. After that the spies can be read from this thread. It
        // would deadlock if the task lived on the calling thread.
        QMetaObject::invokeMethod(
            task.get(), [] {}, Qt::BlockingQueuedConnection);
        return true;
    }
    // Queues f for the worker thread and returns at once. The functor is copied and runs later, so
    // callers capture by value. Calls placed in one functor run one after the other in the order
    // written.
    template<typename F> void run(F f)
    {
        AsyncTask *t = task.get();
        QMetaObject::invokeMethod(
            t, [t, f] { f(t); }, Qt::QueuedConnection);
    }
};

// Drives the worker through its public calls and checks three things: the signals in order, the
// requests that reached the local server, and the state left in the data center. Qt Test runs the
// private slots in the order declared, and several share a name with a helper that takes a Worker:
// init() and signIn() are slots, init(w) and signIn(w) are helpers. Despite its name, setUp() is a
// test of its own. Tokens gathered along the way are used by the last test, so secretsStayOut has
// to stay at the end.
class TestAsyncTask : public QObject
{
    Q_OBJECT

    SchoolServer m_server;
    // Written into interface.ini as the domain, and then expected back from the worker in setUp.
    QString m_url;
    QStringList m_tokens; // every token seen, for the secrets check

    // Fetched anew on each use, because badHostDataLeavesTheDataCenter swaps the object behind it.
    QSharedPointer<ZorvanDataCenter> center() { return testApp()->center; }

    // True means that the answer came, not that the discovery succeeded: the tests with bad host
    // data rely on getting true here as well. A second call on one worker needs names cleared
    // first, or the old answer ends the wait.
    bool init(Worker &w)
    {
        w.run([](AsyncTask *t) {
            t->InitTask(UserType_Student, "tst_asynctask/1.0", "{\"device\":\"test\"}");
        });
        return w.waitFor("responseInitTask");
    }

    // Signs in with a password and returns the login text.
    QString signIn(Worker &w)
    {
        // The spy is in place before the call is queued, so the answer cannot be missed. An empty
        // result means that no answer came in time; callers check for it before going on. names is
        // not cleared here, so this suits a worker that has not signed in before.
        QSignalSpy spy(w.task.get(), &AsyncTask::responseLogIn);
        w.run([](AsyncTask *t) { t->LogIn(kPhone, kPassword, "86", "中国", LoginWay_Password); });
        if (!w.waitFor("responseLogIn") || spy.isEmpty())
            return QString();
        // Argument 3 of the signal is the token and argument 4 the login text, which AutoLogIn
        // accepts later.
        m_tokens << spy.first().at(3).toString();
        return spy.first().at(4).toString();
    }

    bool addScenario(const QJsonObject &s) { return m_server.addScenario(s); }

    // The captured request paths that begin with the prefix, in the order the server lists them;
    // without a prefix, all of them. Tests compare this list directly, so most of them reset the
    // server just before the calls they want to count.
    QStringList paths(const QString &prefix = QString())
    {
        // Analytics uploads run on their own thread at their own tick and may
        // fall into any window: they are not the worker's calls.
        QStringList out;
        for (const QJsonValue &v : m_server.captured(prefix)) {
            const QString path = v.toObject().value("path").toString();
            if (!path.startsWith("/track/"))
                out << path;
        }
        return out;
    }

    // The course-list answers of one GetCourseList, after a sign-in.
    QStringList courseListRun(Worker &w)
    {
        // The sign-in chain has already produced a responseGetCourseList on this worker, so the
        // wait would end at once on the old name. Clearing also makes the returned list hold the
        // signals of this run alone.
        w.recorder.names.clear();
        w.run([](AsyncTask *t) { t->GetCourseList(false, 1); });
        // The stand-alone text matches no signal name, so the checks of the callers fail on it
        // without a separate test for a time-out.
        if (!w.waitFor("responseGetCourseList"))
            return { "no answer" };
        return w.recorder.names;
    }

private slots:
    // The order is fixed by what each step needs: the server must run before its address can go
    // into interface.ini, and the file must be complete before the first worker reads its
    // settings. The log, the translation and the data center follow, and all of them are then
    // shared by the whole suite.
    void initTestCase()
    {
        QVERIFY(m_server.start(false));
        m_url = m_server.url();
        // Analytics uploads go to the same server on their own thread and
        // tick, so they would add connections and requests at random points
        // of the worker's calls: the suite sends them once an hour, and its
        // events are read from the queue files.
        const QByteArray ini = "[region]\ndomain=" + m_url.toUtf8() + "\n[analytics]\nsendInterval=3600000\n";
        QFile f(QCoreApplication::applicationDirPath() + "/config/interface.ini");
        QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(ini) == ini.size());
        // Writes out the buffered bytes, so that a reader opening the file by its path finds the
        // whole text.
        f.close();
        xlog::setLevel(ClientLog::Info);
        xlog::setHeaderSelection(xlog::HeaderAll);
        // Folder and name prefix must match those in readLog, which finds the log through them.
        QVERIFY(xlog::appenderOpen(logDir().toStdString(), "tst_asynctask", std::string()));
        // The sign-in tests compare error texts with looked-up translations, so the table has to
        // be installed before any of them runs.
        CGlobalLanguage::installTranslation(1);
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
    }

    // Qt Test calls this before each test function and before each data row, so requests captured
    // in one row do not count in the next.
    void init() { QVERIFY(m_server.reset()); }

    void cleanupTestCase() { xlog::appenderClose(); }

    // The worker must refuse server calls until InitTask has run. The first half checks that they
    // yield neither a signal nor a request, the second that the same worker can still be set up
    // afterwards and that a repeated set-up reuses the first result.
    void setUp()
    {
        Worker w;
        w.run([](AsyncTask *t) {
            t->getTelphonePrefix();
            t->GetUserInfo();
            t->GetCourseList(true, 1);
        });
        // The absence of a signal cannot be waited for, so the test gives the three calls half a
        // second. The wait also processes events, without which a queued signal would go unseen.
        QTest::qWait(500);
        QVERIFY2(w.recorder.names.isEmpty(), qPrintable(w.recorder.names.join(',')));
        QVERIFY(paths().isEmpty());

        QSignalSpy spy(w.task.get(), &AsyncTask::responseInitTask);
        QVERIFY(init(w));
        QCOMPARE(spy.first().at(2).toString(), m_url);
        QCOMPARE(spy.first().at(3).toString(), m_url + "/static");
        QVERIFY(spy.first().at(4).toBool());
        QCOMPARE(center()->GetAppHostConfig().interfaceDomain, m_url);
        const QJsonObject resolve
            = QJsonDocument::fromJson(
                  QByteArray::fromStdString(CConfigManager::GetInstance()->GetResolveIp()))
                  .object();
        // The school server runs on this machine, so the resolve table handed to the library must
        // map its address to the loopback address.
        QCOMPARE(resolve.value(m_url).toString(), QString("127.0.0.1"));

        w.run([](AsyncTask *t) { t->getTelphonePrefix(); });
        QVERIFY(w.waitFor("responseGetTelphonePrefix"));

        // Again: no discovery, the same answer.
        const int discoveries = paths("/corvale/hosts").size();
        QCOMPARE(discoveries, 1);
        // The first responseInitTask is still in the list and would end the second wait before the
        // worker had answered.
        w.recorder.names.clear();
        QVERIFY(init(w));
        QCOMPARE(paths("/corvale/hosts").size(), 1);
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1), spy.at(0));

        // A line of the library is text, not a format.
        w.task->onHttpLog("[KXSDK] 100% of %s done %d");
        // Used as a printf format, the text would lose its %s and %d to substitution and could not
        // be found word for word.
        QVERIFY(readLog().contains("[KXSDK] 100% of %s done %d"));
    }

    // The names by which queued connections carry the worker's types.
    void metaTypeNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        for (const char *name : { "UserType", "Json::Value", "ZorvanPaster", "QList<ZorvanPaster>",
                                  "ZorvanCourse", "QList<QSharedPointer<ZorvanCourse>>", "EnterClassMode",
                                  "LoginWay", "VerifyCodeType", "RegisterRate" })
            QTest::newRow(name) << QByteArray(name);
    }
    void metaTypeNames()
    {
        QFETCH(QByteArray, name);
        Worker w;
        // QMetaType::type finds a name only after it has been registered. A worker is built first,
        // so the row does not depend on an earlier test having made one.
        const int id = QMetaType::type(name.constData());
        QVERIFY(id != QMetaType::UnknownType);
        // A queued connection looks a type up by the spelling in the signal declaration. For these
        // two the short name must lead to the same id as the real type, or a receiver would see a
        // different type.
        if (name == "EnterClassMode")
            QCOMPARE(id, qMetaTypeId<EnterClassMode>());
        if (name == "RegisterRate")
            QCOMPARE(id, qMetaTypeId<CAccountManager::RegisterRate>());
    }

    void destroyedDuringACall()
    {
        // The worker is freed while a call runs on it for 6.5 s: it waits
        // for the call, says so once after 5 s, and then frees.
        auto w = std::make_unique<Worker>();
        QVERIFY(init(*w));
        QVERIFY(addScenario({ { "path", "/corvale-web/un/client/area/codes" }, { "delayMs", 6500 } }));
        w->run([](AsyncTask *t) { t->getTelphonePrefix(); });
        // Waits until the request has reached the server. Otherwise the worker could be freed
        // before its call had begun, and there would be nothing to wait for.
        QTRY_COMPARE(paths("/corvale-web/un/client/area/codes").size(), 1);
        QElapsedTimer timer;
        timer.start();
        w.reset();
        // The limit is 5000 and not 6500 ms because the timer starts after the request has
        // arrived, when a part of the 6.5 s delay has already passed.
        QVERIFY(timer.elapsed() >= 5000);
        // The count covers the whole log so far, so it also requires that no earlier test freed a
        // worker in the middle of a call this long.
        QCOMPARE(readLog().count("worker still in a server call after 5000 ms"), 1);
    }

    void badHostDataLeavesTheDataCenter_data()
    {
        QTest::addColumn<QJsonObject>("scenario");
        // The two ways a discovery reply can be useless: a body that cannot be parsed, and
        // well-formed JSON that reports an error code.
        QTest::newRow("not JSON") << QJsonObject { { "body", "<html>busy</html>" },
                                                   { "contentType", "text/html" } };
        QTest::newRow("code 5") << QJsonObject { { "code", 5 }, { "tips_message", "no" } };
    }

    void badHostDataLeavesTheDataCenter()
    {
        QFETCH(QJsonObject, scenario);
        scenario.insert("path", "/corvale/hosts");
        scenario.insert("times", 1);
        QVERIFY(addScenario(scenario));
        // The test works on a fresh data center and puts the shared one back at the end, so the
        // marker text does not reach the tests that follow.
        const QSharedPointer<ZorvanDataCenter> kept = center();
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        const QString marker = R"({"code":0,"result":{"studentHost":"marker"}})";
        // The marker stands for a configuration stored earlier. Finding the same text in
        // baseConfig afterwards proves that the bad reply did not overwrite it.
        center()->SetAppHostConfig(marker);
        {
            // The block ends the worker before the shared data center is put back, so it has
            // worked on the temporary one for its whole life.
            Worker w;
            QVERIFY(init(w));
        }
        QCOMPARE(center()->GetAppHostConfig().baseConfig, marker);
        testApp()->center = kept;
    }

    void signIn_data()
    {
        QTest::addColumn<int>("way"); // 0: the stored login text
        QTest::addColumn<QString>("issued"); // the token the school issues; empty: a random one
        // 101 and 102 are cast to LoginWay in the test: 101 sends kPassword and 102 sends
        // kSmsCode. The value 0 takes the separate AutoLogIn path and is not cast.
        QTest::newRow("password") << 101 << "";
        QTest::newRow("sms code") << 102 << "";
        QTest::newRow("stored token") << 0 << "";
        // "=" is a cookie character: the padded token goes into every signed-in call.
        QTest::newRow("password, padded Base64 token") << 101 << "YWJjZA==";
    }

    void signIn()
    {
        QFETCH(int, way);
        QFETCH(QString, issued);
        QString stored;
        // The stored text comes from another worker that is gone before the test proper starts, as
        // it would be after a restart. The second worker can therefore rely on nothing but the
        // text.
        if (way == 0) {
            Worker first;
            QVERIFY(init(first));
            stored = signIn(first);
            QVERIFY(!stored.isEmpty());
        }
        Worker w;
        QVERIFY(init(w));
        // Drops the discovery and, for the stored token, the calls of the first sign-in, so that
        // the path list below starts with the chain under test.
        QVERIFY(m_server.reset());
        if (!issued.isEmpty())
            QVERIFY(addScenario({ { "path", "/corvale-web/un/client/login/v2" },
                                  { "times", 1 },
                                  { "options", QJsonObject { { "passToken", issued } } } }));
        w.recorder.names.clear();
        // Both branches must have the same type, so the two signals share one signature and the
        // argument positions checked below hold for either.
        QSignalSpy login(w.task.get(), way ? &AsyncTask::responseLogIn : &AsyncTask::responseAutoLogIn);
        QSignalSpy lists(w.task.get(), &AsyncTask::responseNewCourseLists);
        // What asking for the count costs itself (its own connection, or none).
        const int connectionsBefore = m_server.connections();
        // Asking for the count may itself open a connection. Say the first query returns 10 and
        // the next 11, a cost of 1; the chain opens one and the last query its own, giving 13.
        // Then 13 - 10 - 2 = 1. If asking costs nothing, the values are 10, 10 and 11, again 1.
        const int countCost = m_server.connections() - connectionsBefore;
        if (way == 0)
            w.run([stored](AsyncTask *t) { t->AutoLogIn(stored); });
        else
            w.run([way](AsyncTask *t) {
                t->LogIn(kPhone, way == 101 ? kPassword : kSmsCode, "86", "中国", LoginWay(way));
            });
        // The sign-in answer comes after all the others, so waiting for it covers the whole chain.
        const QString last = way ? "responseLogIn" : "responseAutoLogIn";
        QVERIFY(w.waitFor(last));
        // One connection for the whole chain.
        QCOMPARE(m_server.connections() - connectionsBefore - 2 * countCost, 1);
        // The seed lesson starts in ten minutes: no version call.
        QCOMPARE(w.recorder.names,
                 QStringList({ "responseGetUserInfo", "responseGetServerTriggers", "responseNewCourseLists",
                               "responseGetGroupBuyAdInfo", "responseGetCourseList", last }));
        QCOMPARE(login.first().at(0).toInt(), 0);
        QCOMPARE(login.first().at(2).toInt(), kStudentId);
        const QString token = login.first().at(3).toString();
        QVERIFY(!token.isEmpty());
        if (!issued.isEmpty())
            QCOMPARE(token, issued);
        m_tokens << token;
        // The login text is JSON that carries the token, which is why the text as a whole counts
        // as a secret later on.
        const QJsonObject info = QJsonDocument::fromJson(login.first().at(4).toString().toUtf8()).object();
        QCOMPARE(info.value("passToken").toString(), token);

        // The requests whose order is fixed. How a user signs in changes the first entry alone;
        // user info, triggers and timetable follow in each case.
        QStringList expected;
        if (way == 0)
            expected << "/id/login/check";
        else
            expected << (way == 101 ? "/corvale-web/un/client/login/v2"
                                    : "/corvale-web/un/client/loginOrRegister/v2");
        expected << "/corvale-web/uc/client/user/student/info"
                 << "/corvale-web/un/client/triggers"
                 << "/corvale-web/course/info/version2/get/student/course/info/list";
        QStringList got = paths();
        // One courseware query per upcoming lesson, then the advert.
        QVERIFY(got.size() > expected.size());
        // The list is checked in three parts, since the number of courseware queries depends on
        // the timetable: the fixed start, the advert at the end, and whatever lies between. With 4
        // fixed requests and 7 in all, entries 4 and 5 must be courseware queries.
        QCOMPARE(got.mid(0, expected.size()), expected);
        QCOMPARE(got.last(), QString("/corvale-web/uc/ad/config/get"));
        for (const QString &p : got.mid(expected.size(), got.size() - expected.size() - 1))
            QCOMPARE(p, QString("/mservice/courseware-service/resource/download"));

        // What the lobby then stores: the user, the triggers, the timetable.
        QVERIFY(!center()->GetCourseList().isEmpty());
        const ZorvanCourseList published = lists.first().at(0).value<ZorvanCourseList>();
        QCOMPARE(published.size(), center()->GetCourseList().size());
        // Compares addresses, not contents: the published list and the data center must share the
        // same course records, so that a later change to one is seen through the other.
        QCOMPARE(published.first().data(), center()->GetCourseList().first().data());
    }

    void signInFailures_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QJsonObject>("scenario");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("names");
        // Here 20001 is the answer code of the refused sign-in. It happens to equal kStudentId,
        // but the student id of this row is 0.
        QTest::newRow("wrong password")
            << "nope" << QJsonObject() << 20001 << QStringList { "responseLogIn" };
        // The sign-in itself succeeds and a later step fails. No new course lists are published
        // and no advert is asked for, but the final answer still arrives.
        QTest::newRow("course list fails")
            << kPassword
            << QJsonObject { { "path", "/corvale-web/course/info/version2/get/student/course/info/list" },
                             { "code", 7 } }
            << -3
            << QStringList { "responseGetUserInfo", "responseGetServerTriggers", "responseGetCourseList",
                             "responseLogIn" };
    }

    void signInFailures()
    {
        QFETCH(QString, password);
        QFETCH(QJsonObject, scenario);
        QFETCH(int, code);
        QFETCH(QStringList, names);
        Worker w;
        QVERIFY(init(w));
        if (!scenario.isEmpty())
            QVERIFY(addScenario(scenario));
        w.recorder.names.clear();
        // Taking the tag empties it, so the value read after the sign-in cannot be left over from
        // an earlier test.
        LastErrorTag::instance().take();
        QSignalSpy login(w.task.get(), &AsyncTask::responseLogIn);
        w.run([password](AsyncTask *t) { t->LogIn(kPhone, password, "86", "中国", LoginWay_Password); });
        QVERIFY(w.waitFor("responseLogIn"));
        QCOMPARE(w.recorder.names, names);
        QCOMPARE(login.first().at(0).toInt(), code);
        // With -3 the user is signed in but has no timetable, so the answer still carries the
        // student id and a valid token. That token joins the secrets as well.
        if (code == -3) {
            QCOMPARE(login.first().at(1).toString(), QString("获取课表失败"));
            QCOMPARE(login.first().at(2).toInt(), kStudentId);
            QVERIFY(!login.first().at(3).toString().isEmpty());
            // The second half of the tag is the code from the server: the scenario answers 7,
            // hence 2_7.
            QCOMPARE(LastErrorTag::instance().take(), QString("2_7"));
            m_tokens << login.first().at(3).toString();
        } else {
            QCOMPARE(login.first().at(2).toInt(), 0);
            QVERIFY(login.first().at(3).toString().isEmpty());
        }
    }

    void signInTimeout()
    {
        // A discovery reply with a 1 s sign-in time-out, and a sign-in that takes 3 s.
        const QJsonObject hosts
            = QJsonDocument::fromJson(m_server.request("GET", "/corvale/hosts?role=student")).object();
        // The real discovery reply is taken apart and one entry replaced, so the rest of the
        // configuration stays as the worker expects it. Qt's JSON objects are values, so each
        // changed level has to be inserted back into its parent.
        QJsonObject result = hosts.value("result").toObject();
        QJsonObject timeouts = result.value("timeoutConfig").toObject();
        QJsonObject loginModule = timeouts.value("loginModule").toObject();
        loginModule.insert("login", QJsonObject { { "setting", 1 }, { "retry", 0 } });
        timeouts.insert("loginModule", loginModule);
        result.insert("timeoutConfig", timeouts);
        // Removes the direct request made above from the record before the scenarios are placed.
        QVERIFY(m_server.reset());
        QVERIFY(addScenario(
            { { "path", "/corvale/hosts" }, { "times", 1 }, { "body", jsonText(envelope(result)) } }));
        QVERIFY(addScenario({ { "path", "/corvale-web/un/client/login/v2" }, { "delayMs", 3000 } }));
        Worker w;
        QVERIFY(init(w));
        QSignalSpy login(w.task.get(), &AsyncTask::responseLogIn);
        w.run([](AsyncTask *t) { t->LogIn(kPhone, kPassword, "86", "中国", LoginWay_Password); });
        QVERIFY(w.waitFor("responseLogIn"));
        QCOMPARE(login.first().at(0).toInt(), 28);
        QCOMPARE(login.first().at(1).toString(),
                 CorvaleAppBase::instance()->globalLanguage()->GetTranslationStr("IDS_LOGIN_TIMEOUT"));
        // The comparison before this would also hold if the lookup merely returned the id on both
        // sides, so the text is checked to differ from the id.
        QVERIFY(login.first().at(1).toString() != "IDS_LOGIN_TIMEOUT");
    }

    void autoLogInWithBadText()
    {
        Worker w;
        QVERIFY(init(w));
        // Discards the discovery request, so that an empty path list at the end proves that the
        // unreadable text was turned down without asking the server.
        QVERIFY(m_server.reset());
        QSignalSpy login(w.task.get(), &AsyncTask::responseAutoLogIn);
        w.run([](AsyncTask *t) { t->AutoLogIn("not json"); });
        QVERIFY(w.waitFor("responseAutoLogIn"));
        QCOMPARE(login.first().at(0).toInt(), -2);
        QCOMPARE(login.first().at(1).toString(),
                 CorvaleAppBase::instance()->globalLanguage()->GetTranslationStr("IDS_AUTOUSERINFO_ERROR"));
        QVERIFY(paths().isEmpty());
    }

    void logout()
    {
        // The library signs out locally whatever the server says: the
        // server's failure still answers 0, and the login is gone after it.
        // A logout fails only on a login text the library refuses; the
        // worker then keeps what it had.
        Worker w;
        QVERIFY(init(w));
        QSignalSpy out(w.task.get(), &AsyncTask::responseLogOut);
        QSignalSpy info(w.task.get(), &AsyncTask::responseGetUserInfo);
        w.run([](AsyncTask *t) { t->LogOut(); });
        QVERIFY(w.waitFor("responseLogOut"));
        // Nobody has signed in on this worker, so there is no login text to sign out with and the
        // call fails.
        QVERIFY(out.first().at(0).toInt() != 0);
        QVERIFY(out.first().at(2).toString().isEmpty());

        QVERIFY(!signIn(w).isEmpty());
        // Forgets the requests of the sign-in, so the last check can demand that the logout is the
        // only one.
        QVERIFY(m_server.reset());
        QVERIFY(addScenario({ { "path", "/id/logout" }, { "code", 9 } }));
        w.recorder.names.clear();
        // Both calls go in one functor, so the second runs straight after the first. Once
        // responseGetUserInfo has come, the logout answer is in its spy too.
        w.run([](AsyncTask *t) {
            t->LogOut();
            t->GetUserInfo();
        });
        QVERIFY(w.waitFor("responseGetUserInfo"));
        QCOMPARE(out.size(), 2);
        QCOMPARE(out.at(1).at(0).toInt(), 0);
        QVERIFY(out.at(1).at(2).toString().isEmpty());
        // The spy also holds the successful answer from the sign-in chain, so the last entry is
        // the one to look at. It must fail, and the path list below shows that it did so without a
        // request.
        QVERIFY(info.last().at(0).toInt() != 0);
        QCOMPARE(paths(), QStringList { "/id/logout" });
    }

    void unknownWayIsLogged()
    {
        Worker w;
        QVERIFY(init(w));
        // 103 is none of the ways used elsewhere in this suite. The worker must still answer, or a
        // caller would wait for ever, and it must write the number to the log.
        w.run([](AsyncTask *t) { t->LogIn(kPhone, kPassword, "86", "中国", LoginWay(103)); });
        QVERIFY(w.waitFor("responseLogIn"));
        QVERIFY(readLog().contains("Login Exception, error:103"));
    }

    void clock_data()
    {
        QTest::addColumn<qint64>("offset"); // server minus client, ms; 0: no timestamp
        QTest::addColumn<bool>("stored");
        QTest::addColumn<double>("outside"); // server time and prepare time as sent, in place of the offset
        // A day is 86400000 ms. The rows lie exactly on that distance and one millisecond beyond
        // it, in both directions, and the difference must be stored in all four.
        QTest::newRow("server a day and 1 ms behind") << qint64(-86400001) << true << 0.0;
        QTest::newRow("server a day and 1 ms ahead") << qint64(86400001) << true << 0.0;
        QTest::newRow("server a day ahead") << qint64(86400000) << true << 0.0;
        QTest::newRow("server a day behind") << qint64(-86400000) << true << 0.0;
        QTest::newRow("no timestamp") << qint64(0) << false << 0.0;
        // No integer holds them: read as missing.
        QTest::newRow("1e30") << qint64(0) << false << 1e30;
    }

    void clock()
    {
        QFETCH(qint64, offset);
        QFETCH(bool, stored);
        QFETCH(double, outside);
        Worker w;
        QVERIFY(init(w));
        QVERIFY(!signIn(w).isEmpty());
        // A value that no row could produce by chance. It is set after the sign-in, because that
        // fetches a timetable too and would overwrite it.
        center()->SetDiffTime(12345);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // outside wins when it is set, then a non-zero offset is added to the present time. With
        // neither, the result is 0, which makes timetable() leave the field out.
        const double server = outside ? outside : offset ? double(now + offset) : 0;
        QVERIFY(addScenario({ { "path", "/corvale-web/course/info/version2/get/student/course/info/list" },
                              { "times", 1 },
                              { "body", timetable(server, QJsonArray(), outside ? outside : 900000) } }));
        QVERIFY(courseListRun(w).contains("responseNewCourseLists"));
        // The row with 1e30 sends it as the prepare time too. It is far above the largest 64-bit
        // integer, about 9.2e18, and must be read as 0.
        QCOMPARE(center()->GetPrepareTime(), outside ? qint64(0) : qint64(900000));
        // The stored value has the opposite sign to offset. With a server 86400001 ms ahead it is
        // -86400001 plus the time that passed between taking now and handling the reply, for which
        // 5000 ms are allowed.
        const qint64 diff = center()->GetDiffTime();
        if (!stored) {
            QCOMPARE(diff, qint64(12345));
        } else {
            // Client minus server, give or take the request's time.
            QVERIFY2(diff >= -offset && diff <= -offset + 5000, qPrintable(QString::number(diff)));
        }
    }

    void updateGate_data()
    {
        QTest::addColumn<int>("startMin"); // lesson start relative to server time; 0: no lesson
        QTest::addColumn<int>("endMin");
        QTest::addColumn<int>("tipAgo"); // seconds since the last tip; -1: a negative stored time
        QTest::addColumn<bool>("marker");
        QTest::addColumn<bool>("version");
        // The lesson rows use a tip 100000 s old, so that the tip rule cannot interfere. They
        // bracket a limit of 30 minutes: a lesson in 29 minutes holds the version call back, one
        // in 31 minutes does not. A running lesson holds it back as well, an ended one no longer
        // does.
        QTest::newRow("lesson in 29 min") << 29 << 54 << 100000 << false << false;
        QTest::newRow("lesson in 31 min") << 31 << 56 << 100000 << false << true;
        QTest::newRow("lesson ended") << -60 << -1 << 100000 << false << true;
        QTest::newRow("lesson running") << -10 << 15 << 100000 << false << false;
        // 43200 s are 12 hours. One second less still blocks the version call, and exactly 12
        // hours allow it. Without a lesson in these rows, the tip time decides alone.
        QTest::newRow("tip 43199 s ago") << 0 << 0 << 43199 << false << false;
        QTest::newRow("tip 43200 s ago") << 0 << 0 << 43200 << false << true;
        QTest::newRow("negative tip") << 0 << 0 << -1 << false << true;
        QTest::newRow("update.no") << 0 << 0 << 100000 << true << false;
    }

    void updateGate()
    {
        QFETCH(int, startMin);
        QFETCH(int, endMin);
        QFETCH(int, tipAgo);
        QFETCH(bool, marker);
        QFETCH(bool, version);
        Worker w;
        QVERIFY(init(w));
        QVERIFY(!signIn(w).isEmpty());
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QJsonArray lessons;
        // A start and end of 0 stand for an empty timetable, not for a lesson that starts now.
        if (startMin || endMin)
            lessons << lesson("", now, startMin, endMin);
        QVERIFY(addScenario({ { "path", "/corvale-web/course/info/version2/get/student/course/info/list" },
                              { "times", 1 },
                              { "body", timetable(now, lessons) } }));
        const int nowS = int(QDateTime::currentSecsSinceEpoch());
        // -1 in the table is turned into a stored time of -5, which must not count as a recent
        // tip.
        CorvaleAppBase::instance()->setLastUpdateTipTime(tipAgo < 0 ? -5 : nowS - tipAgo);
        const QString markerPath = QCoreApplication::applicationDirPath() + "/update.no";
        // Opening for writing creates the file, and the temporary object closes it at the end of
        // the statement. The file may be empty: its presence is what counts.
        if (marker)
            QVERIFY(QFile(markerPath).open(QIODevice::WriteOnly));
        const QStringList names = courseListRun(w);
        // The marker and the tip time are put back before the first check, because a failing
        // QCOMPARE leaves the function and would pass both on to the next row.
        QFile::remove(markerPath);
        CorvaleAppBase::instance()->setLastUpdateTipTime(0);
        QCOMPARE(names.contains("responseGetClientVersionInfo"), version);
        // The gate concerns the version call alone: the advert is asked for in every row, and the
        // course-list answer still comes last.
        QVERIFY(names.contains("responseGetGroupBuyAdInfo"));
        QCOMPARE(names.last(), QString("responseGetCourseList"));
    }

    void listSplit()
    {
        Worker w;
        QVERIFY(init(w));
        QVERIFY(!signIn(w).isEmpty());
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Two lessons that are one (same type, level, unit and lesson), one
        // whose courseware query fails, one that ended, one beyond a day.
        const QJsonArray lessons { lesson("cls-a", now, 60, 85, 3), lesson("cls-b", now, 120, 145, 3),
                                   lesson("cls-c", now, 180, 205, 4), lesson("cls-d", now, -60, -35, 5),
                                   lesson("cls-e", now, 2000, 2025, 6) };
        // The sign-in has made courseware queries of its own, which would spoil the count of three
        // below.
        QVERIFY(m_server.reset());
        QVERIFY(addScenario({ { "path", "/corvale-web/course/info/version2/get/student/course/info/list" },
                              { "times", 1 },
                              { "body", timetable(now, lessons) } }));
        // The courseware query of cls-c (the third) fails.
        QVERIFY(addScenario(
            { { "path", "/mservice/courseware-service/resource/download" },
              { "times", 2 },
              { "body",
                jsonText(envelope(QJsonObject {
                    { "courseware", QJsonObject { { "version", "v" }, { "md5", "x" } } },
                    { "resourceList", QJsonArray { QJsonObject { { "pasterId", 7 } } } } })) } }));
        // Two scenarios on one path are used up in turn: the first serves two queries, then this
        // one serves the third.
        QVERIFY(addScenario({ { "path", "/mservice/courseware-service/resource/download" },
                              { "times", 1 },
                              { "code", 40 } }));
        QSignalSpy lists(w.task.get(), &AsyncTask::responseNewCourseLists);
        QVERIFY(courseListRun(w).contains("responseNewCourseLists"));
        const ZorvanCourseList all = lists.first().at(0).value<ZorvanCourseList>();
        const ZorvanCourseList download = lists.first().at(1).value<ZorvanCourseList>();
        const QList<ZorvanPaster> pasters = lists.first().at(2).value<QList<ZorvanPaster>>();
        // The full list keeps every lesson, including the ended one and the distant one. The
        // selection below affects the downloads and the queries, not what is shown.
        QCOMPARE(all.size(), 5);
        // cls-a and cls-b share lesson number 3 and need one courseware, so the first of them
        // stands for both. cls-c drops out because its query failed. cls-d is over, and cls-e
        // starts in 2000 minutes, more than 33 hours away, so neither is queried.
        QCOMPARE(download.size(), 1);
        QCOMPARE(download.first()->courseId, QString("cls-a"));
        QCOMPARE(paths("/mservice/courseware-service/resource/download").size(), 3);
        // The sticker of both queried lessons, not yet on disk.
        QCOMPARE(pasters.size(), 2);
        // The records the lobby reads are the ones the queries completed.
        QCOMPARE(center()->GetCourseList().first().data(), all.first().data());
        QCOMPARE(center()->GetCourseList().first()->coursewareVersion, QString("v"));
    }

    void stageTests_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QJsonObject>("scenario");
        QTest::addColumn<QString>("tag"); // "": the answer succeeds
        QTest::addColumn<QString>("query");
        // Type 6 asks for the list as type 1 and adds a request for the stage tests, while type 2
        // is passed through as it is.
        QTest::newRow("type 6") << 6 << QJsonObject() << ""
                                << "type=1";
        QTest::newRow("type 2") << 2 << QJsonObject() << ""
                                << "type=2";
        QTest::newRow("list fails")
            << 1
            << QJsonObject { { "path", "/corvale-web/course/info/version2/get/student/course/info/list" },
                             { "code", 11 } }
            << "2_11"
            << "type=1";
        // The tag is 2_0 although the stage-test call answers 12. That code does not appear in it,
        // unlike the code of a failing list call, which gives 2_11 above.
        QTest::newRow("stage tests fail")
            << 6 << QJsonObject { { "path", "/corvale-web/uc/stage/test/get/info" }, { "code", 12 } } << "2_0"
            << "type=1";
    }

    void stageTests()
    {
        QFETCH(int, type);
        QFETCH(QJsonObject, scenario);
        QFETCH(QString, tag);
        QFETCH(QString, query);
        Worker w;
        QVERIFY(init(w));
        QVERIFY(!signIn(w).isEmpty());
        QVERIFY(m_server.reset());
        if (!scenario.isEmpty())
            QVERIFY(addScenario(scenario));
        // Clears a tag left by an earlier test, so that a success can be recognised by the value
        // 0.
        LastErrorTag::instance().take();
        QSignalSpy answer(w.task.get(), &AsyncTask::responseGetCourseList);
        w.recorder.names.clear();
        w.run([type](AsyncTask *t) { t->GetCourseList(false, type, 2, 3, 4); });
        QVERIFY(w.waitFor("responseGetCourseList"));
        // The answer reports each failure as -1, so the tag is what tells a failing list from
        // failing stage tests.
        QCOMPARE(answer.first().at(0).toInt(), tag.isEmpty() ? 0 : -1);
        QCOMPARE(answer.first().at(2).toInt(), type);
        QCOMPARE(LastErrorTag::instance().take(), tag.isEmpty() ? QString("0") : tag);
        // After a failure nothing is published, even when the list itself had arrived and only the
        // stage tests were missing.
        QCOMPARE(w.recorder.names.contains("responseNewCourseLists"), tag.isEmpty());
        const QJsonArray list
            = m_server.captured("/corvale-web/course/info/version2/get/student/course/info/list");
        QCOMPARE(list.size(), 1);
        QVERIFY(list.first().toObject().value("query").toString().contains(query));
        QCOMPARE(paths("/corvale-web/uc/stage/test/get/info").size(), type == 6 ? 1 : 0);
        if (tag.isEmpty()) {
            // The stage tests join the timetable, and the intensive lessons
            // become one level.
            const auto schedule = center()->GetClassSchedule().staticCast<ZorvanStudentClassSchedule>();
            QCOMPARE(schedule->GetStageTestList().isEmpty(), type != 6);
            QCOMPARE(schedule->GetIntensiveList().size(), 1);
        }
    }

    void tenMinutes()
    {
        Worker w;
        QVERIFY(init(w));
        QVERIFY(!signIn(w).isEmpty());
        QSignalSpy spy(w.task.get(), &AsyncTask::response10MinutesInfo);
        w.run([](AsyncTask *t) { t->Get10MinutesInfo("cls-1001"); });
        QVERIFY(w.waitFor("response10MinutesInfo"));
        // Placed after the first good answer, so the second call fails while an earlier result is
        // at hand.
        QVERIFY(
            addScenario({ { "path", "/wservice/courseware/practice/chooseGameMaterial" }, { "code", 13 } }));
        w.recorder.names.clear();
        w.run([](AsyncTask *t) { t->Get10MinutesInfo("cls-1001"); });
        QVERIFY(w.waitFor("response10MinutesInfo"));
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).toInt(), 0);
        const auto good = spy.at(0).at(4).value<QSharedPointer<Zorvan10MinutesInfo>>();
        const auto after = spy.at(1).at(4).value<QSharedPointer<Zorvan10MinutesInfo>>();
        // Makes sure that the first result is there and has content. Without this, the pointer
        // comparison below would also pass with two null pointers.
        QVERIFY(good && !good->packages.isEmpty());
        QCOMPARE(spy.at(1).at(0).toInt(), 13);
        // A failed call still hands out the object of the last good one, together with the error
        // code.
        QCOMPARE(after.data(), good.data());
        QVERIFY(!spy.at(1).at(2).toBool());
        QVERIFY(!spy.at(1).at(3).toBool());
    }

    void classroom_data()
    {
        QTest::addColumn<int>("courseType");
        QTest::addColumn<QJsonArray>("scenarios");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("stickers"); // the sticker download is followed
        const QString info = "/mservice/courseware-service/classroom/info";
        const QString ai = "/mservice/courseware-service/classroom/aiCoursewareInfo";
        const QString check = "/mservice/courseware-service/config/coursewareCheckInfo";
        // On success the end signal comes before the answer. When the classroom call fails it is
        // missing, and the answer arrives alone.
        const QStringList ok { "signalGetClassroomInfoEnd", "responseGetClassroomInfo" };
        QTest::newRow("lesson") << 1 << QJsonArray() << 0 << ok << QStringList { info, check } << true;
        QTest::newRow("AI lesson") << 15 << QJsonArray() << 0 << ok << QStringList { ai, check } << false;
        // The check call is not essential: its failure leaves the answer at code 0. A failing
        // classroom call, in the row after this, ends the sequence before the check is asked for.
        QTest::newRow("check fails") << 1 << QJsonArray { QJsonObject { { "path", check }, { "code", 3 } } }
                                     << 0 << ok << QStringList { info, check } << false;
        QTest::newRow("classroom fails")
            << 1 << QJsonArray { QJsonObject { { "path", info }, { "code", 4 } } } << 4
            << QStringList { "responseGetClassroomInfo" } << QStringList { info } << false;
    }

    void classroom()
    {
        QFETCH(int, courseType);
        QFETCH(QJsonArray, scenarios);
        QFETCH(int, code);
        QFETCH(QStringList, names);
        QFETCH(QStringList, calls);
        QFETCH(bool, stickers);
        Worker w;
        QVERIFY(init(w));
        QVERIFY(!signIn(w).isEmpty());
        // The caller's own record of the seed lesson (an AI lesson is named
        // by level, unit and lesson).
        QSharedPointer<ZorvanCourse> course;
        for (const QSharedPointer<ZorvanCourse> &c : center()->GetCourseList()) {
            if (c->courseId == "cls-1001")
                course = QSharedPointer<ZorvanCourse>::create(*c);
        }
        // Stops here if the seed timetable no longer has the lesson, before the pointer is used.
        QVERIFY(course);
        if (courseType == 15) {
            for (const QSharedPointer<ZorvanCourse> &c : center()->GetCourseList()) {
                if (c->courseType == 15)
                    course = QSharedPointer<ZorvanCourse>::create(*c);
            }
            QCOMPARE(course->courseType, 15);
        }
        QVERIFY(m_server.reset());
        for (const QJsonValue &s : scenarios)
            QVERIFY(addScenario(s.toObject()));
        // The copied record may already have stickers from the sign-in. With an empty list,
        // whatever is found later must come from this call.
        course->pasters.clear();
        QSignalSpy answer(w.task.get(), &AsyncTask::responseGetClassroomInfo);
        w.recorder.names.clear();
        // The shared pointer is captured by value, so the record outlives the queued call. The
        // worker fills in this very object, and it is read again only after waitFor has returned.
        w.run([course](AsyncTask *t) { t->GetClassroomInfo(course, false); });
        QVERIFY(w.waitFor("responseGetClassroomInfo"));
        QCOMPARE(w.recorder.names, names);
        QCOMPARE(answer.first().at(0).toInt(), code);
        QVERIFY(!answer.first().at(2).toBool()); // nothing downloaded yet
        QCOMPARE(answer.first().at(3).value<QSharedPointer<ZorvanCourse>>().data(), course.data());
        // The server calls; a sticker fetch of an earlier row may still come in.
        QStringList api = paths();
        api.erase(
            std::remove_if(api.begin(), api.end(), [](const QString &p) { return p.startsWith("/files/"); }),
            api.end());
        QCOMPARE(api, calls);
        // The stickers are filled in whenever the classroom call succeeded, also for the AI lesson
        // and when the check failed.
        QCOMPARE(course->pasters.isEmpty(), code != 0);
        if (stickers) {
            QCOMPARE(course->pasters.size(), 1);
            QVERIFY(!course->codeVersion.isEmpty());
            // The sticker is queued once: the schedule fetches it.
            DownloadManager::instance()->startSchedule();
            // Waits up to 20 s for the first fetch, then another 1.5 s in which a second fetch
            // would show itself. The schedule is stopped afterwards, so it does not run on into
            // the next tests.
            QTRY_COMPARE_WITH_TIMEOUT(paths("/files/paster/").size(), 1, 20000);
            QTest::qWait(1500);
            QCOMPARE(paths("/files/paster/").size(), 1);
            DownloadManager::instance()->stopSchedule();
        }
    }

    void outline_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QJsonArray>("scenarios");
        QTest::addColumn<int>("code");
        // A star stands for any non-empty text, used where the wording is not fixed by the test.
        // Everything else is compared exactly.
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("calls");
        const QString preview = "/previews/v1/info";
        const QString query = "/material/api/query";
        const QString record = "/material/api/record/generateRecord";
        const QJsonObject empty {
            { "path", query }, { "body", jsonText(envelope(QJsonObject { { "materials", QJsonArray() } })) }
        };
        const QJsonObject recordFails { { "path", record }, { "code", 31 } };
        // Types 0 and 1 answer with the preview's code and its text.
        const QString success = QStringLiteral("成功");
        // The type decides which requests are made: 0 asks for the preview and the materials, 1
        // for the preview alone, and 2 for the materials and then for a record. The rows list the
        // requests in that order.
        QTest::newRow("0 good") << 0 << QJsonArray() << 0 << success << QStringList { preview, query };
        QTest::newRow("0 empty") << 0 << QJsonArray { empty } << 0 << success
                                 << QStringList { preview, query };
        QTest::newRow("1 good") << 1 << QJsonArray() << 0 << success << QStringList { preview };
        QTest::newRow("2 good") << 2 << QJsonArray() << 0 << "" << QStringList { query, record };
        // The same empty list of materials that type 0 accepts is an error for type 2, and no
        // record is requested for it.
        QTest::newRow("2 empty") << 2 << QJsonArray { empty } << -1 << "数据解析失败"
                                 << QStringList { query };
        const QJsonObject notObject { { "path", query }, { "body", R"({"code":0,"result":"materials"})" } };
        // The library refuses a result that is no object: no record call.
        QTest::newRow("2 result not an object")
            << 2 << QJsonArray { notObject } << -5003 << "*" << QStringList { query };
        QTest::newRow("2 record fails")
            << 2 << QJsonArray { recordFails } << 31 << "*" << QStringList { query, record };
        QTest::newRow("2 review fails")
            << 2 << QJsonArray { QJsonObject { { "path", query }, { "code", 32 } } } << 32 << "*"
            << QStringList { query };
        // An unknown type makes no request but still answers with code 0 and no text, so a caller
        // does not wait in vain.
        QTest::newRow("other type") << 7 << QJsonArray() << 0 << "" << QStringList();
    }

    void outline()
    {
        QFETCH(int, type);
        QFETCH(QJsonArray, scenarios);
        QFETCH(int, code);
        QFETCH(QString, error);
        QFETCH(QStringList, calls);
        Worker w;
        QVERIFY(init(w));
        QVERIFY(!signIn(w).isEmpty());
        QVERIFY(m_server.reset());
        for (const QJsonValue &s : scenarios)
            QVERIFY(addScenario(s.toObject()));
        QSignalSpy answer(w.task.get(), &AsyncTask::responseGetCourswareMaterials);
        w.run([type](AsyncTask *t) {
            t->GetCourswareMaterials(kStudentId, 1767255000000LL, 1, 1, 2, 3, "cls-1001", "Colours",
                                     eOutlineType(type));
        });
        QVERIFY(w.waitFor("responseGetCourswareMaterials"));
        QCOMPARE(answer.first().at(0).toInt(), code);
        if (error == "*")
            QVERIFY(!answer.first().at(1).toString().isEmpty());
        else
            QCOMPARE(answer.first().at(1).toString(), error);
        QCOMPARE(paths(), calls);
        const QJsonObject result = QJsonDocument::fromJson(answer.first().at(3).toString().toUtf8()).object();
        QCOMPARE(result.value("topic").toString(), QString("Colours"));
        // previewCode is 0 where the preview was asked for and -1 where it was not. The topic
        // comes back in each row, failures included.
        QCOMPARE(result.value("previewCode").toInt(), calls.contains("/previews/v1/info") ? 0 : -1);
    }

    void reviewRecord()
    {
        Worker w;
        QVERIFY(init(w));
        QVERIFY(!signIn(w).isEmpty());
        QSignalSpy answer(w.task.get(), &AsyncTask::responseGetReviewRecord);
        w.run([](AsyncTask *t) { t->GetReviewRecord(1, 1, 2, 3, "cls-1001"); });
        QVERIFY(w.waitFor("responseGetReviewRecord"));
        QCOMPARE(answer.first().at(0).toInt(), 0);
        const QJsonObject result = QJsonDocument::fromJson(answer.first().at(2).toString().toUtf8()).object();
        // The record is nested in the answer under reviewRecord, and its id shows that one was
        // really made.
        QVERIFY(result.value("reviewRecord").toObject().contains("recordId"));

        QVERIFY(
            addScenario({ { "path", "/material/api/query" },
                          { "body", jsonText(envelope(QJsonObject { { "materials", QJsonArray() } })) } }));
        w.recorder.names.clear();
        w.run([](AsyncTask *t) { t->GetReviewRecord(1, 1, 2, 3, "cls-1001"); });
        QVERIFY(w.waitFor("responseGetReviewRecord"));
        // No materials means no record, and that is not an error here: the code is 0 and the text
        // empty. The outline call of type 2 treats the same reply as a failure with -1.
        QCOMPARE(answer.at(1).at(0).toInt(), 0);
        QVERIFY(answer.at(1).at(2).toString().isEmpty());
    }

    void nonAsciiUpload()
    {
        Worker w;
        QVERIFY(init(w));
        QVERIFY(!signIn(w).isEmpty());
        QTemporaryDir dir;
        // The name mixes Chinese characters, a space and an ASCII ending. It has to survive twice:
        // when the file is opened by its path, and as the file name in the upload.
        const QString path = dir.filePath("录音 一.wav");
        QByteArray voice(20000, 'v');
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(voice) == voice.size());
        f.close();
        QVERIFY(m_server.reset());
        QSignalSpy answer(w.task.get(), &AsyncTask::responseSubmitPreviewVoice);
        w.run([path](AsyncTask *t) { t->SubmitPreviewVoice(77, path); });
        QVERIFY(w.waitFor("responseSubmitPreviewVoice"));
        QCOMPARE(answer.first().at(0).toInt(), 0);
        const QJsonArray sent = m_server.captured("/previews/v1/score/");
        QCOMPARE(sent.size(), 1);
        const QJsonObject part = sent.first().toObject().value("parts").toObject().value("file").toObject();
        // The size shows that the whole file of 20000 bytes arrived, and the name that its
        // characters were sent unchanged.
        QCOMPARE(part.value("size").toInt(), voice.size());
        QCOMPARE(part.value("filename").toString(), QFileInfo(path).fileName());
    }

    void detectNetwork()
    {
        Worker w;
        QVERIFY(init(w));
        QSignalSpy answer(w.task.get(), &AsyncTask::responseDetectNetwork);
        w.run([](AsyncTask *t) { t->DetectNetwork(); });
        QVERIFY(w.waitFor("responseDetectNetwork", 20000));
        QCOMPARE(answer.first().at(0).toInt(), 0);
        const QJsonObject m = QJsonDocument::fromJson(answer.first().at(2).toString().toUtf8()).object();
        // No ping function has been set here, so this goes through the worker's own. Two dashes
        // would mean that no delay was measured, and the failure message then shows the whole
        // answer.
        QCOMPARE(m.value("pakloss").toString(), QString("0%"));
        QVERIFY2(m.value("delay").toString() != "--", qPrintable(answer.first().at(2).toString()));
    }

    void detectNetworkWithoutScheme()
    {
        const QJsonObject hosts
            = QJsonDocument::fromJson(m_server.request("GET", "/corvale/hosts?role=student")).object();
        QJsonObject result = hosts.value("result").toObject();
        result.insert("studentHost", "127.0.0.1");
        QVERIFY(addScenario(
            { { "path", "/corvale/hosts" }, { "times", 1 }, { "body", jsonText(envelope(result)) } }));
        // Written by the ping function on the worker's side through a reference. It is declared
        // outside the block, so it outlives the worker that may write to it.
        QString pinged;
        // The replacement notes the host and leaves both output values alone. The worker must take
        // that for a failed ping and report a loss of 100% and no delay.
        AsyncTask::setPingFunction([&pinged](CSystemHelper &, const std::string &host, int &,
                                             std::wstring &) { pinged = QString::fromStdString(host); });
        {
            Worker w;
            QVERIFY(init(w));
            QSignalSpy answer(w.task.get(), &AsyncTask::responseDetectNetwork);
            w.run([](AsyncTask *t) { t->DetectNetwork(); });
            QVERIFY(w.waitFor("responseDetectNetwork"));
            const QJsonObject m = QJsonDocument::fromJson(answer.first().at(2).toString().toUtf8()).object();
            QCOMPARE(m.value("pakloss").toString(), QString("100%"));
            QCOMPARE(m.value("delay").toString(), QString("--"));
        }
        // The function is shared by all workers and refers to a local variable here, so it has to
        // be taken out before this test returns.
        AsyncTask::setPingFunction(nullptr);
        QCOMPARE(pinged, AsyncTask::mainDomain());
    }

    // Last: every call once more, then no secret anywhere it could leak.
    void secretsStayOut()
    {
        Worker w;
        QVERIFY(init(w));
        const QString login = signIn(w);
        QVERIFY(!login.isEmpty());
        QSignalSpy once(w.task.get(), &AsyncTask::responseGetOnceTimeToken);
        QSignalSpy classToken(w.task.get(), &AsyncTask::responseGetUserClassRoomToken);
        // A record of its own, filled by copying, so the calls below do not write into the one
        // held by the data center.
        QSharedPointer<ZorvanCourse> course = QSharedPointer<ZorvanCourse>::create();
        for (const QSharedPointer<ZorvanCourse> &c : center()->GetCourseList()) {
            if (c->courseId == "cls-1001")
                *course = *c;
        }
        QCOMPARE(course->courseId, QString("cls-1001"));
        QTemporaryDir dir;
        const QString voice = dir.filePath("voice.wav");
        QFile f(voice);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(4000, 'v')) == 4000);
        f.close();
        // All calls go in one functor and run in this order. LogOut comes last because the others
        // need the login, and because its answer then shows that all of them have run.
        w.run([course, voice](AsyncTask *t) {
            t->getTelphonePrefix();
            t->loginVerifyCode(kPhone, "86", "中国", VerifyCodeType_Login);
            t->LogIn(kPhone, kSmsCode, "86", "中国", LoginWay_VerifyCode);
            t->RegisterCode("13900000002", "86");
            t->RegisterPhone("13900000002", "secretPw9", kSmsCode, "86", "中国");
            t->ResetPwdCode("13900000002", "86", "中国");
            t->ResetPwdPhone("13900000002", "secretPw8", kSmsCode, "86", "中国");
            t->CheckPhone("13900000002");
            t->SetUserInfo("Mia", 1526515200000LL);
            t->setArdmathPopupState(1);
            t->GetOnceTimeToken();
            t->UploadEquipInfo("Debian", 1, 1, 1);
            t->GetIntensiveStageStatus(1, 1, 101);
            t->GetUserClassRoomToken(course);
            t->GetUserClassRoomStatus(true, "cls-1001", 1);
            t->GetUserIssueList();
            t->GetUserTagList(false, 1, 1767255000000LL);
            t->UploadEvaluation(1, 1767255000000LL, 5, "[1]", "good", 5, "[]");
            t->GetTeacherCertificate("cls-1001");
            t->GetPreviewRecord(kStudentId, 1767255000000LL, 1, 1, 2, 3);
            t->GetPreviewScore(kStudentId, 77);
            t->SaveReviewRecord("{\"recordId\":\"r1\"}");
            t->GetAiCourseInfo(QSharedPointer<ZorvanCourse>::create());
            t->GetTeacherStandbyAccess();
            t->GetClassroomInfo(course, false);
            t->Get10MinutesInfo("cls-1001");
            t->GetCourswareMaterials(kStudentId, course->startTime, 1, 1, 2, 3, "cls-1001", "Colours",
                                     eOutlineType_All);
            t->GetReviewRecord(1, 1, 2, 3, "cls-1001");
            t->SubmitPreviewVoice(77, voice);
            t->ReviewScore("rec-1", 9001, 9101, voice);
            t->GetClassRecordScore("cls-1001", "hello", 1, 2, voice);
            t->LogOut();
        });
        QVERIFY(w.waitFor("responseLogOut", 60000));
        QCOMPARE(once.size(), 1);
        QCOMPARE(classToken.size(), 1);
        // The two tokens handed out in answers are not known beforehand, so they are read from the
        // spies and added to the strings to look for.
        const QString onceToken = QJsonDocument::fromJson(once.first().at(2).toString().toUtf8())
                                      .object()
                                      .value("token")
                                      .toString();
        const QString roomToken = QJsonDocument::fromJson(classToken.first().at(2).toString().toUtf8())
                                      .object()
                                      .value("token")
                                      .toString();
        QVERIFY(!onceToken.isEmpty() && !roomToken.isEmpty());
        QStringList secrets { kPhone,   "13900000002", kPassword, "secretPw9", "secretPw8",
                              kSmsCode, login,         onceToken, roomToken };
        // Adds the tokens of the earlier tests, whose log lines are in the same log.
        secrets << m_tokens;
        // Every text contains the empty string, so one left in the list would be reported as a
        // leak.
        secrets.removeAll(QString());

        // The analytics events of the calls, queued on disk (and whatever
        // the server received).
        KXActionRecordManager::instance()->writeToLocalFile();
        QTest::qWait(500);
        QString everywhere = readLog();
        // Proves that the log was really read and holds lines about these calls, so finding no
        // secret is not due to an empty text.
        QVERIFY(everywhere.contains("[SNTAPI] Get_OnceToken"));
        const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
        // The folder is set for this run. Without it the search would not look at the suite's own
        // files.
        QVERIFY(!configHome.isEmpty());
        QDirIterator files(configHome, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            if (f.open(QIODevice::ReadOnly))
                everywhere += QString::fromUtf8(f.readAll());
        }
        everywhere += QString::fromUtf8(m_server.request("GET", "/__analytics/events"));
        // The message gives the position and not the string, so the test output does not reveal it
        // either. Counting starts at 0 in the order built above: 2 is kPassword and 6 the login
        // text.
        for (int i = 0; i < secrets.size(); ++i)
            QVERIFY2(!everywhere.contains(secrets.at(i)), qPrintable(QString("secret %1 leaked").arg(i)));
    }
};

// The first process prepares its environment and hands over to a copy of itself. When relaunch
// returns true, the copy has done the work and its result is passed on. Otherwise this process is
// the one that runs the tests.
int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    int rc = 0;
    if (SuiteLauncher::relaunch(argc, argv, kChildVariable, "tst_asynctask", &rc))
        return rc;
    // Created before the test object and destroyed after it, so the application exists for as long
    // as the server and the tests use it.
    TestApp app(argc, argv);
    TestAsyncTask test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_asynctask.moc"
