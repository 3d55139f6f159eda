// The download manager with its five worker threads and its real 1000 ms
// tick, against the school server: first use from a thread that then blocks,
// the schedule switch, merging, priorities, the mode-1 abort, resets, cancels
// (also of a task handed out and not yet started) and the exit path. The
// manager is one per process, so the cases share it and each uses its own
// keys and folders.
#include "DownloadFixture.h"
#include "DownloadManager/DownloadManager.h"
#include "DownloadManager/DownloadTask.h"
#include "SchoolServer.h"
#include "services/analytics/KXActionRecordDownloadCourseware.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <future>
#include <thread>

using namespace DownloadFixture;

class TestDownloadManager : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    SchoolServer m_server;
    QString m_url;
    QString m_bigMd5;
    int m_run = 0;
    QElapsedTimer m_clock;
    // Filled on this thread from queued task signals, by watch().
    QMap<QString, QStringList> m_events;
    QMap<QString, qint64> m_startedAt;
    QStringList m_startOrder;

    QString fresh() { return m_tmp.filePath(QString("run-%1").arg(++m_run)); }

    // A small package: one quick transfer and extraction.
    DownloadResource quick(const QString &key, ResourceType type)
    {
        const QString base = fresh();
        return resource(key, type,
                        { info(base + "/stage-a.zip", base + "/stage-a",
                               sourceOf("16776b01d9866ce390e08910c5dbd374",
                                        { m_url + "/files/tenminutes/stage-a.zip" })) });
    }

    // A transfer paced at `rate` bytes per second (the file is 4 MiB).
    DownloadResource slow(const QString &key, ResourceType type, int rate)
    {
        const QString base = fresh();
        DownloadResource r = resource(
            key, type,
            { info(base + "/big.bin", base + "/out",
                   sourceOf(m_bigMd5,
                            { QString("%1/files/big.bin?rate=%2&tag=%3").arg(m_url).arg(rate).arg(key) })) });
        r.needExtract = false;
        return r;
    }

    void watch(DownloadTask *task, const QString &name)
    {
        connect(
            task, &DownloadTask::taskStarted, this,
            [this, name] {
                m_events[name] << "started";
                m_startedAt[name] = m_clock.elapsed();
                m_startOrder << name;
            },
            Qt::QueuedConnection);
        connect(
            task, &DownloadTask::taskFinished, this,
            [this, name](int code) { m_events[name] << QString("finished:%1").arg(code); },
            Qt::QueuedConnection);
    }

    bool finished(const QString &name, int code)
    {
        return m_events.value(name).contains(QString("finished:%1").arg(code));
    }
    bool started(const QString &name) { return m_events.value(name).contains("started"); }
    QByteArray seen() const
    {
        QStringList out;
        for (auto it = m_events.cbegin(); it != m_events.cend(); ++it)
            out << it.key() + ": " + it.value().join(',');
        return out.join("; ").toUtf8();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_tmp.isValid());
        QVERIFY(makeFilesDir(m_tmp.filePath("served"), 4 * 1024 * 1024));
        m_bigMd5 = md5Of(m_tmp.filePath("served/big.bin"));
        m_server.setFilesDir(m_tmp.filePath("served"));
        // The school server is a fixture, not under test: in the thread
        // sanitizer build its own reports (from inside Debian's httplib, on
        // parallel downloads) would stop it mid-suite. This process read its
        // options at start; only the server sees the change.
        const QByteArray sanitizer = qgetenv("TSAN_OPTIONS");
        if (!sanitizer.isEmpty())
            qputenv("TSAN_OPTIONS", sanitizer + " report_bugs=0");
        QVERIFY(m_server.start(false));
        if (!sanitizer.isEmpty())
            qputenv("TSAN_OPTIONS", sanitizer);
        m_url = m_server.url();
        m_clock.start();
        // The records' common data caches its values behind Qt mutexes, which
        // the thread sanitizer cannot see: filled once here, before any
        // worker thread exists.
        KXActionRecordDownloadCourseware warmUp;
    }

    // Must run first: this thread makes the manager and then blocks, as the
    // server-call worker does in its calls; the tick runs on the main thread.
    void firstUseFromBlockingThreadThenSchedule()
    {
        // Standard promises rather than Qt's semaphores: the hand-over of the
        // objects made on that thread is then visible to the thread sanitizer.
        std::promise<void> ready;
        std::promise<void> hold;
        std::future<void> held = hold.get_future();
        std::thread caller([&] {
            DownloadManager *manager = DownloadManager::instance();
            for (int type = 0; type < 5; ++type) {
                const QString name = QString("first-%1").arg(type);
                watch(manager->downloadResource(quick(name, ResourceType(type))), name);
            }
            ready.set_value();
            held.wait();
        });
        ready.get_future().wait();
        struct Release
        {
            std::promise<void> &hold;
            std::thread &caller;
            ~Release()
            {
                hold.set_value();
                caller.join();
            }
        } release { hold, caller };
        // Nothing starts before the schedule is switched on.
        QTest::qWait(2500);
        QVERIFY(m_events.isEmpty());

        DownloadManager::instance()->startSchedule();
        QTRY_VERIFY_WITH_TIMEOUT(m_events.size() == 5, 5000);
        for (int type = 0; type < 5; ++type)
            QTRY_VERIFY2_WITH_TIMEOUT(finished(QString("first-%1").arg(type), 0), seen().constData(), 5000);
        // All five at one tick.
        const QList<qint64> times = m_startedAt.values();
        QVERIFY2(
            *std::max_element(times.begin(), times.end()) - *std::min_element(times.begin(), times.end())
                < 500,
            qPrintable(QStringList(m_startedAt.keys()).join(',') + " at " + QString::number(times.first())));
    }

    void mergeWaitingAndPriority()
    {
        DownloadManager *manager = DownloadManager::instance();
        manager->stopSchedule();
        DownloadTask *a = manager->downloadResource(quick("prio-A", ResourceTheme));
        DownloadTask *b = manager->downloadResource(quick("prio-B", ResourceTheme));
        DownloadTask *c = manager->downloadResource(quick("prio-C", ResourceTheme));
        watch(a, "prio-A");
        watch(b, "prio-B");
        watch(c, "prio-C");
        const DownloadResource again = quick("prio-B", ResourceTheme);
        QCOMPARE(manager->downloadResource(again, DownloadPriorityHigh), b);
        QCOMPARE(b->priority, DownloadPriorityHigh);
        QCOMPARE(b->downloadInfos.first().savePath, again.downloadInfos.first().savePath);
        m_startOrder.clear();
        manager->startSchedule();
        QTRY_VERIFY_WITH_TIMEOUT(finished("prio-C", 0), 8000);
        QCOMPARE(m_startOrder, (QStringList { "prio-B", "prio-A", "prio-C" }));
    }

    void runningKeyAndCancel()
    {
        DownloadManager *manager = DownloadManager::instance();
        const DownloadResource running = slow("run-R", ResourcePaster, 1024 * 1024);
        QPointer<DownloadTask> r = manager->downloadResource(running);
        watch(r, "run-R");
        QPointer<DownloadTask> waiting = manager->downloadResource(quick("run-W", ResourcePaster));
        watch(waiting, "run-W");
        QTRY_VERIFY_WITH_TIMEOUT(started("run-R"), 3000);

        // The running key returns the running task, unchanged.
        QCOMPARE(manager->downloadResource(quick("run-R", ResourcePaster), DownloadPriorityHigh), r.data());
        QCOMPARE(r->downloadInfos.first().savePath, running.downloadInfos.first().savePath);
        QCOMPARE(r->priority, DownloadPriorityNormal);

        // Cancelling a waiting task changes nothing; the running one ends 42.
        manager->cancelTask(waiting);
        QTest::qWait(300);
        QElapsedTimer timer;
        timer.start();
        manager->cancelTask(r);
        QTRY_VERIFY_WITH_TIMEOUT(finished("run-R", 42), 3000);
        QVERIFY(timer.elapsed() < 2000);
        QTRY_VERIFY_WITH_TIMEOUT(finished("run-W", 0), 5000);
    }

    void modeOneAbortsModeZeroNot()
    {
        DownloadManager *manager = DownloadManager::instance();
        // Mode 0: the high-priority request only waits for its turn.
        watch(manager->downloadResource(slow("mode0-A", ResourceTenMinutesPackage, 2 * 1024 * 1024)),
              "mode0-A");
        QTRY_VERIFY_WITH_TIMEOUT(started("mode0-A"), 3000);
        watch(manager->downloadResource(quick("mode0-B", ResourceTenMinutesPackage), DownloadPriorityHigh),
              "mode0-B");
        QTRY_VERIFY_WITH_TIMEOUT(finished("mode0-B", 0), 10000);
        QVERIFY(finished("mode0-A", 0));

        manager->setDownloadMode(1);
        watch(manager->downloadResource(slow("mode1-A", ResourceTenMinutesPackage, 1024 * 1024)), "mode1-A");
        QTRY_VERIFY_WITH_TIMEOUT(started("mode1-A"), 3000);
        watch(manager->downloadResource(quick("mode1-B", ResourceTenMinutesPackage), DownloadPriorityHigh),
              "mode1-B");
        QTRY_VERIFY_WITH_TIMEOUT(finished("mode1-A", 42), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(finished("mode1-B", 0), 5000);
        manager->setDownloadMode(0);
    }

    void resetWhileRunning()
    {
        DownloadManager *manager = DownloadManager::instance();
        DownloadTask *a = manager->downloadResource(slow("reset-A", ResourceCourseware, 1024 * 1024));
        watch(a, "reset-A");
        QTRY_VERIFY_WITH_TIMEOUT(started("reset-A"), 3000);
        QPointer<DownloadTask> old1 = manager->downloadResource(quick("reset-W1", ResourceCourseware));
        QPointer<DownloadTask> old2 = manager->downloadResource(quick("reset-W2", ResourceCourseware));

        const QList<DownloadTask *> queue = manager->resetDownloadList(
            ResourceCourseware,
            { quick("reset-A", ResourceCourseware), quick("reset-B", ResourceCourseware) });
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue.first()->resourceKey, QString("reset-B"));
        watch(queue.first(), "reset-B");
        // The dropped tasks go once this thread's loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(old1.isNull() && old2.isNull(), 2000);
        manager->cancelTask(a);
        QTRY_VERIFY_WITH_TIMEOUT(finished("reset-A", 42), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(finished("reset-B", 0), 5000);
    }

    // The worker is held inside the first task's finish (its slot is already
    // free) for longer than a tick: the next task is handed out and waits in
    // the worker's queue. A request for its key finds it, and a cancel ends
    // it with 42 before any request.
    void handedOutNotStarted()
    {
        DownloadManager *manager = DownloadManager::instance();
        std::atomic<DownloadTask *> found { nullptr };
        DownloadTask *first = manager->downloadResource(quick("handed-X", ResourceTenMinutesStage));
        const DownloadResource secondResource = slow("handed-Y", ResourceTenMinutesStage, 1024 * 1024);
        DownloadTask *second = manager->downloadResource(secondResource);
        // Another request for the same key, with other files.
        const DownloadResource secondAgain = slow("handed-Y", ResourceTenMinutesStage, 1024 * 1024);
        watch(first, "handed-X");
        watch(second, "handed-Y");
        connect(
            first, &DownloadTask::taskFinished, first,
            [&, second, secondAgain](int) {
                QThread::msleep(2200);
                found = DownloadManager::instance()->downloadResource(secondAgain);
                DownloadManager::instance()->cancelTask(second);
            },
            Qt::DirectConnection);
        QTRY_VERIFY_WITH_TIMEOUT(finished("handed-Y", 42), 8000);
        QCOMPARE(found.load(), second);
        QVERIFY(finished("handed-X", 0));
        // No transfer began: it would have left its side file beside the target.
        const QString target = secondResource.downloadInfos.first().savePath;
        QVERIFY(QFileInfo(QFileInfo(target).absolutePath()).isDir());
        QVERIFY(!QFileInfo::exists(target + ".fd.cfg") && !QFileInfo::exists(target));
    }

    // A task with everything in place ends at once and leaves its type free.
    void inPlaceTaskFreesType()
    {
        DownloadManager *manager = DownloadManager::instance();
        const DownloadResource package = quick("place-P", ResourcePaster);
        watch(manager->downloadResource(package), "place-P1");
        QTRY_VERIFY_WITH_TIMEOUT(finished("place-P1", 0), 5000);
        watch(manager->downloadResource(package), "place-P2");
        QTRY_VERIFY_WITH_TIMEOUT(finished("place-P2", 0), 5000);
        const qint64 asked = m_clock.elapsed();
        watch(manager->downloadResource(quick("place-Q", ResourcePaster)), "place-Q");
        QTRY_VERIFY_WITH_TIMEOUT(started("place-Q"), 3000);
        QVERIFY(m_startedAt.value("place-Q") - asked <= 1500);
    }

    // The demo lesson as the door keeper asks for it: both packages into the
    // lesson folder, checked, with both markers.
    void seedLessonThroughManager()
    {
        const QString root = fresh();
        DownloadResource lesson = resource("1_1_2_3", ResourceCourseware, seedLesson(m_url, root));
        watch(DownloadManager::instance()->downloadResource(lesson, DownloadPriorityHigh), "seed");
        QTRY_VERIFY2_WITH_TIMEOUT(finished("seed", 0), seen().constData(), 5000);
        QVERIFY(QFileInfo::exists(root + "/1_1_2_3/794da3ea8eb20b6b7d22f386fb1ba869.md5"));
        QVERIFY(QFileInfo::exists(root + "/1_1_2_3/927c822520973219b673e91061cf0ed9.md5"));
        QVERIFY(QFileInfo::exists(root + "/1_1_2_3/courseware/lesson.json"));
    }

    // Last: the exit path ends a running transfer and joins the threads.
    void aboutToQuitMidTransfer()
    {
        DownloadManager *manager = DownloadManager::instance();
        watch(manager->downloadResource(slow("quit-T", ResourceCourseware, 100 * 1024)), "quit-T");
        QTRY_VERIFY_WITH_TIMEOUT(started("quit-T"), 3000);
        QTest::qWait(500);
        QElapsedTimer timer;
        timer.start();
        // The suite runs a QCoreApplication: qApp would name a QApplication.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCoreApplication::processEvents();
        QVERIFY(finished("quit-T", 42));
        // Stopped for good: nothing is handed out any more.
        watch(manager->downloadResource(quick("quit-after", ResourceCourseware)), "quit-after");
        QTest::qWait(1500);
        QVERIFY(!started("quit-after"));
    }
};

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    // Qt's own event dispatcher instead of glib's: under the thread sanitizer
    // the wake-ups of an uninstrumented glib look unsynchronised.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    TestDownloadManager test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_downloadmanager.moc"
