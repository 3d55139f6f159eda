#include "app/ClientEntry.h"

#include "ClassWindow/ClassroomDoorKeeper.h"
#include "app/CCorvaleApp.h"
#include "app/SingleInstance.h"
#include "common/CLogWarpper.h"
#include "common/ClientLog.h"
#include "common/CommonAPI.h"
#include "common/CrashHandler.h"
#include "services/analytics/KXActionRecordManager.h"

#include "QCefView.h"

#include <QFile>
#include <QFont>

#include <malloc.h>
#include <memory>

namespace {
// A second start ends before the log would open: it opens the log for this
// one line, so that a start that ends here (a client the updater restarts
// while the previous one still runs, say) leaves its reason.
void logOtherInstance(CCorvaleApp &app, qint64 holder)
{
    const QString exe
        = holder > 0 ? QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(holder)) : QString();
    app.logWarpper()->setRole(1);
    app.logWarpper()->startLog();
    LOG_WARN("[CLIENT] another client holds the single-instance lock %s (pid:%lld, exe:%s), this one quits",
             SingleInstance::lockPath().toUtf8().constData(), static_cast<long long>(holder),
             exe.toUtf8().constData());
    app.logWarpper()->stopLog();
}

// glibc raises its mmap and trim thresholds each time a big block is freed
// (up to 32 and 64 MB), and it never trims the top of the heaps of its
// thread arenas but through that threshold: the frames, textures and page
// buffers of a class, made and freed on the render, media and browser engine
// threads, stay resident in those arenas after the class. Fixed thresholds
// give blocks from 1 MB on their own mappings and hand a heap top above
// 1 MB back at once. glibc's arena per thread (up to eight per core) leaves
// each of the many short-lived threads of a class its own free remainder;
// a few arenas shared by all threads keep less of it and cost no measurable
// CPU (the threads' small blocks come from their own caches).
void limitHeapRetention()
{
    constexpr int kThreshold = 1024 * 1024;
    constexpr int kArenas = 4;
    mallopt(M_MMAP_THRESHOLD, kThreshold);
    mallopt(M_TRIM_THRESHOLD, kThreshold);
    mallopt(M_ARENA_MAX, kArenas);
}
} // namespace

int runClient(int argc, char **argv, const std::function<void(CCorvaleApp &)> &started)
{
    limitHeapRetention();
    // Qt's and the libraries' messages go to the log from the first one on.
    ClientLog::captureQtMessages();
    if (InstallCrashHandler(true) != 0)
        return 3;
    RegisterLavSplitter();
    // Both take effect only before the application object exists.
    QCefView::initializeBeforeApplication();
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling, true);

    // Declared before the application object, so that the lock is given up
    // only after the whole client has been torn down.
    std::unique_ptr<SingleInstance> instance;
    {
        CCorvaleApp app(argc, argv);
        instance = std::make_unique<SingleInstance>();
        if (instance->state() == SingleInstance::Other) {
            logOtherInstance(app, instance->holderPid());
            return 0;
        }

        QFont font;
        font.setFamily(QStringLiteral("Microsoft YaHei"));
        QApplication::setFont(font);
        QCoreApplication::setApplicationName(QStringLiteral("TovrelStudent"));

        app.start();
        if (started)
            started(app);
        app.exec();
        app.finish();
        // The analytics queue reaches its file before anything is torn down.
        KXActionRecordManager::stop();
        UninstallCrashHandler();
    }
    // A restart the door keeper asked for starts only once this client has
    // given up its lock; otherwise the new one would find it still held.
    instance.reset();
    if (ClassroomDoorKeeper::HasPendingRestart())
        ClassroomDoorKeeper::StartPendingRestart();
    return 0;
}
