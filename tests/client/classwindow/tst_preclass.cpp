// The class window's pre-class resources over the real worker and download
// manager against the school server: the events for packages on disk and
// for downloads, the server class state that keeps the game packages back,
// a progress text, the cancels of the server class state and of the leave,
// the failure texts, and the thread the effects happen on.
//
// No browser engine runs here: the window's page events are read through
// its probe. The suite runs from a temporary copy of its program, so that
// config/interface.ini is its own.
#include "ClassWindow/CCourvaleClassWindow.h"
#include "ClassWindow/ClassroomDoorKeeper.h"
#include "DownloadManager/CoursewarePackage.h"
#include "DownloadManager/DownloadManager.h"
#include "DownloadManager/DownloadTask.h"
#include "PlainHttpClient.h"
#include "ProgramCopy.h"
#include "SchoolServer.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "WorkerSignIn.h"
#include "server/AsyncTask.h"
#include "services/ZorvanDataCenter.h"
#include "services/analytics/KXActionRecordManager.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtTest>

#include <memory>
#include <thread>

namespace {
const QString kMaterialPath = "/wservice/courseware/practice/chooseGameMaterial";
const QString kReady = QString::fromUtf8("下载解压资源包成功");
const QString kDownloadFailed = QString::fromUtf8("下载资源包失败");
const QString kExtractFailed = QString::fromUtf8("解压资源包失败");

struct PageEvent
{
    QString name;
    QVariantMap properties;
    QThread *thread = nullptr;
};

QString shortName(const QString &name)
{
    QString s = name;
    s.remove("callback_");
    s.remove("DownloadPreClass");
    return s;
}
} // namespace

class TestPreClass : public QObject
{
    Q_OBJECT

    SchoolServer m_server;
    std::unique_ptr<AsyncTask> m_worker;
    std::unique_ptr<CCourvaleClassWindow> m_window;
    QList<PageEvent> m_events;

    // The seed material answer with the server's address filled in.
    QJsonObject seedMaterial()
    {
        QFile f(QStringLiteral(SCHOOLSERVER_SEED_DATA) + "/tenminutes.json");
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray text = f.readAll().replace("{{server}}", m_server.url().toUtf8());
        return QJsonDocument::fromJson(text).object();
    }

    // Serves `material` as the material answer; every address tried once,
    // without the transfer's low-speed limit (the slow cases are slow on
    // purpose).
    void serveMaterial(QJsonObject material)
    {
        for (const char *group : { "packages", "stage" }) {
            QJsonArray entries = material.value(group).toArray();
            for (int i = 0; i < entries.size(); ++i) {
                QJsonObject entry = entries.at(i).toObject();
                QJsonArray urls = entry.value("urls").toArray();
                for (int u = 0; u < urls.size(); ++u) {
                    QJsonObject url = urls.at(u).toObject();
                    url["frequency"] = 1;
                    url["minSpeed"] = 0;
                    urls[u] = url;
                }
                entry["urls"] = urls;
                entries[i] = entry;
            }
            material[group] = entries;
        }
        QVERIFY(m_server.addScenario(
            QJsonObject { { "method", "GET" },
                          { "path", kMaterialPath },
                          { "body", QJsonObject { { "code", 0 }, { "result", material } } } }));
    }

    void slowFiles(int bytesPerSecond)
    {
        QVERIFY(
            m_server.addScenario(QJsonObject { { "method", "GET" },
                                               { "path", "/files/tenminutes/" },
                                               { "options", QJsonObject { { "rate", bytesPerSecond } } } }));
    }

    // The page's report of the server class state, then its request.
    void request(int serverClassState)
    {
        m_window->SetServerClassState({ serverClassState });
        m_window->GetPreClassResource({});
    }

    QStringList names() const
    {
        QStringList out;
        for (const PageEvent &e : m_events)
            out << shortName(e.name);
        return out;
    }

    // Names without the progress events, which depend on the transfer.
    QStringList steps() const
    {
        QStringList out = names();
        out.removeAll("GameProgress");
        out.removeAll("StageProgress");
        return out;
    }

    const PageEvent *last(const QString &shortEventName) const
    {
        for (int i = m_events.size() - 1; i >= 0; --i)
            if (shortName(m_events.at(i).name) == shortEventName)
                return &m_events.at(i);
        return nullptr;
    }

    bool waitFor(const QString &shortEventName, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return last(shortEventName) != nullptr; }, timeoutMs);
    }

    int fileRequests() { return m_server.captured("/files/tenminutes/").size(); }

    static void clearResources() { QDir(ResourceRootPath()).removeRecursively(); }

    // Downloads both kinds from the seed answer, so that they are on disk.
    bool prepareBoth()
    {
        request(1);
        return waitFor("GameFinished") && waitFor("StageFinished")
            && QTest::qWaitFor(
                   [&] { return !m_window->m_pGameDownloadTask && !m_window->m_pStageDownloadTask; }, 5000);
    }

    // The pre-class analytics events the school server stored.
    QList<QJsonObject> storedRecords(const QString &eventName)
    {
        const PlainHttp::Reply reply
            = PlainHttp::request("127.0.0.1", m_server.port(), "GET", "/__analytics/events");
        QList<QJsonObject> out;
        for (const QJsonValue &v : QJsonDocument::fromJson(reply.body).array()) {
            const QJsonObject event = v.toObject().value("event").toObject();
            if (event.value("eventName").toString() == eventName)
                out << event.value("data").toObject();
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start(false));
        const QByteArray ini
            = "[region]\ndomain=" + m_server.url().toUtf8() + "\n[analytics]\nsendInterval=100\n";
        QFile f(ProgramCopy::folder() + "/config/interface.ini");
        QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(ini) == ini.size());
        f.close();
        initTovrelQmlResources();
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);

        DownloadManager::instance();
        m_worker.reset(new AsyncTask);
        AsyncTask *t = m_worker.get();
        QString loginText;
        QCOMPARE(signInWorker(t, "tst_preclass/1.0", &loginText), 0);
        // The analytics uploads go out as the signed-in user.
        KXActionRecordManager::instance()->setConfig({ { "cookies", loginText } });
        ClassroomDoorKeeper::GetInstance()->setWorker(t);
        DownloadManager::instance()->startSchedule();

        m_window.reset(new CCourvaleClassWindow(nullptr, nullptr));
        QVERIFY(!m_window->cefWindow());
        m_window->m_zorvanCourse.courseId = "cls-1001";
        m_window->m_zorvanCourse.startTime = testApp()->center->GetServerTime() + 600000;
        m_window->m_preClassEventProbe = [this](const QCefEvent &event) {
            m_events << PageEvent { event.name(), event.properties(), QThread::currentThread() };
        };
    }

    void init()
    {
        QVERIFY(m_server.reset());
        PlainHttp::request("127.0.0.1", m_server.port(), "POST", "/__analytics/clear");
        clearResources();
        m_events.clear();
    }

    void cleanup()
    {
        // No task of a test outlives it.
        m_window->cancelPreClassDownloads(0);
        QVERIFY(QTest::qWaitFor(
            [&] { return !m_window->m_pGameDownloadTask && !m_window->m_pStageDownloadTask; }, 20000));
        QTest::qWait(100);
        // Every page event and every effect on the task pointers came on the
        // window's thread, though the tasks report on the download threads.
        for (const PageEvent &e : m_events)
            QVERIFY2(e.thread == m_window->thread(), qPrintable(e.name));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        ClassroomDoorKeeper::GetInstance()->setWorker(nullptr);
        m_worker.reset();
    }

    // Neither kind on disk: both download and unpack; the records of both
    // steps name the class.
    void downloadBoth()
    {
        QVERIFY(prepareBoth());
        const QStringList s = steps();
        QCOMPARE(s.mid(0, 3), (QStringList { "GetPreClassResource", "GameStarted", "StageStarted" }));
        QCOMPARE(s.size(), 5);
        QVERIFY(s.contains("GameFinished") && s.contains("StageFinished"));
        QCOMPARE(last("GetPreClassResource")->properties.value("success"), QVariant(true));
        for (const char *kind : { "Game", "Stage" }) {
            const PageEvent *finished = last(QString(kind) + "Finished");
            QCOMPARE(finished->properties.value("success"), QVariant(true));
            QCOMPARE(finished->properties.value("value").toString(), kReady);
            // The unpacking step reports progress 100.
            bool unpacking = false;
            for (const PageEvent &e : m_events)
                unpacking = unpacking
                    || (shortName(e.name) == QString(kind) + "Progress"
                        && e.properties.value("progress").toDouble() == 100.0
                        && e.properties.value("value").toString() == QString::fromUtf8("正在解压资源包..."));
            QVERIFY2(unpacking, kind);
        }
        // The unpacking records name the class (those of the downloads are
        // left out by the worker for files this small; see failures()).
        QTRY_COMPARE_WITH_TIMEOUT(storedRecords("extract_file").size(), 2, 15000);
        for (const QJsonObject &r : storedRecords("extract_file"))
            QCOMPARE(r.value("room_id").toString(), QString("cls-1001"));
    }

    void onDisk_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<QStringList>("expected");
        const QStringList three { "GetPreClassResource", "GameFinished", "StageFinished" };
        const QStringList two { "GetPreClassResource", "StageFinished" };
        QTest::newRow("state 1, both on disk") << 1 << true << three;
        QTest::newRow("state 2, on disk") << 2 << true << two;
        QTest::newRow("state 0, nothing on disk") << 0 << false << two;
        QTest::newRow("state 3, nothing on disk") << 3 << false << two;
    }

    // What is on disk or kept back is reported without any download.
    void onDisk()
    {
        QFETCH(int, state);
        QFETCH(bool, prepared);
        QFETCH(QStringList, expected);
        if (prepared) {
            QVERIFY(prepareBoth());
            m_events.clear();
            QVERIFY(m_server.reset());
        }
        request(state);
        QVERIFY(waitFor("StageFinished"));
        QTest::qWait(300);
        QCOMPARE(names(), expected);
        QCOMPARE(fileRequests(), 0);
        const PageEvent *stage = last("StageFinished");
        QCOMPARE(stage->properties.value("success"), QVariant(prepared));
        QCOMPARE(stage->properties.value("value").toString(), state == 1 ? kReady : QString());
        if (state == 1)
            QCOMPARE(last("GameFinished")->properties.value("value").toString(), kReady);
        QVERIFY(!m_window->m_pGameDownloadTask && !m_window->m_pStageDownloadTask);
    }

    // A progress text the download thread reports reaches the page as a
    // number and as the shown text, on the window's thread.
    void progressText()
    {
        serveMaterial(seedMaterial());
        slowFiles(40);
        request(1);
        QVERIFY(waitFor("GameStarted"));
        QPointer<DownloadTask> task = m_window->m_pGameDownloadTask;
        QVERIFY(task);
        std::thread downloadThread([&task] { emit task->downloadProcess("37.5", "0.1KB/s"); });
        downloadThread.join();
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const PageEvent &e : m_events)
                    if (shortName(e.name) == "GameProgress"
                        && e.properties.value("progress").toDouble() == 37.5)
                        return true;
                return false;
            },
            5000));
        for (const PageEvent &e : m_events) {
            if (shortName(e.name) == "GameProgress" && e.properties.value("progress").toDouble() == 37.5) {
                QCOMPARE(e.properties.value("value").toString(),
                         QString::fromUtf8("正在下载资源包... 37.5%"));
                QCOMPARE(e.properties.value("progress").type(), QVariant::Double);
            }
        }
    }

    void cancels_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("gameCancelled");
        QTest::addColumn<bool>("stageCancelled");
        QTest::newRow("state 2: the game only") << 2 << true << false;
        QTest::newRow("leave (0): both") << 0 << true << true;
        QTest::newRow("state 3: both") << 3 << true << true;
        QTest::newRow("state 4: both") << 4 << true << true;
        QTest::newRow("state 1: none") << 1 << false << false;
    }

    // The page's server class state, and every leave (state 0), stop the
    // downloads under way; the pointers go when the tasks report their end.
    void cancels()
    {
        QFETCH(int, state);
        QFETCH(bool, gameCancelled);
        QFETCH(bool, stageCancelled);
        serveMaterial(seedMaterial());
        slowFiles(60); // stage 148 bytes: about 2.5 s; game 610 bytes: about 10 s
        request(1);
        QVERIFY(waitFor("GameStarted") && waitFor("StageStarted"));
        QVERIFY(QTest::qWaitFor([&] { return fileRequests() == 2; }, 5000));
        QTest::qWait(300);
        m_window->cancelPreClassDownloads(state);
        QVERIFY(m_window->m_pGameDownloadTask && m_window->m_pStageDownloadTask);
        QVERIFY(waitFor("StageFinished", 20000));
        QVERIFY(waitFor("GameFinished", 20000));
        QCOMPARE(last("GameFinished")->properties.value("success"), QVariant(!gameCancelled));
        QCOMPARE(last("GameFinished")->properties.value("value").toString(),
                 gameCancelled ? kDownloadFailed : kReady);
        QCOMPARE(last("StageFinished")->properties.value("success"), QVariant(!stageCancelled));
        QCOMPARE(last("StageFinished")->properties.value("value").toString(),
                 stageCancelled ? kDownloadFailed : kReady);
        QVERIFY(QTest::qWaitFor(
            [&] { return !m_window->m_pGameDownloadTask && !m_window->m_pStageDownloadTask; }, 5000));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("gameText");
        QTest::newRow("package not on the server") << "missing" << kDownloadFailed;
        QTest::newRow("package fails its content check") << "content" << kExtractFailed;
    }

    // A failed step ends its kind with the failure text; the other kind is
    // not touched.
    void failures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, gameText);
        QJsonObject material = seedMaterial();
        QJsonArray packages = material.value("packages").toArray();
        QJsonObject game = packages.at(0).toObject();
        if (fault == "missing")
            game["urls"]
                = QJsonArray { QJsonObject { { "url", m_server.url() + "/files/tenminutes/none.zip" } } };
        else
            game["checkMd5"] = "00000000000000000000000000000000";
        packages[0] = game;
        material["packages"] = packages;
        serveMaterial(material);
        request(1);
        QVERIFY(waitFor("GameFinished") && waitFor("StageFinished"));
        QVERIFY(QTest::qWaitFor([&] { return !m_window->m_pGameDownloadTask; }, 5000));
        QTest::qWait(300);
        QCOMPARE(last("GameFinished")->properties.value("success"), QVariant(false));
        QCOMPARE(last("GameFinished")->properties.value("value").toString(), gameText);
        // One Finished per kind: the task's end adds nothing after a failure.
        QCOMPARE(names().count("GameFinished"), 1);
        QCOMPARE(last("StageFinished")->properties.value("success"), QVariant(true));
        if (fault == "missing") {
            // The failed download's record names the class and the time
            // before its start (ten minutes, give or take the test's run).
            QTRY_VERIFY_WITH_TIMEOUT(!storedRecords("download_file").isEmpty(), 15000);
            const QJsonObject r = storedRecords("download_file").first();
            QCOMPARE(r.value("room_id").toString(), QString("cls-1001"));
            QVERIFY2(r.value("class_time").toDouble() < -500000, qPrintable(QJsonDocument(r).toJson()));
        }
    }

    // A failed material request: its text, and nothing downloaded.
    void materialRequestFails()
    {
        QVERIFY(m_server.addScenario(QJsonObject { { "method", "GET" },
                                                   { "path", kMaterialPath },
                                                   { "code", 5003 },
                                                   { "tips_message", "no material" } }));
        request(1);
        QVERIFY(waitFor("GetPreClassResource"));
        QTest::qWait(500);
        QCOMPARE(names(), QStringList { "GetPreClassResource" });
        const PageEvent *answer = last("GetPreClassResource");
        QCOMPARE(answer->properties.value("success"), QVariant(false));
        QCOMPARE(answer->properties.value("value").type(), QVariant::String);
        QCOMPARE(fileRequests(), 0);
        QCOMPARE(m_server.captured(kMaterialPath).size(), 1);
        const QJsonObject query
            = m_server.captured(kMaterialPath).at(0).toObject().value("params").toObject();
        QCOMPARE(query.value("classroomId").toString(), QString("cls-1001"));
    }

    // A request for other game packages while the first still downloads:
    // the manager queues a second task; the first one's end leaves the
    // window holding the second (a cancel must still reach it).
    void otherPackagesKeepNewerTask()
    {
        QJsonObject first = seedMaterial();
        first["stage"] = QJsonArray();
        QJsonObject other = first;
        QJsonArray packages = other.value("packages").toArray();
        QJsonObject game = packages.at(0).toObject();
        game["md5"] = "0123456789abcdef0123456789abcdef";
        packages[0] = game;
        other["packages"] = packages;
        for (const QJsonObject &material : { first, other })
            QVERIFY(m_server.addScenario(
                QJsonObject { { "method", "GET" },
                              { "path", kMaterialPath },
                              { "times", 1 },
                              { "body", QJsonObject { { "code", 0 }, { "result", material } } } }));
        slowFiles(200); // 610 bytes: about 3 s each
        request(1);
        QVERIFY(waitFor("GameStarted"));
        QPointer<DownloadTask> older = m_window->m_pGameDownloadTask;
        QVERIFY(older);
        QVERIFY(QTest::qWaitFor([&] { return fileRequests() == 1; }, 5000));
        request(1);
        QVERIFY(QTest::qWaitFor([&] { return names().count("GameStarted") == 2; }, 5000));
        QPointer<DownloadTask> newer = m_window->m_pGameDownloadTask;
        QVERIFY(newer && newer != older);
        QVERIFY(QTest::qWaitFor([&] { return names().count("GameFinished") >= 1; }, 20000));
        QTest::qWait(100);
        QCOMPARE(m_window->m_pGameDownloadTask.data(), newer.data());
        m_window->cancelPreClassDownloads(2);
        QVERIFY(QTest::qWaitFor([&] { return !m_window->m_pGameDownloadTask; }, 20000));
    }

    // A second request while both kinds download takes the same tasks
    // over: one transfer per kind, one Finished per kind.
    void secondRequestTakesOver()
    {
        serveMaterial(seedMaterial());
        slowFiles(100);
        request(1);
        QVERIFY(waitFor("GameStarted") && waitFor("StageStarted"));
        QPointer<DownloadTask> game = m_window->m_pGameDownloadTask;
        QVERIFY(QTest::qWaitFor([&] { return fileRequests() == 2; }, 5000));
        request(1);
        QVERIFY(QTest::qWaitFor([&] { return names().count("GameStarted") == 2; }, 5000));
        QCOMPARE(m_window->m_pGameDownloadTask, game);
        QVERIFY(waitFor("GameFinished", 20000) && waitFor("StageFinished", 20000));
        QVERIFY(QTest::qWaitFor(
            [&] { return !m_window->m_pGameDownloadTask && !m_window->m_pStageDownloadTask; }, 5000));
        QTest::qWait(300);
        QCOMPARE(names().count("GameFinished"), 1);
        QCOMPARE(names().count("StageFinished"), 1);
        QCOMPARE(fileRequests(), 2);
    }
};

int main(int argc, char **argv)
{
    if (int rc = 0; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    TestApp app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TovrelStudent"));
    TestPreClass test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preclass.moc"
