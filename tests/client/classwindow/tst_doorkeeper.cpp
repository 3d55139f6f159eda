// The door keeper over the real worker and download manager against the
// school server: the joins that reach the class window, the failures the
// views show, retry, cancel, two joins at once, and the restart hand-off.
// Each hand-over goes to a recording stand-in of the class window, which
// reports the end of its part as the class window does.
//
// The suite runs a copy of itself from a temporary program folder, so that
// config/interface.ini (naming the school server) and the courses folder are
// its own.
#include "ClassWindow/ClassroomDoorKeeper.h"
#include "DownloadManager/CoursewarePackage.h"
#include "DownloadManager/DownloadManager.h"
#include "SchoolServer.h"
#include "SuiteLauncher.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "WorkerSignIn.h"
#include "common/CGlobalLanguage.h"
#include "server/AsyncTask.h"
#include "services/ZorvanDataCenter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// main hands this name to SuiteLauncher::relaunch together with the suite's name.
const char *const kChildVariable = "TST_DOORKEEPER_CHILD";
const qlonglong kLessonStart = 1767255000000LL; // cls-1001, 1-2-3
const qlonglong kAiStart = 1766995200000LL; // the AI lesson 1-1-1
const QString kInfoPath = "/mservice/courseware-service/classroom/info";
const QString kAiPath = "/corvale-web/uc/ai/course/aiCourseInfo";
const QString kZipPath = "/files/courseware/1_1_2_3.zip";

// The expected texts come from the installed translation, so the tests do not depend on its
// wording. It works only after initTestCase has installed the translation; Qt Test calls the data
// functions after that, so they may use it too.
QString keyText(const char *key)
{
    return CorvaleAppBase::instance()->globalLanguage()->GetTranslationStr(QString::fromLatin1(key));
}

// A lesson of the seed timetable, as the lobby names it.
struct Lesson
{
    // May stay empty: join() then sends cls-1001. This holds for the AI lesson as well, which
    // differs by its type, numbers and start.
    QString id;
    // These defaults make up the lesson whose package is 1_1_2_3.zip: type 1, level 1, unit 2,
    // lesson 3.
    uint type = 1;
    uint level = 1;
    uint unit = 2;
    uint lesson = 3;
    qlonglong start = kLessonStart;
};
// Start times as the signed-in timetable gives them (initTestCase).
Lesson kLesson {};
const Lesson kAiLesson { QString(), 15, 1, 1, 1, kAiStart };
// Not constant, because initTestCase replaces the start with the one from the signed-in timetable.
Lesson kOtherLesson { "cls-1002", 1, 1, 2, 4, 1767427200000LL };

// This only sends the request. The outcome comes later through the keeper's signals, so a caller
// needs its recorders connected before the call.
void join(const Lesson &l, bool preview = false, const QString &topic = "Colours", bool certificate = false)
{
    ClassroomDoorKeeper::GetInstance()->JoinCourse(l.id.isEmpty() ? QString("cls-1001") : l.id, l.type,
                                                   l.level, l.unit, l.lesson, l.start, topic, certificate,
                                                   preview);
}
} // namespace

// What the class window does with a hand-over, recorded: it keeps a copy of
// the record and reports the join's end with code 0.
class ClassWindowStandIn : public QObject
{
    Q_OBJECT
public:
    // The course is held by value. Keeping the shared pointer would hold the record alive and
    // spoil the checks that a join's record is released.
    struct HandOver
    {
        ZorvanCourse course;
        int mode = -1;
    };
    QList<HandOver> handOvers;

    ClassWindowStandIn()
    {
        ClassroomDoorKeeper *keeper = ClassroomDoorKeeper::GetInstance();
        connect(keeper, &ClassroomDoorKeeper::signalJoinClass, this,
                &ClassWindowStandIn::DoorKeerperJoinClass);
        connect(this, &ClassWindowStandIn::signalDoorKeeperJoinFinished, keeper,
                &ClassroomDoorKeeper::JoinFinished);
    }
public slots:
    // The parameters have to match signalJoinClass. The mode is stored as an int so that it can be
    // compared with the numbers of the test table.
    void DoorKeerperJoinClass(QSharedPointer<ZorvanCourse> course, EnterClassMode mode)
    {
        handOvers << HandOver { *course, int(mode) };
        // The report is sent from within the hand-over slot and carries the same record, so the
        // keeper can get the end of the join before its own signal has returned.
        emit signalDoorKeeperJoinFinished(course, 0, QString());
    }
signals:
    void signalDoorKeeperJoinFinished(QSharedPointer<ZorvanCourse> course, int code, QString error);
};

// The door keeper's view signals by name, with their texts, and the records
// of the joins as weak references (a leaked record stays alive).
class ViewRecorder : public QObject
{
    Q_OBJECT
public:
    // The names keep the order across the different signals, which the separate lists of texts and
    // codes cannot show.
    QStringList names;
    QStringList progress;
    QList<QPair<int, QString>> finished;
    QList<QWeakPointer<ZorvanCourse>> started;

    // Lets one recorder serve a preparing join and then the join under test, whose counts must
    // start from zero.
    void clear()
    {
        names.clear();
        progress.clear();
        finished.clear();
        started.clear();
    }

    ViewRecorder()
    {
        // Each connection has this recorder as its context, so the lambdas are no longer called
        // once it is destroyed.
        ClassroomDoorKeeper *k = ClassroomDoorKeeper::GetInstance();
        connect(k, &ClassroomDoorKeeper::signalJoinStarted, this,
                [this](QSharedPointer<ZorvanCourse> c, bool) {
                    names << "started";
                    // A weak reference does not prolong the record's life; it turns null as soon
                    // as the last real owner lets go.
                    started << c.toWeakRef();
                });
        connect(k, &ClassroomDoorKeeper::signalJoinProgress, this, [this](QString p) {
            names << "progress";
            progress << p;
        });
        connect(k, &ClassroomDoorKeeper::signalJoinFinished, this, [this](int code, QString error) {
            names << "finished";
            finished << qMakePair(code, error);
        });
        connect(k, &ClassroomDoorKeeper::signalOfflineClass, this, [this] { names << "offline"; });
        connect(k, &ClassroomDoorKeeper::signalJoinStoped, this, [this] { names << "stoped"; });
    }
};

class TestDoorKeeper : public QObject
{
    Q_OBJECT

    SchoolServer m_server;
    std::unique_ptr<AsyncTask> m_worker;

    // Gives the paths of the requests the server has captured under a prefix since its last reset.
    // The tests use the count to tell how often something was asked for, or that it was not.
    QStringList paths(const QString &prefix)
    {
        QStringList out;
        for (const QJsonValue &v : m_server.captured(prefix))
            out << v.toObject().value("path").toString();
        return out;
    }

    // Removes the whole courses folder, so the next join of any lesson has to fetch its package.
    // The result is not looked at, since the folder may not exist yet.
    static void clearCourses() { QDir(CoursesRootPath()).removeRecursively(); }

    // A lesson counts as prepared when its folder exists and holds an .md5 file; a folder without
    // one is not enough. The four numbers set here are what the test supplies for the folder's
    // path.
    static bool prepared(const Lesson &l)
    {
        ZorvanCourse c;
        c.courseType = int(l.type);
        c.level = int(l.level);
        c.realUnit = int(l.unit);
        c.lesson = int(l.lesson);
        return QFileInfo::exists(CoursewareFolderPath(c))
            && !QDir(CoursewareFolderPath(c)).entryList({ "*.md5" }).isEmpty();
    }

    // Joins and waits for the end the views see.
    bool runJoin(ViewRecorder &views, const Lesson &l, bool preview = false, int timeoutMs = 40000)
    {
        // The recorder must hold no finish from before, otherwise the wait ends at once with the
        // old result. A true return means that the join ended, not that it succeeded; callers look
        // at the code themselves.
        join(l, preview);
        return QTest::qWaitFor([&] { return !views.finished.isEmpty(); }, timeoutMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start(false));
        // The address is known only once the server has started, so the file is written at run
        // time, before the translation, the data centre and the worker are set up.
        const QByteArray ini
            = "[region]\ndomain=" + m_server.url().toUtf8() + "\n[analytics]\nsendInterval=3600000\n";
        QFile f(QCoreApplication::applicationDirPath() + "/config/interface.ini");
        QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
        // A short write fails the set-up here, instead of leaving half a configuration that would
        // show up as puzzling network errors later.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(ini) == ini.size());
        // Closing flushes the text, so that whoever opens the file next reads it whole.
        f.close();
        CGlobalLanguage::installTranslation(1);
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);

        // The manager lives on this thread, as in the client, where the
        // lobby's first use comes before the worker's.
        DownloadManager::instance();
        m_worker.reset(new AsyncTask);
        AsyncTask *t = m_worker.get();
        // The sign-in has to succeed before the course list is read below.
        QCOMPARE(signInWorker(t, "tst_doorkeeper/1.0"), 0);
        // The constants are only starting values. The joins have to name the start times that this
        // server's timetable gives, so both lessons are updated by their course id.
        for (const QSharedPointer<ZorvanCourse> &c : testApp()->center->GetCourseList()) {
            if (c->courseId == "cls-1001")
                kLesson.start = c->startTime;
            if (c->courseId == "cls-1002")
                kOtherLesson.start = c->startTime;
        }
        // The keeper gets the worker after the sign-in, so no join can reach a worker that is not
        // signed in.
        ClassroomDoorKeeper::GetInstance()->setWorker(t);
        DownloadManager::instance()->startSchedule();
    }

    // Runs before each test and each data row, so requests captured earlier do not count in the
    // next one.
    void init() { QVERIFY(m_server.reset()); }

    void cleanup()
    {
        // Done here and not at the end of a test, because a failed check leaves the test early and
        // would keep the made-up free space for the tests that follow.
        ClassroomDoorKeeper::setFreeSpaceFunction(nullptr);
        // Let late answers of a test end before the next one starts.
        QTest::qWait(200);
    }

    void cleanupTestCase()
    {
        // The keeper lets go of the worker before it is deleted; the other order would leave it
        // with a dangling pointer.
        ClassroomDoorKeeper::GetInstance()->setWorker(nullptr);
        m_worker.reset();
    }

    // First: the door keeper has no stored request yet.
    void retryBeforeAnyJoin()
    {
        ViewRecorder views;
        ClassWindowStandIn window;
        ClassroomDoorKeeper::GetInstance()->RetryJoinCourse();
        // Time for anything queued to arrive, so that the empty lists mean that nothing was sent.
        QTest::qWait(300);
        QVERIFY(views.names.isEmpty());
        QVERIFY(paths(kInfoPath).isEmpty());
    }

    void happyPaths_data()
    {
        QTest::addColumn<int>("lesson"); // 0 lesson, 1 AI lesson
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("onDisk");
        QTest::addColumn<int>("mode");
        // This row leaves the lesson unpacked, which the prepared row can then use. A row that
        // runs alone makes its own preparation in the test body.
        QTest::newRow("not prepared: download and unzip") << 0 << false << false << 0;
        QTest::newRow("prepared lesson") << 0 << false << true << 0;
        QTest::newRow("prepared AI lesson") << 1 << false << true << 0;
        // A preview differs in two places: the hand-over has mode 1, and the classroom request
        // carries history=1.
        QTest::newRow("preview") << 0 << true << true << 1;
    }

    void happyPaths()
    {
        QFETCH(int, lesson);
        QFETCH(bool, preview);
        QFETCH(bool, onDisk);
        QFETCH(int, mode);
        const Lesson l = lesson == 1 ? kAiLesson : kLesson;
        ViewRecorder views;
        ClassWindowStandIn window;
        // Brings the disk into the state the row asks for: an empty courses folder, or a lesson
        // put there by an ordinary join.
        if (!onDisk) {
            clearCourses();
        } else if (!prepared(l)) {
            QVERIFY(runJoin(views, l));
            QCOMPARE(views.finished.first().first, 0);
            // The preparing join left signals, a hand-over and captured requests behind. They are
            // dropped, so that the counts below belong to the measured join.
            views.clear();
            window.handOvers.clear();
            QVERIFY(m_server.reset());
        }
        // Confirms the starting state, so that a missing or an unexpected download can be put down
        // to the join.
        QVERIFY(prepared(l) == onDisk);
        // A slow package, so that the transfer reports its progress.
        if (!onDisk)
            QVERIFY(m_server.addScenario(
                { { "path", kZipPath }, { "options", QJsonObject { { "rate", 200 } } } }));

        QVERIFY(runJoin(views, l, preview));
        QCOMPARE(window.handOvers.size(), 1);
        QCOMPARE(window.handOvers.first().mode, mode);
        // Exactly one end, with code 0 and no text. A join that reported its end twice would fail
        // here.
        QCOMPARE(views.finished, (QList<QPair<int, QString>> { { 0, QString() } }));
        QCOMPARE(views.names.first(), QString("started"));
        QCOMPARE(views.progress.first(), keyText("IDS_JOINCLASS_CHECK"));
        // The AI information comes only for the AI lesson, between the
        // classroom answer and the hand-over.
        QCOMPARE(paths(kAiPath).size(), lesson == 1 ? 1 : 0);
        // The AI lesson asks for its classroom information under an address of its own. In both
        // cases it is asked for once.
        const QJsonArray info = m_server.captured(
            lesson == 1 ? "/mservice/courseware-service/classroom/aiCoursewareInfo" : kInfoPath);
        QCOMPARE(info.size(), 1);
        if (lesson == 0) {
            const QString query = info.first().toObject().value("query").toString();
            QVERIFY2(query.contains(preview ? "history=1" : "history=0"), qPrintable(query));
        }
        // The package is requested exactly when the lesson was not on the disk.
        QCOMPARE(paths("/files/courseware/").isEmpty(), onDisk);
        if (!onDisk) {
            QVERIFY(views.progress.contains(keyText("IDS_JOINCLASS_UNZIP")));
            // The shape is the download text, a space, the figure, a percent sign, a line feed and
            // a carriage return, then any rest. "<text> 37%\n\rmore" fits; a text without the
            // percent sign does not.
            const QRegularExpression download(
                "^" + QRegularExpression::escape(keyText("IDS_JOINCLASS_DOWNLOAD")) + " [^%\n]*%\n\r.*$");
            // One fitting text is enough, because the number of progress reports depends on the
            // speed of the transfer.
            bool seen = false;
            for (const QString &p : views.progress)
                seen = seen || download.match(p).hasMatch();
            QVERIFY2(seen, qPrintable(views.progress.join('|')));
            QVERIFY(prepared(l));
        }
    }

    void failures_data()
    {
        QTest::addColumn<int>("lesson");
        QTest::addColumn<QJsonObject>("scenario");
        QTest::addColumn<qint64>("freeMb"); // -2: the real free space
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error"); // "*": the worker's own text, not empty
        // The answer is held back for 17 seconds. The join has to give up by itself with code 28,
        // well within the 60 seconds that the test waits.
        QTest::newRow("classroom information too late")
            << 0 << QJsonObject { { "path", kInfoPath }, { "delayMs", 17000 } } << qint64(-2) << 28 << "*";
        QTest::newRow("classroom reply code")
            << 0 << QJsonObject { { "path", kInfoPath }, { "code", 4 }, { "tips_message", "no class" } }
            << qint64(-2) << 4 << "*";
        // The classroom information is answered normally here, so the failure comes from the
        // second request, which only an AI lesson makes.
        QTest::newRow("AI information fails")
            << 1 << QJsonObject { { "path", kAiPath }, { "code", 13 }, { "tips_message", "no AI" } }
            << qint64(-2) << 13 << "*";
        const QJsonObject missing { { "path", kZipPath }, { "status", 404 } };
        // The two download rows mark the limit for the text: with 201 MB free the download is
        // blamed, with 200 MB the disk.
        QTest::newRow("download fails, 201 MB free")
            << 0 << missing << qint64(201) << 404 << keyText("IDS_JOINCLASS_DOWNLOAD_FAILED");
        QTest::newRow("download fails, 200 MB free")
            << 0 << missing << qint64(200) << 404 << keyText("IDS_DISK_INAVAILABLE");
    }

    void failures()
    {
        QFETCH(int, lesson);
        QFETCH(QJsonObject, scenario);
        QFETCH(qint64, freeMb);
        QFETCH(int, code);
        QFETCH(QString, error);
        const Lesson l = lesson == 1 ? kAiLesson : kLesson;
        // A failing package matters only if the join has to fetch it, so the courses are removed.
        // The other rows need the lesson on the disk, so that a download cannot be what fails.
        if (scenario.value("path").toString() == kZipPath)
            clearCourses();
        else if (!prepared(l)) {
            ViewRecorder first;
            ClassWindowStandIn window;
            QVERIFY(runJoin(first, l));
        }
        // Replaces the free space the keeper sees with the row's figure, whatever folder it asks
        // about.
        if (freeMb != -2)
            ClassroomDoorKeeper::setFreeSpaceFunction([freeMb](const QString &) { return freeMb; });
        // The reset comes before the scenario, so the requests of the preparing join are forgotten
        // and the failure is set up last.
        QVERIFY(m_server.reset());
        QVERIFY(m_server.addScenario(scenario));
        ViewRecorder views;
        ClassWindowStandIn window;
        QVERIFY(runJoin(views, l, false, 60000));
        // A failed join must not open the class: the views get the error and the class window gets
        // nothing.
        QVERIFY(window.handOvers.isEmpty());
        QCOMPARE(views.finished.size(), 1);
        // The download rows accept any code but 0, which the next check makes sure of; the other
        // rows need their exact code.
        QCOMPARE(views.finished.first().first, code == 404 ? views.finished.first().first : code);
        if (code == 404)
            QVERIFY2(views.finished.first().first != 0, "a failed download reports its code");
        if (error == "*")
            QVERIFY(!views.finished.first().second.isEmpty());
        else
            QCOMPARE(views.finished.first().second, error);
    }

    void unzipFailure()
    {
        // A data folder whose lesson package matches its MD5 but is no archive.
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QProcess copy;
        // The test changes two files, so it works on a copy and leaves the seed data as it is. The
        // "/." copies the folder's contents and not the folder itself.
        copy.start("cp", { "-r", QString(SCHOOLSERVER_SEED_DATA) + "/.", data.path() });
        QVERIFY(copy.waitForFinished() && copy.exitCode() == 0);
        const QByteArray broken(600, 'x');
        QFile zip(data.filePath("files/courseware/1_1_2_3.zip"));
        QVERIFY(zip.open(QIODevice::WriteOnly | QIODevice::Truncate) && zip.write(broken) == broken.size());
        zip.close();
        QFile infoFile(data.filePath("classroom/info.json"));
        QVERIFY(infoFile.open(QIODevice::ReadOnly));
        QJsonObject info = QJsonDocument::fromJson(infoFile.readAll()).object();
        infoFile.close();
        QJsonObject courseware = info.value("courseware").toObject();
        // The sum is taken from the broken file. With the old one the package would not match, and
        // the join could fail before it ever reached the unzip step.
        courseware.insert("md5", QString::fromLatin1(TestEnv::fileMd5(zip.fileName())));
        info.insert("courseware", courseware);
        QVERIFY(infoFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        infoFile.write(QJsonDocument(info).toJson());
        infoFile.close();

        // Started on the changed copy, so this server hands out the broken package while the
        // suite's own server still answers the other requests.
        SchoolServer broken_server(data.path());
        QVERIFY(broken_server.start(false));
        // The lesson's information names the broken server's package.
        const QByteArray named
            = QJsonDocument(info).toJson().replace("{{server}}", broken_server.url().toUtf8());
        // The information is wrapped in a reply with code 0, so the keeper takes it as a good
        // answer and goes on to the download.
        const QJsonObject reply { { "code", 0 }, { "result", QJsonDocument::fromJson(named).object() } };
        QVERIFY(m_server.addScenario(
            { { "path", kInfoPath }, { "body", QString::fromUtf8(QJsonDocument(reply).toJson()) } }));
        // A lesson left on the disk by an earlier test would make the download, and with it the
        // failure, disappear.
        clearCourses();
        ViewRecorder views;
        ClassWindowStandIn window;
        QVERIFY(runJoin(views, kLesson));
        QVERIFY(window.handOvers.isEmpty());
        QCOMPARE(views.finished.size(), 1);
        QVERIFY(views.finished.first().first != 0);
        QCOMPARE(views.finished.first().second, keyText("IDS_JOINCLASS_UNZIP_FAILED"));
        // The unzip text shows that the join got past the download and failed at the step meant
        // here.
        QVERIFY(views.progress.contains(keyText("IDS_JOINCLASS_UNZIP")));
    }

    void retryRepeatsTheRequest()
    {
        ViewRecorder views;
        ClassWindowStandIn window;
        // With the lesson already on the disk, the join and its retry need no download.
        if (!prepared(kLesson))
            QVERIFY(runJoin(views, kLesson));
        views.clear();
        window.handOvers.clear();
        // Topic and certificate differ from the defaults of join(), so a retry that filled in
        // defaults would show in the certificate check.
        join(kLesson, false, "Topic of the retry", true);
        QTRY_COMPARE_WITH_TIMEOUT(views.finished.size(), 1, 30000);
        // The call takes no arguments: what it joins comes from the request the keeper stored. It
        // is made only after the first join has ended.
        ClassroomDoorKeeper::GetInstance()->RetryJoinCourse();
        QTRY_COMPARE_WITH_TIMEOUT(views.finished.size(), 2, 30000);
        QCOMPARE(window.handOvers.size(), 2);
        const ZorvanCourse &a = window.handOvers.at(0).course;
        const ZorvanCourse &b = window.handOvers.at(1).course;
        QCOMPARE(b.courseId, a.courseId);
        QCOMPARE(b.startTime, a.startTime);
        QCOMPARE(b.courseType, a.courseType);
        QCOMPARE(b.certificate, true);
        QCOMPARE(b.certificate, a.certificate);
        QCOMPARE(window.handOvers.at(1).mode, window.handOvers.at(0).mode);
        // The retry asks the server for the classroom information again instead of reusing the
        // first answer.
        QCOMPARE(paths(kInfoPath).size(), 2);
    }

    void twoQuickJoins()
    {
        clearCourses();
        ViewRecorder views;
        ClassWindowStandIn window;
        // The second request follows without a return to the event loop, so it reaches the keeper
        // while the first join is still open.
        join(kLesson);
        join(kOtherLesson);
        QTRY_COMPARE_WITH_TIMEOUT(views.finished.size(), 1, 40000);
        // Time in which a late end or hand-over of the first join would still arrive and break the
        // counts below.
        QTest::qWait(1500);
        QCOMPARE(window.handOvers.size(), 1);
        // The later request wins: the one hand-over belongs to the second lesson.
        QCOMPARE(window.handOvers.first().course.courseId, QString("cls-1002"));
        QCOMPARE(views.finished.size(), 1);
        QCOMPARE(views.finished.first().first, 0);
        // Both records are gone: the first one ended silently.
        QCOMPARE(views.started.size(), 2);
        // The hand-over copied the course and the recorder holds weak references, so a record that
        // stays alive here is held by the client code.
        QTRY_VERIFY_WITH_TIMEOUT(views.started.at(0).isNull() && views.started.at(1).isNull(), 10000);
        QVERIFY(!ClassroomDoorKeeper::GetInstance()->currentCourse());
    }

    void cancelDuringDownload()
    {
        clearCourses();
        // The package is held back for 2.5 seconds, which leaves room to cancel before the first
        // byte is sent.
        QVERIFY(m_server.addScenario({ { "path", kZipPath }, { "delayMs", 2500 } }));
        ViewRecorder views;
        ClassWindowStandIn window;
        join(kLesson);
        QTRY_VERIFY_WITH_TIMEOUT(paths("/files/courseware/").size() >= 1 || views.names.size() > 1, 20000);
        // Shorter than the delay of 2.5 seconds, so that the cancel comes while the package is
        // still awaited.
        QTest::qWait(800);
        ClassroomDoorKeeper::GetInstance()->CancelJoinCourse();
        // The two signals are checked right after the call without a wait, and their order counts:
        // offline first, then stoped.
        QCOMPARE(views.names.mid(views.names.size() - 2), (QStringList { "offline", "stoped" }));
        const int seen = views.names.size();
        // The download goes on and ends; its record ends silently.
        QTRY_VERIFY_WITH_TIMEOUT(prepared(kLesson), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(views.started.first().isNull(), 10000);
        // No view signal came after the cancel, although the download went on to its end in the
        // background.
        QCOMPARE(views.names.size(), seen);
        QVERIFY(window.handOvers.isEmpty());
    }

    // Last: the restart quits the event loop.
    void restartAfterTheLock()
    {
        QTemporaryDir dir;
        // Stands for the lock that the running program holds for as long as it lives.
        QLockFile lock(dir.filePath("single-instance.lock"));
        QVERIFY(lock.tryLock(0));
        QStringList started;
        // Stands in for starting a program: it refuses while the lock is held, and otherwise notes
        // the program and its working folder. The probe gives the lock back when it goes out of
        // scope.
        ClassroomDoorKeeper::setProgramStarter([&](const QString &program, const QString &workingDir) {
            QLockFile probe(dir.filePath("single-instance.lock"));
            if (!probe.tryLock(0))
                return false;
            started << program << workingDir;
            return true;
        });
        // Without a restart asked for, there is nothing pending and the start reports false.
        QVERIFY(!ClassroomDoorKeeper::HasPendingRestart());
        QVERIFY(!ClassroomDoorKeeper::StartPendingRestart());

        // The student program, after quit() has reached the loop.
        QEventLoop loop;
        QTimer::singleShot(0, ClassroomDoorKeeper::GetInstance(),
                           &ClassroomDoorKeeper::RestartAppWhenTimeout);
        // A way out after 5 seconds. Its code 7 tells an expired wait from the 0 that quit()
        // gives.
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(7); });
        QCOMPARE(loop.exec(), 0);
        // The restart is only noted while the loop ends. The program is started by the later call,
        // once the lock is free, since the starter would refuse before that.
        QVERIFY(ClassroomDoorKeeper::HasPendingRestart());
        QVERIFY(started.isEmpty());
        lock.unlock();
        QVERIFY(ClassroomDoorKeeper::StartPendingRestart());
        const QString appDir = QCoreApplication::applicationDirPath();
        // The starter gets the full path of the program and the application's folder as the
        // working folder. A successful start also clears the pending mark.
        QCOMPARE(started, (QStringList { appDir + "/TovrelStudent", appDir }));
        QVERIFY(!ClassroomDoorKeeper::HasPendingRestart());

        // A user of kind 0 restarts the teacher program.
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(0);
        // The starter appends to this list, so the student entries have to go before the second
        // comparison.
        started.clear();
        // Called directly this time, since noting the restart does not need a running event loop.
        ClassroomDoorKeeper::GetInstance()->RestartAppWhenTimeout();
        QVERIFY(ClassroomDoorKeeper::StartPendingRestart());
        QCOMPARE(started, (QStringList { appDir + "/TovrelTeacher", appDir }));
        // The starter refers to the lock folder and the list of this function, so it has to be
        // taken out before they go out of scope.
        ClassroomDoorKeeper::setProgramStarter(nullptr);
    }
};

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    int rc = 0;
    // A true return means that this process is finished and only passes on the result code; the
    // tests below run when it returns false.
    if (SuiteLauncher::relaunch(argc, argv, kChildVariable, "tst_doorkeeper", &rc))
        return rc;
    // The application object comes before the test object, whose members need it, and is destroyed
    // after it.
    TestApp app(argc, argv);
    TestDoorKeeper test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_doorkeeper.moc"
