// Test driver of the network monitor for a private network namespace: one
// monitor with the probe host given as argument, a first check, and every
// log line and state change on standard output ("LOG <text>", "STATE <bool>").
#include "common/kxNetworkMgr.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString host = app.arguments().value(1, QStringLiteral("localhost"));
    auto say = [](const QString &line) {
        QTextStream out(stdout);
        out << line << '\n';
        out.flush();
    };
    kxNetworkMgr monitor;
    QObject::connect(&monitor, &kxNetworkMgr::outputLogging,
                     [&](const QString &text) { say("LOG " + text); });
    QObject::connect(&monitor, &kxNetworkMgr::networkStateChanged,
                     [&](bool online) { say(online ? "STATE true" : "STATE false"); });
    monitor.setProbeHost(host);
    monitor.checkNetworkState(host);
    say("READY");
    return app.exec();
}
