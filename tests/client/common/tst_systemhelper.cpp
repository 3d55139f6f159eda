/*
 * Checks the helpers that start programs, read version blocks, keep a registry-like store and
 * report system values, largely against the real machine: /proc, ping, sh and temporary files. Qt
 * Test runs the private slots in the order they are declared, after initTestCase has pointed the
 * configuration folder at m_config. A slot with a _data partner runs once per row. The registry
 * slots share one store for the whole run, so registryRoundTrip, which first expects its key to be
 * missing, has to come before splitterRegistration, which writes the same key. Likewise
 * pingLoopback needs the earlier slots to leave no child process behind.
 */
#include "common/CommonAPI.h"
#include "common/CommonFunc.h"
#include "common/FileVersionInfo.h"
#include "common/SystemHelper.h"

#include "ModulePath.h"
#include "SystemFacts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

// System helpers: child processes and ping, host checks, version blocks, the
// registry store and the splitter registration, system values.
class TestSystemHelper : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;

    // The mark brings its own line break on both sides, so an entry placed directly before it
    // needs none; stringLookupFallsBack, whose last entry already ends its line, cuts the first
    // one off with mid(1).
    static QByteArray mark(const char *which)
    {
        // Put together here so that this program holds no block of its own making.
        return QByteArray("\n#TOVREL:VERSION") + "INFO:" + which + "#\n";
    }

    // True only if the whole content was accepted. The file is closed when f goes out of scope, so
    // a reader called afterwards finds the data on disk.
    static bool writeFile(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    }

    // "<pid> <state>" of every process whose parent is this one.
    static QStringList childrenOfThisProcess()
    {
        QStringList children;
        const QString self = QString::number(QCoreApplication::applicationPid());
        for (const QString &pid :
             QDir(QStringLiteral("/proc")).entryList({ QStringLiteral("[0-9]*") }, QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            // A process may end between the listing and this open; its entry is then skipped.
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // pid (comm) state ppid ...: the name may hold blanks, so read after its ")".
            const QString line = QString::fromLocal8Bit(stat.readAll());
            // Example: in "42 (a b) Z 7" the last ")" is at index 7, so the text from index 9 is
            // "Z 7": state first, parent second. The last ")" is taken because the name may hold
            // one too. An empty read gives a single empty part, which the size check below drops.
            const QStringList rest = line.mid(line.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
            if (rest.size() > 1 && rest.at(1) == self)
                children << pid + QLatin1Char(' ') + rest.at(0);
        }
        return children;
    }

private slots:
    void initTestCase()
    {
        // The registry store lives in the user's configuration folder: a temporary one here.
        QVERIFY(m_config.isValid());
        // Both variables must be set before the first test: the store is looked up through the
        // first, and stringLookupFallsBack expects en_US as the user's language.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        qputenv("LC_ALL", "en_US.UTF-8");
    }

    // ---- child process capture ----
    void captureKeepsEachArgumentWhole()
    {
        CSystemHelper helper;
        // printf repeats its format for each further argument, so three arguments give three
        // bracketed texts. A shell in between would cut the first at the semicolon and run the
        // second as a command.
        QVERIFY(helper.RunProcessCapture({ "printf", "<%s>", "a b; echo injected", "$(id)", "x" }));
        std::string out;
        // "<x>" comes from the last argument, so once it is seen the output of the other two has
        // arrived as well.
        QVERIFY(helper.ReadOutputUntil("<x>", out));
        QCOMPARE(QByteArray::fromStdString(out), QByteArray("<a b; echo injected><$(id)><x>"));
    }

    // Neither a program that does not exist nor an empty argument list counts as started. A read
    // without a child fails and leaves the caller's text as it was, hence the preset "left".
    void captureOfMissingProgram()
    {
        CSystemHelper helper;
        QVERIFY(!helper.RunProcessCapture({ "/nonexistent/program", "x" }));
        std::string out = "left";
        QVERIFY(!helper.ReadOutputUntil(">", out));
        QCOMPARE(QByteArray::fromStdString(out), QByteArray("left"));
        QVERIFY(!helper.RunProcessCapture({}));
    }

    void captureEndsOnIdleBudget()
    {
        // A child that writes and then stays silent: reading gives up after the
        // idle budget and keeps what arrived; closing ends the child.
        CSystemHelper helper;
        // exec lets sleep take over the shell's process, so there is one child to end and no
        // grandchild that could outlive it.
        QVERIFY(helper.RunProcessCapture({ "sh", "-c", "printf early; exec sleep 30" }));
        QElapsedTimer t;
        t.start();
        std::string out;
        QVERIFY(!helper.ReadOutputUntil("never", out));
        QCOMPARE(QByteArray::fromStdString(out), QByteArray("early"));
        // The lower limit shows that the silence was really waited out. The upper one lies well
        // below the child's 30 seconds, so the read cannot have ended merely because the child
        // did.
        QVERIFY(t.elapsed() >= 4800);
        QVERIFY(t.elapsed() < 15000);
        // The sleep is still running at this point. If it were left over, pingLoopback, the next
        // slot, would find it among this process's children.
        helper.Close();
    }

    void pingLoopback()
    {
        CSystemHelper helper;
        // Start values that a successful ping cannot produce, so the checks below prove that both
        // were written.
        int loss = -7;
        std::wstring average = L"unset";
        QElapsedTimer t;
        t.start();
        helper.PingHost("127.0.0.1", loss, average);
        QVERIFY(t.elapsed() < 30000);
        QCOMPARE(loss, 0);
        const QString avg = QString::fromStdWString(average);
        // The average begins with a blank and may be whole or have decimals: " 12ms" and "
        // 0.046ms" both pass, "--" does not.
        QVERIFY2(QRegularExpression(R"(^ \d+(\.\d+)?ms$)").match(avg).hasMatch(), qPrintable(avg));
        // The helper lives on (the server-call worker keeps one for the whole
        // run): the ping it started must not stay behind as a zombie.
        QCOMPARE(childrenOfThisProcess(), QStringList());
    }

    void refusedHostsStartNothing_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("shell list") << "127.0.0.1;touch pwned";
        QTest::newRow("space") << "127.0.0.1 -c 1";
        QTest::newRow("ampersand") << "a&b";
        // This one needs no shell to do harm: even as a separate argument, ping would take a
        // leading dash as an option and not as a host.
        QTest::newRow("option") << "-f";
        QTest::newRow("substitution") << "$(id)";
        QTest::newRow("empty") << "";
        QTest::newRow("newline") << "localhost\nrm";
    }

    void refusedHostsStartNothing()
    {
        QFETCH(QString, host);
        CSystemHelper helper;
        int loss = 77;
        std::wstring average = L"kept";
        QElapsedTimer t;
        t.start();
        helper.PingHost(host.toStdString(), loss, average);
        // A started ping would have set 0 and "--" before reading.
        QCOMPARE(loss, 77);
        QCOMPARE(average, std::wstring(L"kept"));
        QVERIFY(t.elapsed() < 1000);
        // The refused text is tried in both places where it could reach a command line: as the
        // host inside the URL and as the second argument. Either way the answer is an empty
        // string.
        QCOMPARE(CommonFunc::NSLookupURL("http://" + host + "/", "127.0.0.1"), QString());
        QCOMPARE(CommonFunc::NSLookupURL("http://localhost/", host), QString());
    }

    void hostCheck_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ipv4") << "127.0.0.1" << true;
        QTest::newRow("name") << "api.school-1.example" << true;
        QTest::newRow("ipv6") << "::1" << true;
        QTest::newRow("leading dash") << "-x.example" << false;
        QTest::newRow("underscore") << "a_b" << false;
        // toStdString turns this name into UTF-8, so the check meets bytes above 127 and must not
        // take them for letters.
        QTest::newRow("non-ascii") << QString::fromUtf8("课件.cn") << false;
        QTest::newRow("slash") << "a/b" << false;
    }

    void hostCheck()
    {
        QFETCH(QString, host);
        QFETCH(bool, valid);
        QCOMPARE(CSystemHelper::IsValidHost(host.toStdString()), valid);
    }

    void pingSummary_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("loss");
        QTest::addColumn<QString>("average");
        // One of four packets lost is 25%. Minimum, maximum and average all differ, so taking the
        // wrong figure of the last line would show.
        QTest::newRow("windows chinese 25%")
            << QString::fromUtf8("数据包: 已发送 = 4，已接收 = 3，丢失 = 1 (25% 丢失)，\r\n"
                                 "往返行程的估计时间(以毫秒为单位):\r\n"
                                 "    最短 = 10ms，最长 = 14ms，平均 = 12ms\r\n")
            << 25 << " 12ms";
        // The average is the second of the four figures after the equals sign, 0.046; the unit at
        // the end of the line is joined to it.
        QTest::newRow("iputils") << "--- 127.0.0.1 ping statistics ---\n4 packets transmitted, 3 received, "
                                    "25% packet loss, time 3004ms\n"
                                    "rtt min/avg/max/mdev = 0.031/0.046/0.063/0.012 ms\n"
                                 << 25 << " 0.046ms";
        // With no answer there is no line of times, so the average keeps the "--" it was given,
        // while the loss is still read.
        QTest::newRow("iputils no answer")
            << "4 packets transmitted, 0 received, +4 errors, 100% packet loss, time 3050ms\n"
            << 100 << "--";
        QTest::newRow("other language") << "Pakete: Gesendet = 4, Verloren = 0\r\n" << 0 << "--";
    }

    void pingSummary()
    {
        QFETCH(QString, output);
        QFETCH(int, loss);
        QFETCH(QString, average);
        // The same start values that PingHost sets before it reads. Output in which nothing is
        // recognised, as in the "other language" row, has to end with them.
        int gotLoss = 0;
        std::wstring gotAverage = L"--";
        CSystemHelper::ParsePingOutput(output.toStdWString(), gotLoss, gotAverage);
        QCOMPARE(gotLoss, loss);
        QCOMPARE(QString::fromStdWString(gotAverage), average);
    }

    // ---- version blocks ----
    void versionBlockOfThisProgram()
    {
        // The test owns the returned object. It is null when no block is found, so the check has
        // to come before the first getter.
        std::unique_ptr<CommonAPI::CFileVersionInfo> info(CommonAPI::GetModuleVersionInfo());
        QVERIFY(info);
        QCOMPARE(QString::fromStdWString(info->ProductVersion()), QStringLiteral(TOVREL_FILE_VERSION));
        QCOMPARE(QString::fromStdWString(info->ProductName()), QStringLiteral("TovrelStudent"));
        QCOMPARE(QString::fromStdWString(info->InternalName()), QStringLiteral("TovrelStudent"));
        QCOMPARE(info->Comments(), std::wstring());
        QVERIFY(!info->IsOfficialBuild());
        QCOMPARE(GetClientVersion(), QStringLiteral(TOVREL_FILE_VERSION));
        // The same reader on the file by name.
        std::unique_ptr<CommonAPI::CFileVersionInfo> byPath(
            CommonAPI::CFileVersionInfo::Create(CommonAPI::Utf8ToWide(winapi::GetModuleFileName())));
        QVERIFY(byPath);
        QCOMPARE(byPath->FileVersion(), info->FileVersion());
    }

    void filesWithoutBlock()
    {
        QTemporaryDir tmp;
        QVERIFY(writeFile(tmp.filePath("plain.bin"), QByteArray(100000, 'x')));
        // Null is the expected result throughout this slot, so there is no object to free. An
        // ordinary file, a missing one and a folder are all answered alike.
        QVERIFY(!CommonAPI::CFileVersionInfo::Create(tmp.filePath("plain.bin").toStdWString()));
        QVERIFY(!CommonAPI::CFileVersionInfo::Create(tmp.filePath("missing.bin").toStdWString()));
        QVERIFY(!CommonAPI::CFileVersionInfo::Create(tmp.path().toStdWString()));
        // A begin mark without an end mark is no block.
        QVERIFY(writeFile(tmp.filePath("cut.bin"),
                          "xx" + mark("BEGIN") + "\\VarFileInfo\\Translation=0804 04b0\n"));
        QVERIFY(!CommonAPI::CFileVersionInfo::Create(tmp.filePath("cut.bin").toStdWString()));
        // A block without its translation entry is none either.
        QVERIFY(writeFile(tmp.filePath("nolang.bin"), mark("BEGIN") + "\\=1.0.0.0 1.0.0.0" + mark("END")));
        QVERIFY(!CommonAPI::CFileVersionInfo::Create(tmp.filePath("nolang.bin").toStdWString()));
        // A real program file that carries none.
        const QString shell = QStandardPaths::findExecutable("sh");
        QVERIFY(!shell.isEmpty());
        QVERIFY(!CommonAPI::CFileVersionInfo::Create(shell.toStdWString()));
    }

    void stringLookupFallsBack()
    {
        // Translation says Chinese/Unicode, the strings sit under the user's
        // language (en_US here) and code page 1252, or the block's language and 1252.
        QTemporaryDir tmp;
        // The zero bytes in front and the 0xff bytes behind stand for the rest of a program file:
        // the block has to be found in the middle of binary data.
        const QByteArray block = QByteArray(5000, '\0') + mark("BEGIN")
            + "\\VarFileInfo\\Translation=0804 04b0\n"
              "\\StringFileInfo\\040904e4\\ProductVersion=9.8.7.6\n"
              "\\StringFileInfo\\080404e4\\CompanyName=Corp\n"
              "\\stringfileinfo\\080404B0\\official build=1\n"
              "\\StringFileInfo\\080404b0\\FileDescription="
            + QString::fromUtf8("学生端").toUtf8() + "\n" + mark("END").mid(1) + QByteArray(100, '\xff');
        QVERIFY(writeFile(tmp.filePath("app.bin"), block));
        std::unique_ptr<CommonAPI::CFileVersionInfo> info(
            CommonAPI::CFileVersionInfo::Create(tmp.filePath("app.bin").toStdWString()));
        QVERIFY(info);
        QCOMPARE(info->language(), uint16_t(0x0804));
        QCOMPARE(info->codePage(), uint16_t(0x04b0));
        // This entry exists only under 040904e4: 0409 is en_US and 04e4 is 1252 in decimal.
        // Translation names 080404b0, so only the fallback can find it.
        QCOMPARE(info->ProductVersion(), std::wstring(L"9.8.7.6"));
        QCOMPARE(info->CompanyName(), std::wstring(L"Corp"));
        QCOMPARE(QString::fromStdWString(info->FileDescription()), QString::fromUtf8("学生端"));
        // This entry's path is written with a lower-case "stringfileinfo" and an upper-case "B0",
        // so finding it also shows that case does not matter.
        QVERIFY(info->IsOfficialBuild());
        QCOMPARE(info->LegalTrademarks(), std::wstring());
    }

    // ---- registry store ----
    void registryRoundTrip()
    {
        const std::wstring key = L"CLSID\\{171252A0-8820-4AFE-9DF8-5C92B2D66B04}";
        // The preset text shows that a failed read empties the value, unlike ReadOutputUntil,
        // which leaves its argument alone.
        std::wstring value = L"stale";
        QVERIFY(!CommonAPI::ReadRegistryString(key, L"InprocServer32", value));
        QCOMPARE(value, std::wstring());

        // A path with Chinese characters, so that the conversions on the way into the file and
        // back are tested too.
        const std::wstring file = QString::fromUtf8("/opt/课件/LAVSplitter.ax").toStdWString();
        QVERIFY(CommonAPI::WriteRegistryString(winapi::RegistryRoot::ClassesRoot, key, L"InprocServer32", L"",
                                               file));
        QVERIFY(CommonAPI::ReadRegistryString(key, L"InprocServer32", value));
        QCOMPARE(value, file);
        // Names are compared without regard to case, and either separator works.
        QVERIFY(CommonAPI::ReadRegistryString(L"clsid/{171252a0-8820-4afe-9df8-5c92b2d66b04}",
                                              L"inprocserver32", value));
        QCOMPARE(value, file);
        // A named value is not the default value.
        QVERIFY(
            CommonAPI::WriteRegistryString(winapi::RegistryRoot::ClassesRoot, L"Other", L"", L"Name", L"v"));
        QVERIFY(!CommonAPI::ReadRegistryString(L"Other", L"", value));
        std::string named;
        // This call takes the root and the value name explicitly; ReadRegistryString offers
        // neither.
        QVERIFY(winapi::RegQueryString(winapi::RegistryRoot::ClassesRoot, "OTHER", "name", named));
        QCOMPARE(QByteArray::fromStdString(named), QByteArray("v"));
        // Another root is another tree.
        QVERIFY(!winapi::RegQueryString(winapi::RegistryRoot::CurrentUser, "Other", "Name", named));

        // The store is a file in the user's configuration folder.
        QVERIFY(QFile::exists(m_config.filePath("Tovrel/registry.ini")));
    }

    void registryLimitsAndDeletion()
    {
        const auto root = winapi::RegistryRoot::ClassesRoot;
        std::wstring value;
        QVERIFY(CommonAPI::WriteRegistryString(root, L"Long", L"", L"", std::wstring(511, L'a')));
        QVERIFY(CommonAPI::ReadRegistryString(L"Long", L"", value));
        // Writing 512 characters succeeds, but reading them back fails and empties the value: the
        // limit of 511 applies to the reader. The same entry is overwritten, so the failure cannot
        // come from a missing key.
        QVERIFY(CommonAPI::WriteRegistryString(root, L"Long", L"", L"", std::wstring(512, L'a')));
        QVERIFY(!CommonAPI::ReadRegistryString(L"Long", L"", value));
        QCOMPARE(value, std::wstring());

        // One write creates the whole chain Tree, Leaf and Sub. Deletion must then go from the
        // innermost key outwards, since a key that still has a sub key is refused.
        QVERIFY(CommonAPI::WriteRegistryString(root, L"Tree\\Leaf", L"Sub", L"", L""));
        QVERIFY(winapi::RegKeyExists(root, "tree\\leaf\\sub"));
        QVERIFY(!CommonAPI::DeleteRegistryKey(root, L"Missing", L"Sub"));
        QVERIFY(!CommonAPI::DeleteRegistryKey(root, L"Tree", L"Leaf")); // has a sub key
        QVERIFY(CommonAPI::DeleteRegistryKey(root, L"Tree\\Leaf", L"Sub"));
        QVERIFY(!winapi::RegKeyExists(root, "Tree\\Leaf\\Sub"));
        QVERIFY(CommonAPI::DeleteRegistryKey(root, L"Tree", L"Leaf"));
        QVERIFY(CommonAPI::DeleteRegistryKey(root, L"Tree", L""));
        QVERIFY(winapi::RegKeyExists(root, "Tree"));
    }

    void splitterRegistration()
    {
        QTemporaryDir tmp;
        const auto root = winapi::RegistryRoot::ClassesRoot;
        const wchar_t *ids[] = { L"CLSID\\{171252A0-8820-4AFE-9DF8-5C92B2D66B04}",
                                 L"CLSID\\{a19de2f2-2f74-4927-8436-61129d26c141}",
                                 L"CLSID\\{B98D13E7-55DB-4385-A33D-09FD1BA26338}" };
        const QString filter = tmp.filePath("LAVSplitter.ax");
        QVERIFY(writeFile(filter, "filter"));
        // Overwrites what registryRoundTrip left under the first id. Every id must name an
        // existing file; changing just ids[1] further down is enough to lose the registration.
        for (const wchar_t *id : ids)
            QVERIFY(CommonAPI::WriteRegistryString(root, id, L"InprocServer32", L"", filter.toStdWString()));
        QVERIFY(IsLavSplitterRegistered());
        // Succeeds although the file holds only plain text that could not be loaded: a complete
        // registration is accepted as it is.
        QVERIFY(RegisterLavSplitter());

        // One registration naming a missing file: not registered; nothing loadable
        // lies beside this program, so the registration attempt fails.
        QVERIFY(CommonAPI::WriteRegistryString(root, ids[1], L"InprocServer32", L"",
                                               tmp.filePath("gone.ax").toStdWString()));
        QVERIFY(!IsLavSplitterRegistered());
        QVERIFY(!RegisterLavSplitter());
        QVERIFY(!UnregisterLavSplitter());
    }

    // ---- system values ----
    void diskSpace()
    {
        QTemporaryDir tmp;
        const qint64 total = GetDiskSpaceMB(tmp.path(), 0);
        const qint64 free = GetDiskSpaceMB(tmp.path(), 1);
        QVERIFY(total > 0);
        QVERIFY(free > 0 && free <= total);
        // Only 0 (total) and 1 (free) select a value; another selector gives 0, and so does a
        // folder that does not exist.
        QCOMPARE(GetDiskSpaceMB(tmp.path(), 2), qint64(0));
        QCOMPARE(GetDiskSpaceMB(tmp.filePath("no/such/folder"), 0), qint64(0));
        // A drive path counts as the root folder. The totals are compared because free space may
        // change between two calls.
        QCOMPARE(GetDiskSpaceMB("C:/", 0), GetDiskSpaceMB("/", 0));
    }

    void systemValues()
    {
        const QString os = QString::fromStdWString(CSystemHelper::GetOSName());
        QVERIFY(!os.isEmpty());
        // Where this file is missing the fallback text is a valid answer, so it is ruled out only
        // where the file exists.
        if (QFile::exists("/etc/os-release"))
            QVERIFY(os != "unknown OperatingSystem.");
        QVERIFY(!CSystemHelper::GetCPUName().empty());
        const QString memory = QString::fromStdWString(CSystemHelper::GetPhysicalMemory());
        // Whole gibibytes, rounded half away from zero.
        uint64_t bytes = 0;
        QVERIFY(winapi::GetTotalPhysicalMemory(bytes));
        // Whole gibibytes plus the remaining mebibytes as a fraction: 15 GiB and 512 MiB give 15 +
        // 512/1024 = 15.5, and the next line makes that "16.00 GB".
        const double gib = double(bytes >> 30) + double((bytes >> 20) & 1023) / 1024.0;
        QCOMPARE(memory, QString::asprintf("%.2f GB", std::floor(gib + 0.5)));
        QVERIFY2(memory.endsWith(".00 GB"), qPrintable(memory));
        const QString mac = QString::fromStdWString(CSystemHelper::GetMacAddress());
        // A machine without a usable network interface may give an empty text here and for the IP
        // address below; a loopback address is not accepted in its place.
        QVERIFY2(mac.isEmpty() || QRegularExpression("^[0-9A-F]{2}(:[0-9A-F]{2})+$").match(mac).hasMatch(),
                 qPrintable(mac));
        const QString ip = QString::fromStdWString(CSystemHelper::GetIPAddress());
        QVERIFY2(ip.isEmpty()
                     || (QRegularExpression(R"(^\d+\.\d+\.\d+\.\d+$)").match(ip).hasMatch()
                         && !ip.startsWith("127.")),
                 qPrintable(ip));
    }

    void osReleaseNames()
    {
        QTemporaryDir tmp;
        // PRETTY_NAME wins over NAME when both are present. File "b" has none, so NAME and VERSION
        // are joined with a blank into "Alpine 3.19". Between them the two files cover double
        // quotes, single quotes and no quotes.
        QVERIFY(writeFile(tmp.filePath("a"),
                          "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"));
        QVERIFY(writeFile(tmp.filePath("b"), "NAME=Alpine\nVERSION='3.19'\n"));
        QCOMPARE(QString::fromStdString(winapi::GetOsPrettyName(tmp.filePath("a").toStdString())),
                 QString("Debian GNU/Linux 12 (bookworm)"));
        QCOMPARE(QString::fromStdString(winapi::GetOsPrettyName(tmp.filePath("b").toStdString())),
                 QString("Alpine 3.19"));
        QCOMPARE(QString::fromStdString(winapi::GetOsPrettyName(tmp.filePath("none").toStdString())),
                 QString());
    }
};

// Creates only a QCoreApplication, so the tests run without a display. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSystemHelper)
#include "tst_systemhelper.moc"
