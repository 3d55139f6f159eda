// faultcourier: packs the client's logs and crash reports and uploads them.
// It shows nothing and always ends with exit code 0.
#include "CourierLock.h"
#include "Faultcourier.h"

#include <QCoreApplication>
#include <QThread>

#include <curl/curl.h>

namespace {
QtMessageHandler g_terminal = nullptr;

// The sender keeps no log: its debug lines (the argument list among them,
// with the device's identity) are for a debugger and stay off the terminal
// of the client that started it. Warnings still reach it.
void dropDebugLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && g_terminal)
        g_terminal(type, context, message);
}
} // namespace

int main(int argc, char *argv[])
{
    g_terminal = qInstallMessageHandler(dropDebugLines);
    // No widgets: the sender must start on a crash path without a display.
    QCoreApplication app(argc, argv);
    CourierLock lock;
    if (!lock.tryLock())
        return 0;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The client has this long to end and let go of its log files.
    QThread::msleep(2000);
    {
        Faultcourier courier;
    }
    curl_global_cleanup();
    return 0;
}
