// Test driver of the analytics pipeline: a small client that runs from a
// temporary program folder (config/interface.ini names the school server and
// the pipeline's intervals) and takes one command per line on standard input:
//   login <phone> <password>   sign in through the HTTP library, then
//                              setConfig({"cookies": login text}) and loadFromLocalFile()
//   auth <n> | anon <n>        addRecord of an event with login (ad_disable,
//                              adId n) or without it (client_register_rate, type "n")
//   signin-event <phone>       addRecord of a client_login event for that phone
//   request-event <url>        addRecord of a client_buried_point event for that URL
//   write | load | signout     the manager's operations
//   crash <n>                  addRecordSync of a client_crash event (crash_guid "n")
//                              on a thread of its own, then SIGKILL to itself
//   flood <n>                  n threads each addRecord anon events "<thread>-<i>"
//                              until flood-end, which joins them and answers
//                              with the number of events added
//   stop                       KXActionRecordManager::stop() (the exit path
//                              calls it again)
//   quit                       leave the event loop and return from main; the
//                              application base's destruction stops the pipeline
// With the argument --without-analytics the driver returns from main without
// ever asking for the manager.
// Every pipeline log line is written to the client log, as the application
// does, and to standard output as "LOG <ms since start> <line>"; every
// command answers "OK <command> [result]".
#include "common/CLogWarpper.h"
#include "common/ClientLog.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"
#include "services/analytics/KXActionRecordAdTipDisable.h"
#include "services/analytics/KXActionRecordClientCrash.h"
#include "services/analytics/KXActionRecordHttpRequestResult.h"
#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordRegisterRate.h"
#include "services/analytics/KXActionRecordUserLogin.h"

#include "kxHttps.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kLoginWayPassword = 101;
constexpr int kCurrentMode = 2;

class DriverApp : public CorvaleAppBase
{
public:
    using CorvaleAppBase::CorvaleAppBase;
    QSharedPointer<ZorvanDataCenter> dataCenter() override { return center; }
    QSharedPointer<ZorvanDataCenter> center = QSharedPointer<ZorvanDataCenter>::create(1);
};

QElapsedTimer g_clock;

void say(const QString &line)
{
    QTextStream out(stdout);
    out << line << '\n';
    out.flush();
}

class Driver
{
public:
    Driver()
        : m_request(kxHttp::CreateObject())
    {
    }
    ~Driver()
    {
        endFlood();
        kxHttp::FreeObject(m_request);
    }

    // Recorder threads that hand events in while the pipeline runs and stops.
    void startFlood(int threads)
    {
        m_flooding = true;
        for (int t = 0; t < threads; ++t) {
            m_flood.emplace_back([this, t] {
                for (int i = 0; m_flooding; ++i) {
                    KXActionRecordRegisterRate event;
                    event.type = QStringLiteral("%1-%2").arg(t).arg(i);
                    KXActionRecordManager::instance()->addRecord(&event);
                    ++m_added;
                    QThread::msleep(5);
                }
            });
        }
    }
    int endFlood()
    {
        m_flooding = false;
        for (std::thread &t : m_flood)
            t.join();
        m_flood.clear();
        return m_added;
    }

    void run(const QString &line)
    {
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const QString arg = line.section(QLatin1Char(' '), 1);
        KXActionRecordManager *manager = KXActionRecordManager::instance();
        QString result;
        if (command == QLatin1String("login")) {
            std::string loginInfo;
            const int rc
                = m_request->Login(arg.section(' ', 0, 0).toStdString(), arg.section(' ', 1, 1).toStdString(),
                                   "86", "", loginInfo, kLoginWayPassword, kCurrentMode);
            if (rc == 0) {
                manager->setConfig({ { QStringLiteral("cookies"), QString::fromStdString(loginInfo) } });
                manager->loadFromLocalFile();
            }
            result = QString::number(rc);
        } else if (command == QLatin1String("auth")) {
            KXActionRecordAdTipDisable event;
            event.adId = arg.toInt();
            manager->addRecord(&event);
        } else if (command == QLatin1String("anon")) {
            auto event = QSharedPointer<KXActionRecordRegisterRate>::create();
            event->type = arg;
            manager->addRecord(event);
        } else if (command == QLatin1String("signin-event")) {
            KXActionRecordUserLogin event;
            event.phone_number = arg;
            event.fail_reason = QStringLiteral("0");
            event.success = true;
            manager->addRecord(&event);
        } else if (command == QLatin1String("request-event")) {
            KXActionRecordHttpRequestResult event;
            event.url = arg;
            event.api = QStringLiteral("Login_pwd");
            manager->addRecord(&event);
        } else if (command == QLatin1String("write")) {
            manager->writeToLocalFile();
        } else if (command == QLatin1String("load")) {
            manager->loadFromLocalFile();
        } else if (command == QLatin1String("signout")) {
            manager->signOut();
        } else if (command == QLatin1String("crash")) {
            // As a crash handler would: on the crashing thread, while the
            // analytics thread goes on.
            std::thread crashing([arg] {
                KXActionRecordClientCrash event;
                event.userId = QStringLiteral("0");
                event.crash_guid = arg;
                event.crash_app_name = QStringLiteral("TovrelStudent");
                KXActionRecordManager::instance()->addRecordSync(&event);
            });
            crashing.join();
            say(QStringLiteral("OK crash"));
            ::kill(::getpid(), SIGKILL);
        } else if (command == QLatin1String("flood")) {
            startFlood(arg.toInt());
        } else if (command == QLatin1String("flood-end")) {
            result = QString::number(endFlood());
        } else if (command == QLatin1String("stop")) {
            KXActionRecordManager::stop();
        } else if (command == QLatin1String("quit")) {
            QCoreApplication::quit();
        } else {
            result = QStringLiteral("unknown");
        }
        say(QStringLiteral("OK %1 %2").arg(command, result).trimmed());
    }

private:
    kxHttp::IKXHttpInterface *m_request;
    std::vector<std::thread> m_flood;
    std::atomic<bool> m_flooding { false };
    std::atomic<int> m_added { 0 };
};
} // namespace

int main(int argc, char **argv)
{
    g_clock.start();
    DriverApp app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TovrelStudent"));
    if (app.arguments().contains(QStringLiteral("--without-analytics")))
        return 0;
    app.logWarpper()->startLog();

    // Discovery first, as the server-call worker does at start-up: the
    // analytics worker's request object copies the discovered API host.
    std::string hostData;
    const int discovery = kxHttp::InitInterface("analytics-driver/1.0", "driver-device", std::string(),
                                                UserType_Student, hostData, nullptr);

    KXActionRecordManager *manager = KXActionRecordManager::instance();
    QObject::connect(manager, &KXActionRecordManager::signalLoggerRecordAction, [](const QString &line) {
        LOG_INFO(line);
        say(QStringLiteral("LOG %1 %2").arg(g_clock.elapsed()).arg(line));
    });

    auto driver = std::make_unique<Driver>();
    QByteArray pending;
    QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n <= 0) { // end of input
            notifier.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, static_cast<int>(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString command = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!command.isEmpty())
                driver->run(command);
        }
    });
    say(QStringLiteral("READY %1").arg(discovery));
    const int rc = app.exec();
    driver.reset();
    app.logWarpper()->stopLog();
    return rc;
}
