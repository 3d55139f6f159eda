// The network monitor. In-process with the look-up replaced by a table of
// answers; for real in a private network namespace (unshare --net), where a
// veth pair goes down and up under Qt's generic bearer plugin.
#include "ProgramCopy.h"
#include "TestEnv.h"

#include "common/kxNetworkMgr.h"
#include "common/kxNetworkMonitorTask.h"

#include "ModulePath.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <atomic>

namespace {
// The replaced look-up: each host's answer, and the hosts asked, in order.
QMutex g_mutex;
QStringList g_asked;
QHash<QString, bool> g_answers;
QSemaphore g_slowEntered;
QSemaphore g_slowRelease;

QHostInfo fakeLookup(const QString &host)
{
    if (host == QLatin1String("slow.test")) {
        g_slowEntered.release();
        g_slowRelease.acquire();
    }
    QHostInfo info;
    info.setHostName(host);
    QMutexLocker lock(&g_mutex);
    g_asked << host;
    if (g_answers.value(host, true)) {
        info.setAddresses({ QHostAddress(QHostAddress::LocalHost) });
    } else {
        info.setError(QHostInfo::HostNotFound);
        info.setErrorString(QStringLiteral("not found"));
    }
    return info;
}

QStringList asked()
{
    QMutexLocker lock(&g_mutex);
    return g_asked;
}

// Waits for the n-th answer's log line.
bool waitForResults(QSignalSpy &logs, int results)
{
    auto count = [&] {
        int n = 0;
        for (const QList<QVariant> &args : qAsConst(logs)) {
            const QString text = args.at(0).toString();
            n += text == QLatin1String("the network is normal")
                || text == QLatin1String("the network is not normal");
        }
        return n;
    };
    QElapsedTimer timer;
    timer.start();
    while (count() < results && timer.elapsed() < 5000)
        QTest::qWait(5);
    return count() >= results;
}

// One line of the driver's output at a time.
class Driver
{
public:
    QProcess process;
    QStringList lines;
    bool waitFor(const QString &line, int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            while (process.canReadLine())
                lines << QString::fromUtf8(process.readLine()).trimmed();
            if (lines.contains(line))
                return true;
            if (timer.elapsed() > timeoutMs || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(100);
        }
    }
};

bool inNamespace(qint64 pid, const QStringList &ipArgs)
{
    QStringList args { "-t", QString::number(pid), "-n", "ip" };
    args << ipArgs;
    return QProcess::execute("nsenter", args) == 0;
}
} // namespace

class TestNetworkMonitor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void noProbeHostStoresTheDefault();
    void emptyHostMeansTheProbeHost();
    void sequence_data();
    void sequence();
    void invalidConfigurationOnlyLogs();
    void secondMonitorsLookupIsDropped();
    void schoolHostIsProbed_data();
    void schoolHostIsProbed();
    void followsARealLink();
};

void TestNetworkMonitor::initTestCase()
{
    TestEnv::prepareProcess();
    kxNetworkMonitorTask::setLookupFunction(fakeLookup);
}

void TestNetworkMonitor::init()
{
    QMutexLocker lock(&g_mutex);
    g_asked.clear();
    g_answers.clear();
}

void TestNetworkMonitor::noProbeHostStoresTheDefault()
{
    QVERIFY(!kxNetworkMgr::defaultProbeHost().isEmpty());
    kxNetworkMgr monitor;
    QSignalSpy logs(&monitor, &kxNetworkMgr::outputLogging);
    QVERIFY(monitor.isOnline());
    QCOMPARE(monitor.probeHost(), QString());
    // No probe host: the default one, not stored. Read before the event loop
    // runs: the bearer's own first scan may start a real check of its own
    // (a link that is down), which stores it.
    monitor.checkNetworkState(QString());
    QCOMPARE(monitor.probeHost(), QString());
    QVERIFY(waitForResults(logs, 1));
    // The real check stores it.
    monitor.checkNetworkRealState();
    QCOMPARE(monitor.probeHost(), kxNetworkMgr::defaultProbeHost());
    QVERIFY(waitForResults(logs, 2));
    const QStringList hosts = asked();
    QVERIFY(hosts.size() >= 2);
    for (const QString &host : hosts)
        QCOMPARE(host, kxNetworkMgr::defaultProbeHost());
}

void TestNetworkMonitor::emptyHostMeansTheProbeHost()
{
    kxNetworkMgr monitor;
    QSignalSpy logs(&monitor, &kxNetworkMgr::outputLogging);
    monitor.setProbeHost("probe.test");
    monitor.checkNetworkState(QString());
    monitor.checkNetworkState("other.test");
    QVERIFY(waitForResults(logs, 2));
    QCOMPARE(asked(), QStringList({ "probe.test", "other.test" }));
}

void TestNetworkMonitor::sequence_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("changes");
    QTest::newRow("ok, ok") << QStringList { "ok", "ok" } << "";
    QTest::newRow("ok, ok, fail") << QStringList { "ok", "ok", "fail" } << "false";
    QTest::newRow("fail, fail, ok, ok") << QStringList { "fail", "fail", "ok", "ok" } << "false true";
    QTest::newRow("offline, fail") << QStringList { "offline", "fail" } << "false";
    QTest::newRow("offline, ok") << QStringList { "offline", "ok" } << "false true";
}

void TestNetworkMonitor::sequence()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, changes);
    kxNetworkMgr monitor;
    monitor.setProbeHost("probe.test");
    QSignalSpy logs(&monitor, &kxNetworkMgr::outputLogging);
    QSignalSpy states(&monitor, &kxNetworkMgr::networkStateChanged);
    int results = 0;
    for (const QString &step : qAsConst(steps)) {
        if (step == QLatin1String("offline")) {
            monitor.OnonlineStateChanged_Slot(false); // logs as a failed look-up does
            ++results;
            continue;
        }
        {
            QMutexLocker lock(&g_mutex);
            g_answers.insert("probe.test", step == QLatin1String("ok"));
        }
        monitor.checkNetworkRealState();
        QVERIFY(waitForResults(logs, ++results));
    }
    QStringList seen;
    for (const QList<QVariant> &args : qAsConst(states))
        seen << (args.at(0).toBool() ? "true" : "false");
    QCOMPARE(seen.join(' '), changes);
    QCOMPARE(monitor.isOnline(), steps.last() == QLatin1String("ok"));
}

void TestNetworkMonitor::invalidConfigurationOnlyLogs()
{
    kxNetworkMgr monitor;
    QSignalSpy logs(&monitor, &kxNetworkMgr::outputLogging);
    QSignalSpy states(&monitor, &kxNetworkMgr::networkStateChanged);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    monitor.OnConfigurationChanged_Slot(QNetworkConfiguration());
    QT_WARNING_POP
    QTest::qWait(100);
    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs.at(0).at(0).toString(), QString("OnConfigurationChanged_Slot, the conf is invalid"));
    QVERIFY(asked().isEmpty());
    QVERIFY(states.isEmpty());
}

void TestNetworkMonitor::secondMonitorsLookupIsDropped()
{
    kxNetworkMgr first;
    kxNetworkMgr second;
    QSignalSpy firstLogs(&first, &kxNetworkMgr::outputLogging);
    QSignalSpy secondLogs(&second, &kxNetworkMgr::outputLogging);
    first.checkNetworkState("slow.test");
    QVERIFY(g_slowEntered.tryAcquire(1, 5000));
    second.checkNetworkState("other.test");
    QTest::qWait(200);
    g_slowRelease.release();
    QVERIFY(waitForResults(firstLogs, 1));
    QTest::qWait(200);
    QVERIFY(secondLogs.isEmpty());
    QCOMPARE(asked(), QStringList { "slow.test" });
    // Once the look-up is over the second monitor's next one runs.
    second.checkNetworkState("other.test");
    QVERIFY(waitForResults(secondLogs, 1));
}

void TestNetworkMonitor::schoolHostIsProbed_data()
{
    QTest::addColumn<QString>("configured"); // [region] domain of interface.ini
    QTest::addColumn<QString>("discovered"); // the API address of the init answer
    QTest::addColumn<QString>("atStart");
    QTest::addColumn<QString>("afterInit");
    QTest::newRow("discovered") << "https://cfg.school.test"
                                << "https://api.school.test:8443/corvale"
                                << "cfg.school.test"
                                << "api.school.test";
    QTest::newRow("nothing discovered") << "https://cfg.school.test:9000"
                                        << ""
                                        << "cfg.school.test"
                                        << "cfg.school.test";
    QTest::newRow("no address") << "http://127.0.0.1:8080"
                                << "not an address"
                                << "127.0.0.1"
                                << "127.0.0.1";
    QTest::newRow("nothing configured")
        << ""
        << "" << kxNetworkMgr::defaultProbeHost() << kxNetworkMgr::defaultProbeHost();
}

// The monitor probes the school's host, as the application gives it: the
// configured one at start, the discovered one from the init answer on; an
// offline monitor tries the new host at once.
void TestNetworkMonitor::schoolHostIsProbed()
{
    QFETCH(QString, configured);
    QFETCH(QString, discovered);
    QFETCH(QString, atStart);
    QFETCH(QString, afterInit);
    QFile ini(QString::fromStdString(winapi::GetInterfaceIniPath()));
    QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[region]\ndomain=" + configured.toUtf8() + "\n");
    ini.close();
    {
        QMutexLocker lock(&g_mutex);
        g_answers.insert(atStart, false);
        if (afterInit != atStart)
            g_answers.insert(afterInit, true);
    }
    kxNetworkMgr monitor;
    QSignalSpy logs(&monitor, &kxNetworkMgr::outputLogging);
    QSignalSpy states(&monitor, &kxNetworkMgr::networkStateChanged);
    monitor.setProbeHost(kxNetworkMgr::schoolProbeHost());
    monitor.checkNetworkRealState();
    QVERIFY(waitForResults(logs, 1));
    // (The bearer's own first scan may add a check of the same host.)
    for (const QString &host : asked())
        QCOMPARE(host, atStart);
    QVERIFY(!monitor.isOnline());
    monitor.setSchoolDomain(discovered);
    QCOMPARE(monitor.probeHost(), afterInit);
    QVERIFY(waitForResults(logs, 2));
    QCOMPARE(asked().last(), afterInit);
    QCOMPARE(monitor.isOnline(), afterInit != atStart);
    // Online, a new address is only stored.
    if (monitor.isOnline()) {
        const int before = asked().size();
        monitor.setSchoolDomain("https://next.school.test");
        QCOMPARE(monitor.probeHost(), QString("next.school.test"));
        QTest::qWait(200);
        QCOMPARE(asked().size(), before);
        QCOMPARE(states.size(), 2);
    }
    QFile::remove(ini.fileName());
}

void TestNetworkMonitor::followsARealLink()
{
    if (QStandardPaths::findExecutable("unshare").isEmpty()
        || QStandardPaths::findExecutable("nsenter").isEmpty()
        || QStandardPaths::findExecutable("ip").isEmpty())
        QSKIP("unshare, nsenter and ip are needed");
    if (QProcess::execute("unshare", { "--net", "true" }) != 0)
        QSKIP("no private network namespace here (unshare --net needs root or user namespaces)");

    Driver driver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt's generic bearer plugin polls the links every second instead of ten.
    env.insert("QT_BEARER_POLL_TIMEOUT", "1000");
    driver.process.setProcessEnvironment(env);
    driver.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A veth pair with addresses, up before the monitor starts: Qt counts a
    // link with addresses as active.
    const QString setUp = "ip link add tveth0 type veth peer name tveth1"
                          " && ip addr add 10.200.0.1/24 dev tveth0 && ip addr add 10.200.0.2/24 dev tveth1"
                          " && ip link set tveth1 up && ip link set tveth0 up && exec \"$0\" localhost";
    driver.process.start("unshare",
                         { "--net", "--", "sh", "-c", setUp, TestEnv::binDir() + "/network_driver" });
    QVERIFY(driver.waitFor("READY"));
    QVERIFY(driver.waitFor("LOG the network is normal"));
    const qint64 pid = driver.process.processId(); // the driver runs in unshare's process
    QTest::qWait(1500); // one poll of the links as they are

    QVERIFY(inNamespace(pid, { "link", "set", "tveth0", "down" }));
    QVERIFY2(driver.waitFor("LOG OnConfigurationChanged_Slot,the state is 2"),
             qPrintable(driver.lines.join('\n')));
    QVERIFY2(driver.waitFor("STATE false"), qPrintable(driver.lines.join('\n')));

    QVERIFY(inNamespace(pid, { "link", "set", "tveth0", "up" }));
    QVERIFY2(driver.waitFor("LOG OnConfigurationChanged_Slot,the state is 14"),
             qPrintable(driver.lines.join('\n')));
    QVERIFY2(driver.waitFor("STATE true"), qPrintable(driver.lines.join('\n')));
    const QStringList states = driver.lines.filter(QRegularExpression("^STATE "));
    QCOMPARE(states, QStringList({ "STATE false", "STATE true" }));
    TestEnv::stopProcess(driver.process);
}

int main(int argc, char **argv)
{
    // interface.ini lies beside the program: a temporary copy of it.
    if (int rc; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    QCoreApplication app(argc, argv);
    TestNetworkMonitor test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_networkmonitor.moc"
