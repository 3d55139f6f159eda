// Server discovery as a program runs it: a driver copied into a temporary
// program folder reads the config/interface.ini the test puts beside it, runs
// kxHttp::InitInterface and prints what the library then reports.
// "real" rows run on the shipped library; "testhosts" rows on the test copy
// whose built-in hosts come from the environment (KXTEST_*).
#include "SchoolServer.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QtTest>

namespace {
// Marks a row without any interface.ini. An empty string could not do this, because runDriver()
// would write it as an empty file.
const QString kNone = QStringLiteral("<none>");
// Compared as exact text, so the key order, the missing spaces and the final newline all count.
const QString kDeviceConfig = QStringLiteral(
    "{\"platform\":\"Agora\",\"studentVideoProfileType\":36,\"systemStreamAdjustEnable\":false,"
    "\"teacherVideoProfileType\":36}\n");
const QString kErrorPage = QStringLiteral("<html><body><h1>502 Bad Gateway</h1></body></html>");
} // namespace

class TestKxHttpsDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void discovery_data();
    void discovery();
    void dnsServersOptionNotBuiltIn();

private:
    // Ports are known only at run time, so rows hold placeholders. discovery() expands the
    // expected values with the same function as runDriver() uses for the inputs, which keeps both
    // sides equal.
    QString expand(QString text) const;
    // Returns an empty object when the program folder, the ini file or the run itself fails;
    // discovery() detects that by the missing "result" key.
    QJsonObject runDriver(const QString &program, int role, const QString &ini, const QStringList &env,
                          const QString &resolve, const QStringList &extraArgs = QStringList());

    SchoolServer m_server;
    QString m_closed;
};

void TestKxHttpsDiscovery::initTestCase()
{
    QVERIFY(m_server.start(true));
    // The system picks a free port for the probe, which stops listening when this function
    // returns. A later connection to m_closed is then refused, which libcurl reports as code 7.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    m_closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
}

QString TestKxHttpsDiscovery::expand(QString text) const
{
    text.replace("{server}", m_server.url());
    // The same server under another host name, so a logged try shows which entry of a host list
    // was used.
    text.replace("{local}", QStringLiteral("http://localhost:%1").arg(m_server.port()));
    text.replace("{https}", m_server.httpsUrl());
    text.replace("{closed}", m_closed);
    text.replace("{ca}", m_server.caFile());
    return text;
}

QJsonObject TestKxHttpsDiscovery::runDriver(const QString &program, int role, const QString &ini,
                                            const QStringList &env, const QString &resolve,
                                            const QStringList &extraArgs)
{
    TempProgramDir dir(program);
    if (!dir.isValid())
        return {};
    if (ini != kNone && !dir.writeFile("config/interface.ini", expand(ini).toUtf8()))
        return {};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An authority file inherited from the caller's environment could make the unknown-authority
    // row pass its certificate check. Rows that want one set it again through env below.
    environment.remove("CURL_CA_BUNDLE");
    for (const QString &pair : env) {
        // Splits at the first "=", so a value may itself contain that character.
        const int eq = pair.indexOf('=');
        environment.insert(pair.left(eq), expand(pair.mid(eq + 1)));
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir.path());
    QStringList args { "--role", QString::number(role) };
    if (!resolve.isEmpty())
        args << "--resolve" << expand(resolve);
    args << extraArgs;
    process.start(dir.program(), args);
    // A timeout and a nonzero exit code end the same way: the driver's error output goes to the
    // test log and the caller gets an empty object.
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        qWarning() << process.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

void TestKxHttpsDiscovery::discovery_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<QString>("scenario"); // one scenario, or empty
    QTest::addColumn<QString>("removeKey"); // a key taken out of the server's host data
    QTest::addColumn<QString>("resolve");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("tries"); // "<url> <ret_code>" per logged attempt
    QTest::addColumn<QString>("apiHost");
    QTest::addColumn<QString>("serverIp");
    // False means that both texts are expected to be empty.
    QTest::addColumn<bool>("stored"); // device configuration and static host read
    QTest::addColumn<bool>("autoLogin");

    // The two routes ask different paths, so the expected tries also show whether discovery went
    // through the host lists or through a single API host.
    const QString lists = "/corvale-web/un/client/hosts?role=";
    const QString domain = "/corvale/hosts?role=";
    // The API host points at the closed port and the fallback IP is a value the school server
    // never has. Finding either in the output therefore proves that the built-in value was kept
    // and no answer was taken over.
    const QStringList threeLists { "KXTEST_HOSTLIST_0_1={server}", "KXTEST_HOSTLIST_0_2={local}",
                                   "KXTEST_HOSTLIST_0_3={server}", "KXTEST_API_HOST_0={closed}",
                                   "KXTEST_FALLBACK_IP_0=198.51.100.7" };

    // The first list refuses the connection and gives 7, the second answers and gives 0. The third
    // must not appear among the tries, although it would answer too.
    QTest::newRow("no ini: host lists in order, the first answer wins")
        << "testhosts" << 0 << kNone
        << QStringList { "KXTEST_HOSTLIST_0_1={closed}", "KXTEST_HOSTLIST_0_2={server}",
                         "KXTEST_HOSTLIST_0_3={local}" }
        << ""
        << ""
        << "" << 0 << QStringList { "{closed}" + lists + "student 7", "{server}" + lists + "student 0" }
        << "{server}"
        << "127.0.0.1" << true << true;
    // An HTTP error moves discovery on to the next list just as a refused connection does. After
    // the third failure the last status, 502, is the result and the built-in API host and fallback
    // IP remain.
    QTest::newRow("no ini: HTML 502 on all three host lists")
        << "testhosts" << 0 << kNone << threeLists
        << QString(R"({"path":"/corvale-web","status":502,"contentType":"text/html","body":"%1"})")
               .arg(kErrorPage)
        << ""
        << "" << 502
        << QStringList { "{server}" + lists + "student 502", "{local}" + lists + "student 502",
                         "{server}" + lists + "student 502" }
        << "{closed}"
        << "198.51.100.7" << false << false;
    // The later KXTEST_API_HOST_0 entry replaces the closed one from threeLists, since runDriver()
    // inserts the pairs in order. The host lists would answer as well, so the logged path is what
    // proves the route.
    QTest::newRow("ini without domain: once to the built-in API host")
        << "testhosts" << 0 << "[log]\nlevel=2\n"
        << (QStringList(threeLists) << "KXTEST_API_HOST_0={server}") << ""
        << ""
        << "" << 0 << QStringList { "{server}" + domain + "student 0" } << "{server}"
        << "127.0.0.1" << true << true;
    // A domain that is present but empty takes another route than a missing one. The capitals
    // matter too: if the section and key were not recognised, discovery would ask the closed API
    // host as in the row above.
    QTest::newRow("ini with an empty domain: the host lists")
        << "testhosts" << 0 << "[Region]\nDomain=\n"
        << threeLists << ""
        << ""
        << "" << 0 << QStringList { "{server}" + lists + "student 0" } << "{server}"
        << "127.0.0.1" << true << true;
    // The shipped library can be aimed at the school server here because the ini names the domain,
    // so its built-in hosts are not needed.
    QTest::newRow("domain, student keys")
        << "real" << 0 << "[region]\ndomain={server}\n"
        << QStringList() << ""
        << ""
        << "" << 0 << QStringList { "{server}" + domain + "student 0" } << "{server}"
        << "127.0.0.1" << true << true;
    QTest::newRow("domain, teacher keys and role word")
        << "real" << 1 << "[region]\ndomain={server}\n"
        << QStringList() << ""
        << ""
        << "" << 0 << QStringList { "{server}" + domain + "teacher 0" } << "{server}"
        << "127.0.0.1" << true << false;
    // The query is the same as for a student, so the auto-login value is what tells the two roles
    // apart in the expectations.
    QTest::newRow("domain, support keys asked as student")
        << "real" << 2 << "[region]\ndomain={server}\n"
        << QStringList() << ""
        << ""
        << "" << 0 << QStringList { "{server}" + domain + "student 0" } << "{server}"
        << "127.0.0.1" << true << false;
    // The reply still fails with -5003, yet the API host, the device configuration, the static
    // host and auto-login have been taken over by then. Compare the next row, where the missing
    // key stops discovery before anything is stored.
    QTest::newRow("reply without timeoutConfig keeps what came before")
        << "real" << 0 << "[region]\ndomain={server}\n"
        << QStringList() << ""
        << "timeoutConfig"
        << "" << -5003 << QStringList { "{server}" + domain + "student 0" } << "{server}"
        << "127.0.0.1" << true << true;
    QTest::newRow("reply without the role's host key stores nothing")
        << "testhosts" << 0 << "[region]\ndomain={server}\n"
        << threeLists << ""
        << "studentHost"
        << "" << -5003 << QStringList { "{server}" + domain + "student 0" } << "{closed}"
        << "198.51.100.7" << false << false;
    // A well-formed reply can refuse as well: its own code becomes the result, and the built-in
    // values stay in place.
    QTest::newRow("reply code 2001") << "testhosts" << 0 << "[region]\ndomain={server}\n"
                                     << threeLists
                                     << R"({"path":"/corvale/hosts","code":2001,"tips_message":"x"})"
                                     << ""
                                     << "" << 2001 << QStringList { "{server}" + domain + "student 0" }
                                     << "{closed}"
                                     << "198.51.100.7" << false << false;
    // The resolve-IP text maps a base URL to an address. With an entry for the API host in use,
    // that address replaces the fallback IP even though discovery failed. The .invalid names are
    // reserved and never resolve.
    QTest::newRow("failed discovery, resolve-IP entry for the API host")
        << "testhosts" << 0 << "[region]\ndomain={closed}\n"
        << QStringList { "KXTEST_API_HOST_0=https://api.kxtest.invalid", "KXTEST_FALLBACK_IP_0=198.51.100.7" }
        << ""
        << ""
        << R"({"https://api.kxtest.invalid":"10.1.2.3"})" << 7
        << QStringList { "{closed}" + domain + "student 7" } << "https://api.kxtest.invalid"
        << "10.1.2.3" << false << false;
    QTest::newRow("failed discovery, resolve-IP without that entry")
        << "testhosts" << 0 << "[region]\ndomain={closed}\n"
        << QStringList { "KXTEST_API_HOST_0=https://api.kxtest.invalid", "KXTEST_FALLBACK_IP_0=198.51.100.7" }
        << ""
        << ""
        << R"({"https://other.kxtest.invalid":"10.9.9.9"})" << 7
        << QStringList { "{closed}" + domain + "student 7" } << "https://api.kxtest.invalid"
        << "198.51.100.7" << false << false;
    QTest::newRow("HTTPS with the school's test authority")
        << "real" << 0 << "[region]\ndomain={https}\n"
        << QStringList { "CURL_CA_BUNDLE={ca}" } << ""
        << ""
        << "" << 0 << QStringList { "{https}" + domain + "student 0" } << "{https}"
        << "127.0.0.1" << true << true;
    // Code 60 is libcurl's failed certificate check. The shipped library then keeps its own
    // built-in hosts, which differ from build to build, so discovery() does not compare the API
    // host and server IP of this row.
    QTest::newRow("HTTPS with an unknown authority")
        << "real" << 0 << "[region]\ndomain={https}\n"
        << QStringList() << ""
        << ""
        << "" << 60 << QStringList { "{https}" + domain + "student 60" } << ""
        << "" << false << false;
    // BuiltinHosts() returns false for role 5 and leaves the set untouched, so the three list URLs
    // are empty. What remains is the bare query, which libcurl rejects as a malformed URL with
    // code 3, three times over.
    QTest::newRow("role outside 0 to 2 selects no hosts")
        << "testhosts" << 5 << kNone << threeLists << ""
        << ""
        << "" << 3 << QStringList { "?role=student 3", "?role=student 3", "?role=student 3" } << ""
        << "" << false << false;
}

void TestKxHttpsDiscovery::discovery()
{
    QFETCH(QString, program);
    QFETCH(int, role);
    QFETCH(QString, ini);
    QFETCH(QStringList, env);
    QFETCH(QString, scenario);
    QFETCH(QString, removeKey);
    QFETCH(QString, resolve);
    QFETCH(int, result);
    QFETCH(QStringList, tries);
    QFETCH(QString, apiHost);
    QFETCH(QString, serverIp);
    QFETCH(bool, stored);
    QFETCH(bool, autoLogin);

    // The server is shared by the rows, so a scenario left from one row would change the answers
    // of the next.
    QVERIFY(m_server.reset());
    if (!scenario.isEmpty())
        QVERIFY(m_server.addScenario(QJsonDocument::fromJson(scenario.toUtf8()).object()));
    if (!removeKey.isEmpty()) {
        // The server's ordinary reply serves as the template, which keeps the rest of the body
        // valid. It has to be fetched before the scenario that replaces it is added.
        QJsonObject reply
            = QJsonDocument::fromJson(m_server.request("GET", "/corvale/hosts?role=student")).object();
        QJsonObject data = reply.value("result").toObject();
        // Without this check a renamed key would leave the reply unchanged, and the row would no
        // longer test a missing key.
        QVERIFY(data.contains(removeKey));
        data.remove(removeKey);
        reply.insert("result", data);
        QVERIFY(m_server.addScenario({ { "path", "/corvale/hosts" }, { "body", reply } }));
    }

    const QString name = program == "real" ? "kxhttps_discover" : "kxhttps_discover_testhosts";
    const QJsonObject out = runDriver(name, role, ini, env, resolve);
    QVERIFY2(out.contains("result"), "driver failed");

    QStringList loggedTries;
    for (const QJsonValue &line : out.value("logs").toArray()) {
        const QString text = line.toString();
        const QString prefix = "[KXIM] getDomainFromServer, try host:";
        if (!text.startsWith(prefix))
            continue;
        const int sep = text.indexOf("; ret_code:");
        loggedTries << text.mid(prefix.size(), sep - prefix.size()) + " " + text.mid(sep + 11);
    }
    QStringList expectedTries;
    for (const QString &t : tries)
        expectedTries << expand(t);

    QCOMPARE(out.value("result").toInt(), result);
    QCOMPARE(loggedTries, expectedTries);
    // The host data handed back is the raw body of the last attempt.
    QCOMPARE(out.value("hostData").toString(), out.value("getHostData").toString());
    if (result == 502)
        QCOMPARE(out.value("hostData").toString(), kErrorPage);
    if (result != 60) {
        QCOMPARE(out.value("apiHost").toString(), expand(apiHost));
        QCOMPARE(out.value("serverIp").toString(), serverIp);
    }
    QCOMPARE(out.value("deviceConfig").toString(), stored ? kDeviceConfig : QString());
    // The static host is expected to follow from the API host that was discovered.
    const QString self = expand(apiHost);
    QCOMPARE(out.value("staticHost").toString(), stored ? self + "/static" : QString());
    QCOMPARE(out.value("autoLogin").toBool(), autoLogin);
}

void TestKxHttpsDiscovery::dnsServersOptionNotBuiltIn()
{
    // From the second discovery on the DNS servers of the first are handed to
    // libcurl, which is built without that option: discovery goes on, and the
    // refusal is logged once.
    QVERIFY(m_server.reset());
    // One driver process runs all three discoveries with a single log collector. The second and
    // third both meet the refused option, so a count of one shows that the notice is not repeated.
    const QJsonObject out = runDriver("kxhttps_discover", 0, "[region]\ndomain={server}\n", QStringList(),
                                      QString(), { "--repeat", "3" });
    QCOMPARE(out.value("result").toInt(), 0);
    QCOMPARE(m_server.captured("/corvale/hosts").size(), 3);
    int notices = 0;
    for (const QJsonValue &line : out.value("logs").toArray())
        notices
            += line.toString().startsWith("[KXSDK] libcurl is built without the DNS-servers option") ? 1 : 0;
    QCOMPARE(notices, 1);
}

// Supplies an event loop without a display, which is enough for the servers and processes used
// here.
QTEST_GUILESS_MAIN(TestKxHttpsDiscovery)
#include "tst_kxhttps_discovery.moc"
