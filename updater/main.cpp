// The updater program: waits for the client to go, installs the update with
// its window, and starts the client again once its own work is done.
#include "updater.h"

#include "VdFonts.h"

#include <QDir>
#include <QGuiApplication>
#include <QLockFile>
#include <QProcess>
#include <QThread>

int main(int argc, char *argv[])
{
    // The client that started the updater needs a moment to exit.
    QThread::msleep(2000);
    VdFonts::useProgramFontConfig();
    QCoreApplication::setApplicationName(QStringLiteral("TovrelUpdater"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOVREL_UPDATER_VERSION));
    QGuiApplication app(argc, argv);
    Q_INIT_RESOURCE(updater);

    // One updater per copied folder for the whole run.
    QLockFile lock(QCoreApplication::applicationDirPath() + QStringLiteral("/updater.lock"));
    if (!lock.tryLock(0))
        return 3;

    int result = 1;
    QString client;
    QString folder;
    {
        updater window;
        if (window.isReady())
            result = app.exec();
        client = window.clientToStart();
        folder = window.installDir();
    }
    // Last of all, so that the client finds no updater, no lock and the
    // whole log beside it.
    lock.unlock();
    if (!client.isEmpty())
        QProcess::startDetached(client, {}, QDir(folder).absolutePath());
    return result;
}
