/*
 * Checks the strings that describe the client and its machine, and the folder that receives update
 * packages. Exact values are compared where a second source such as QSysInfo can supply them;
 * readings that vary between machines are matched against a pattern. The cases share the data
 * center held by the TestApp, whose kind decides the user agent and the update folder. The user
 * agent case has to run first, since that string is kept once built, and it leaves kind 1 behind
 * for the cases that follow. The program also has a second mode that prints the device id and
 * exits, which one case uses to compare separate runs.
 */
#include "TestApp.h"
#include "TestEnv.h"

#include "common/CSystemInfoCollector.h"
#include "common/ClientSystemInfo.h"
#include "common/CommonAPI.h"
#include "common/CommonFunc.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QNetworkInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// An unanchored search: a pattern that must cover the whole text needs its own ^ and $.
bool matches(const QString &pattern, const QString &text)
{
    return QRegularExpression(pattern).match(text).hasMatch();
}
} // namespace

class TestSystemInfo : public QObject
{
    Q_OBJECT
private slots:
    void userAgentWaitsForAValidKind();
    void deviceInformation();
    void deviceIdIsStableAndNotTheLoopback();
    void memoryRounding_data();
    void memoryRounding();
    void valueFormats();
    void clockIsNeverSet();
    void updatePackagePath();
};

void TestSystemInfo::userAgentWaitsForAValidKind()
{
    // No data center yet, then a kind outside 0..3: nothing, and nothing kept.
    QCOMPARE(GetUserAgent(), QString());
    // Kind 4 is just past the valid range 0..3. The empty result must not be kept, or the valid
    // kind set next would still yield nothing.
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(4);
    QCOMPARE(GetUserAgent(), QString());
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
    // The three-argument arg() replaces the markers in one pass, so a percent sign inside a value
    // is not taken for a marker.
    const QString expected = QString("Corvale_student/%1 (%2);deviceId=%3")
                                 .arg(GetClientVersion(), QSysInfo::prettyProductName(), GetDeviceId());
    QCOMPARE(GetUserAgent(), expected);
    // Built once: a later change of kind does not change it.
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(0);
    QCOMPARE(GetUserAgent(), expected);
    // Later cases start from the student kind; updatePackagePath expects the student folder first.
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
}

void TestSystemInfo::deviceInformation()
{
    const QString info = GetDeviceInfo();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QString expected
        = QString("version=%1;device_type=win;resolution=%2*%3;os_version=%4;cpu=%5;memory=%6")
              .arg(GetClientVersion())
              .arg(screen.width())
              .arg(screen.height())
              .arg(QSysInfo::prettyProductName(), GetProcessorName(), GetMemorySize());
    QCOMPARE(info, expected);
    // Beyond the equality above, this shows that no value is empty or holds a semicolon, so the
    // text can be split at the semicolons.
    QVERIFY2(matches("^version=[^;]+;device_type=win;resolution=\\d+\\*\\d+;os_version=[^;]+;cpu=[^;]+;"
                     "memory=\\d+\\.\\d\\d GB$",
                     info),
             qPrintable(info));
}

void TestSystemInfo::deviceIdIsStableAndNotTheLoopback()
{
    const QString id = GetDeviceId();
    // 28 Base64 characters with one padding sign carry 20 bytes: six groups of three bytes give 24
    // characters, and the last two bytes give three more and the sign.
    QCOMPARE(id.size(), 28);
    QVERIFY(matches("^[A-Za-z0-9+/]{27}=$", id));
    QVERIFY(id != DeviceIdFromHardwareAddress("00:00:00:00:00:00"));
    // The digest of no bytes is the id of a machine without any address.
    QCOMPARE(DeviceIdFromHardwareAddress(QString()), QString("2jmj7l5rSw0yVb/vlWAYkK/YBwk="));

    // Repeats the expected choice: the first interface that is not a loopback and has a non-empty,
    // non-zero hardware address. The break matters, because a machine with several cards must use
    // the first in Qt's order.
    bool hasAddress = false;
    for (const QNetworkInterface &nif : QNetworkInterface::allInterfaces()) {
        if (!(nif.flags() & QNetworkInterface::IsLoopBack) && nif.hardwareAddress() != "00:00:00:00:00:00"
            && !nif.hardwareAddress().isEmpty()) {
            hasAddress = true;
            QCOMPARE(id, DeviceIdFromHardwareAddress(nif.hardwareAddress()));
            break;
        }
    }
    if (!hasAddress)
        QCOMPARE(id, DeviceIdFromHardwareAddress(QString()));

    // Another run on this machine computes the same id.
    for (int run = 0; run < 2; ++run) {
        QProcess child;
        // Starts this same program in its printing mode, so the id is computed in a new process
        // with nothing kept from this one.
        child.start(QCoreApplication::applicationFilePath(), { "--print-device-id" });
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()).trimmed(), id);
    }
}

void TestSystemInfo::memoryRounding_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");
    const quint64 mib = 1024ULL * 1024;
    const quint64 gib = 1024 * mib;
    QTest::newRow("8 GiB") << 8 * gib << "8.00 GB";
    // Memory is rounded to whole GiB and then written with two decimals. 16 GiB less 200 MiB is
    // 16184 MiB, or about 15.80 GiB, which gives 16.00. The half is the border: 7 GiB and 512 MiB
    // gives 8.00, one MiB less gives 7.00.
    QTest::newRow("16 GiB less 200 MiB") << 16 * gib - 200 * mib << "16.00 GB";
    QTest::newRow("7.4 GiB") << 7 * gib + 410 * mib << "7.00 GB";
    QTest::newRow("half rounds up") << 7 * gib + 512 * mib << "8.00 GB";
    QTest::newRow("below half") << 7 * gib + 511 * mib << "7.00 GB";
    QTest::newRow("nothing") << quint64(0) << "0.00 GB";
}

void TestSystemInfo::memoryRounding()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(FormatMemorySize(bytes), text);
}

void TestSystemInfo::valueFormats()
{
    // Logs the actual readings, since the patterns below accept a wide range of values.
    qInfo().noquote() << GetUserAgent() << "|" << GetDeviceInfo() << "|" << GetNetworkType() << "|"
                      << GetCpuFrequency() << "|" << GetRamUsage() << "|" << GetDiskInfo() << "|"
                      << GetOsProductName();
    QVERIFY2(matches("^\\d+\\.\\d\\d GB$", GetMemorySize()), qPrintable(GetMemorySize()));
    QVERIFY2(matches("^RAM: \\d+\\.\\d{3}/\\d+\\.\\d{3} GB$", GetRamUsage()), qPrintable(GetRamUsage()));
    QVERIFY2(matches("^C: Total \\d+ MB, Free \\d+ MB$", GetDiskInfo()), qPrintable(GetDiskInfo()));
    QVERIFY2(matches("^\\d+\\.\\d\\d$", GetCpuFrequency()), qPrintable(GetCpuFrequency()));
    QVERIFY2(matches("^\\d+x\\d+$", GetScreenResolution()), qPrintable(GetScreenResolution()));
    QVERIFY(!GetProcessorName().isEmpty());
    QVERIFY(!GetOsProductName().isEmpty());
    QCOMPARE(GetOsVersionName(), QString("unknown"));
    QVERIFY(QStringList({ "wire", "wireless", "unknown" }).contains(GetNetworkType()));
    QCOMPARE(GetCarrier(), QString("unknown"));

    const QString description = CSystemInfoCollector::description();
    const QString head
        = QString("[CLIENT] collectSysInfo: \nOS:unknown \nCpuArchitecture:%1 \nkernelType:%2 ")
              .arg(QSysInfo::currentCpuArchitecture(), QSysInfo::kernelType());
    QVERIFY2(description.startsWith(head), qPrintable(description));
    QVERIFY(description.contains(" \t\t\nproductVersion:"));
    // The memory part is compared up to its prefix because the amount in use can change between
    // two calls.
    QVERIFY(description.contains("\nDiskInfo:" + GetDiskInfo() + " \nMemoryInfo:RAM: "));
}

void TestSystemInfo::clockIsNeverSet()
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // Asks for a clock 25 hours ahead. The call must report failure, and the clock may have moved
    // by less than a minute, which leaves room for the time the test itself takes.
    QVERIFY(!SetLocalSystemTime(before + 25LL * 3600 * 1000));
    QVERIFY(qAbs(QDateTime::currentMSecsSinceEpoch() - before) < 60 * 1000);
}

void TestSystemInfo::updatePackagePath()
{
    QTemporaryDir cacheHome;
    QVERIFY(cacheHome.isValid());
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    // Set before the cache path is asked for, so the folders below are made in the temporary
    // directory; the startsWith check confirms it before anything is created.
    qputenv("XDG_CACHE_HOME", cacheHome.path().toUtf8());
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QVERIFY(cache.startsWith(cacheHome.path()));
    const auto mode = [](const QString &path) {
        struct stat st;
        // lstat reports on a link itself and not on its target. The mask keeps the permission bits
        // and the set-id and sticky bits; -1 means the path could not be examined.
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };

    // The user's own cache folder, made private; never the shared temporary folder.
    QCOMPARE(CommonFunc::getUpdatePackagePath(true), cache + "/TovrelStudent/full-update.zip");
    QCOMPARE(mode(cache + "/TovrelStudent"), 0700);
    QCOMPARE(CommonFunc::getUpdatePackagePath(false), cache + "/TovrelStudent/update.zip");
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(0);
    // An existing folder open to others is narrowed.
    QVERIFY(QDir().mkpath(cache + "/TovrelTeacher"));
    // The mode is set explicitly because the one mkpath gives depends on the umask.
    QVERIFY(::chmod(QFile::encodeName(cache + "/TovrelTeacher").constData(), 0777) == 0);
    QCOMPARE(CommonFunc::getUpdatePackagePath(false), cache + "/TovrelTeacher/update.zip");
    QCOMPARE(mode(cache + "/TovrelTeacher"), 0700);
    // A link in the folder's place is not followed.
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(2);
    // The target exists, so the empty result below comes from the link and not from a dangling
    // path.
    QVERIFY(QDir().mkpath(cacheHome.filePath("elsewhere")));
    QVERIFY(QFile::link(cacheHome.filePath("elsewhere"), cache + "/TovrelSupport"));
    QCOMPARE(CommonFunc::getUpdatePackagePath(true), QString());
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(4);
    QCOMPARE(CommonFunc::getUpdatePackagePath(true), QString());
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
    // A null value means the variable was not set, which differs from set but empty, so it is
    // removed and not written back.
    if (oldCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", oldCache);
}

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    // Handled before a TestApp exists, so standard output carries the id alone and the parent can
    // compare it after trimming the newline.
    if (argc == 2 && qstrcmp(argv[1], "--print-device-id") == 0) {
        QCoreApplication app(argc, argv);
        printf("%s\n", GetDeviceId().toLatin1().constData());
        return 0;
    }
    TestApp app(argc, argv);
    TestSystemInfo test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_systeminfo.moc"
