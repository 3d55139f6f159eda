// faultcourier: packs the client's logs and crash reports and uploads them.
// It shows nothing and always ends with exit code 0.
#include "CourierLock.h"
#include "Faultcourier.h"

#include <QCoreApplication>
#include <QThread>

#include <curl/curl.h>

int main(int argc, char *argv[])
{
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
