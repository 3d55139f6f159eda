#include "ClientEntry.h"

#include "CCorvaleApp.h"
#include "ClassWindow/ClassroomDoorKeeper.h"
#include "SingleInstance.h"
#include "common/CommonAPI.h"
#include "common/CrashHandler.h"
#include "services/analytics/KXActionRecordManager.h"

#include "QCefView.h"

#include <QFont>

#include <memory>

int runClient(int argc, char **argv, const std::function<void(CCorvaleApp &)> &started)
{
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
        if (instance->state() == SingleInstance::Other)
            return 0;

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
