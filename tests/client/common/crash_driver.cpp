// Test driver of the crash handler: a small client run from a temporary
// program folder, as the entry function runs the client.
//   crash_driver <how> [no-host] [no-app]
// <how>: segv, abort, exception, alloc, overflow, two (two threads at
// once, each with its stack, by a null write): installs the handler,
// makes the application object (unless no-app) with a signed-in user and
// host data (unless no-host), starts the log, then crashes that way.
//   crash_driver next
// The next start: analytics runs, the crash notes are recorded, the queue
// is written to the file of user 0; prints "RECORDED <n>".
// An install that fails ends with exit code 3, as the entry function does.
#include "common/CLogWarpper.h"
#include "common/CorvaleAppBase.h"
#include "common/CrashHandler.h"
#include "services/ZorvanDataCenter.h"
#include "services/analytics/KXActionRecordClientCrash.h"
#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordWorker.h"

#include "CrashReporter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>

namespace {
const int kUserId = 20001;
const char kHostData[]
    = R"({"code":0,"result":{"studentHost":"https://api.example.test","dnsServers":["127.0.0.1","127.0.0.2"]}})";

// As the client's application object: the data center, and the crash event
// recorded through the pipeline.
class DriverApp : public CorvaleAppBase
{
public:
    using CorvaleAppBase::CorvaleAppBase;
    QSharedPointer<ZorvanDataCenter> dataCenter() override { return center; }
    void recordCrash(QString reportName, QString appName, QString userId) override
    {
        KXActionRecordClientCrash event;
        event.userId = userId;
        event.crash_guid = reportName;
        event.crash_app_name = appName;
        KXActionRecordManager::instance()->addRecord(&event);
    }
    QSharedPointer<ZorvanDataCenter> center = QSharedPointer<ZorvanDataCenter>::create(1);
};

volatile int *g_nowhere = nullptr;
volatile std::size_t g_huge = std::size_t(1) << 60;
volatile bool g_bottom = false;

__attribute__((noinline)) void segvInNamedFunction()
{
    *g_nowhere = 42;
}

__attribute__((noinline)) void abortInNamedFunction()
{
    std::abort();
}

__attribute__((noinline)) void throwInNamedFunction()
{
    throw std::runtime_error("nobody catches this");
}

__attribute__((noinline)) void allocateInNamedFunction()
{
    char *block = new char[g_huge];
    block[0] = 1;
    std::printf("allocated %p\n", static_cast<void *>(block));
}

__attribute__((noinline)) int overflowInNamedFunction(int depth)
{
    volatile char pad[256];
    pad[0] = static_cast<char>(depth);
    if (g_bottom)
        return depth;
    return overflowInNamedFunction(depth + 1) + pad[0];
}

void crashNow(const QString &how)
{
    if (how == "segv") {
        segvInNamedFunction();
    } else if (how == "abort") {
        abortInNamedFunction();
    } else if (how == "exception") {
        throwInNamedFunction();
    } else if (how == "alloc") {
        allocateInNamedFunction();
    } else if (how == "overflow") {
        std::thread deep([] {
            crash::prepareThread();
            std::printf("%d\n", overflowInNamedFunction(0));
        });
        deep.join();
    } else if (how == "two") {
        std::atomic<int> ready { 0 };
        auto both = [&ready] {
            crash::prepareThread();
            ++ready;
            while (ready.load() < 2) { }
            segvInNamedFunction();
        };
        std::thread first(both);
        std::thread second(both);
        first.join();
        second.join();
    }
}

int nextStart(DriverApp &app)
{
    KXActionRecordManager *manager = KXActionRecordManager::instance();
    const int recorded = RecordCrashNotes();
    manager->writeToLocalFile();
    // The write runs on the analytics thread: wait until the file has it.
    const QString queue = KXActionRecordWorker::localFilePath(0);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        QFile file(queue);
        if (recorded == 0 || (file.open(QIODevice::ReadOnly) && file.size() > 0))
            break;
        QThread::msleep(20);
    }
    std::printf("RECORDED %d\n", recorded);
    std::fflush(stdout);
    Q_UNUSED(app)
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    // No core files in the test folders.
    rlimit none { 0, 0 };
    setrlimit(RLIMIT_CORE, &none);
    const QStringList args = [&] {
        QStringList out;
        for (int i = 1; i < argc; ++i)
            out << QString::fromLocal8Bit(argv[i]);
        return out;
    }();
    const QString how = args.value(0);

    if (how == "next") {
        DriverApp app(argc, argv);
        return nextStart(app);
    }
    if (InstallCrashHandler(true) != 0)
        return 3;
    if (args.contains("no-app")) {
        crashNow(how);
        return 0;
    }
    DriverApp app(argc, argv);
    CrashHandlerSetUserId(kUserId);
    if (!args.contains("no-host"))
        app.center->SetAppHostConfig(QString::fromLatin1(kHostData));
    app.logWarpper()->startLog();
    std::printf("READY\n");
    std::fflush(stdout);
    crashNow(how);
    UninstallCrashHandler();
    return 0;
}
