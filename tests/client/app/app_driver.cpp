// A driver of the program entry, run from an installed program folder: the
// client as main() runs it, which reports on standard output
//   STARTED splash=<0|1> font=<family> name=<application name> hidpi=<0|1>
//                                         after the start sequence
//   LOBBY title=<title> splash=<0|1>      once the lobby window is shown
// and calls the lobby's Exit() once the file "exit-now" appears beside it.
#include "app/CCorvaleApp.h"
#include "app/ClientEntry.h"
#include "lobby/CCourvaleMainWindow.h"

#include <QApplication>
#include <QFile>
#include <QSplashScreen>
#include <QTimer>

#include <cstdio>

namespace {
void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int visible(QSplashScreen *splash)
{
    return splash && splash->isVisible() ? 1 : 0;
}
} // namespace

int main(int argc, char **argv)
{
    return runClient(argc, argv, [](CCorvaleApp &app) {
        say(QStringLiteral("STARTED splash=%1 font=%2 name=%3 hidpi=%4")
                .arg(visible(app.splash()))
                .arg(QApplication::font().family(), QCoreApplication::applicationName())
                .arg(QCoreApplication::testAttribute(Qt::AA_DisableHighDpiScaling) ? 0 : 1));
        auto *timer = new QTimer(&app);
        QObject::connect(timer, &QTimer::timeout, &app, [&app, timer] {
            static bool lobby = false;
            CCourvaleMainWindow *window = app.mainWindow();
            if (!lobby && window && window->isVisible()) {
                lobby = true;
                say(QStringLiteral("LOBBY title=%1 splash=%2")
                        .arg(window->title())
                        .arg(visible(app.splash())));
            }
            if (lobby
                && QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/exit-now"))) {
                timer->stop();
                window->Exit();
            }
        });
        timer->start(100);
    });
}
