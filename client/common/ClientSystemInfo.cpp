/*
 * Gathers the facts about machine and client that requests and logs carry, from Qt, /proc, /sys
 * and the winapi helpers. Most getters keep their text in a CachedText of their own, and the
 * composed texts, GetUserAgent and GetDeviceInfo, draw on those simpler getters. Values that
 * depend on the application object or the data center come out empty or as a placeholder while
 * these are missing, and are then not kept, so a later call can still succeed.
 */
#include "common/ClientSystemInfo.h"

#include "common/ClientLog.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"

#include "common/CommonAPI.h"

#include "SystemFacts.h"

#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkInterface>
#include <QScreen>
#include <QSysInfo>

#include <cmath>
#include <mutex>

namespace {
// A text computed once; an empty result is computed again next time.
class CachedText
{
public:
    // compute runs with the lock held, so a second caller waits for the first one's result. It may
    // ask other caches, but asking its own would deadlock, as the mutex is not recursive.
    template<typename F> QString get(F compute)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_value.isEmpty())
            m_value = compute();
        return m_value;
    }

private:
    std::mutex m_mutex;
    QString m_value;
};

// Gives -1 without an application or data center, which GetUserAgent treats like any unknown kind.
int userKind()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    const QSharedPointer<ZorvanDataCenter> center
        = app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
    return center ? center->GetUserType() : -1;
}

QString readFirstLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(f.readLine()).trimmed();
}

// The lines of a file under /proc, whose size reads as 0, so it is read
// to its end rather than by its size.
QList<QByteArray> procLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().split('\n');
}

// A value of /proc/meminfo in bytes; false when missing.
bool memInfo(const char *key, quint64 &bytes)
{
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : procLines(QStringLiteral("/proc/meminfo"))) {
        if (line.startsWith(prefix)) {
            bool ok = false;
            // For "MemTotal:  16307720 kB" the part after the colon is reduced to "16307720 kB"
            // and its first word parsed. The kernel's unit is 1024 bytes.
            const quint64 kb = line.mid(prefix.size()).simplified().split(' ').value(0).toULongLong(&ok);
            bytes = kb * 1024;
            return ok;
        }
    }
    return false;
}

// The interface of the default IPv4 route, from the routing table; no packet
// is sent.
QString defaultRouteInterface()
{
    const QList<QByteArray> lines = procLines(QStringLiteral("/proc/net/route"));
    // Row 0 holds the column titles.
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cols = lines.at(i).simplified().split(' ');
        // Column 1 is the destination and column 7 the mask; both zero means the default route.
        // The first such row wins, and the size test also skips the empty piece after the last
        // line break.
        if (cols.size() >= 8 && cols.at(1) == "00000000" && cols.at(7) == "00000000")
            return QString::fromLatin1(cols.at(0));
    }
    return QString();
}

QString screenSize(const char *separator)
{
    // The cast fails for a missing application as well as for one without a GUI, and screens can
    // be asked for only with a GUI application.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QString();
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QString();
    const QRect g = screen->geometry();
    return QStringLiteral("%1%2%3").arg(g.width()).arg(QLatin1String(separator)).arg(g.height());
}
} // namespace

// SHA-1 gives 20 bytes, hence 28 Base64 characters. The text is hashed as it stands, so another
// letter case or separator would give another id.
QString DeviceIdFromHardwareAddress(const QString &hardwareAddress)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(hardwareAddress.toUtf8(), QCryptographicHash::Sha1).toBase64());
}

QString GetDeviceId()
{
    static CachedText cache;
    return cache.get([] {
        // The loopback's all-zero address is the same on every machine, so it
        // is never the identity.
        for (const QNetworkInterface &nif : QNetworkInterface::allInterfaces()) {
            if (nif.flags() & QNetworkInterface::IsLoopBack)
                continue;
            const QString address = nif.hardwareAddress();
            QString digits = address;
            // Removing colons and zeros leaves nothing of "00:00:00:00:00:00", so such an
            // interface is skipped along with those without an address.
            digits.remove(QLatin1Char(':')).remove(QLatin1Char('0'));
            if (address.isEmpty() || digits.isEmpty())
                continue;
            return DeviceIdFromHardwareAddress(address);
        }
        // The hash of an empty text is not itself empty, so this fallback is cached too and stays
        // for the run even if an interface appears later.
        return DeviceIdFromHardwareAddress(QString());
    });
}

QString GetProcessorName()
{
    static CachedText cache;
    return cache.get([] {
        const QString brand = QString::fromStdString(winapi::GetProcessorBrand()).trimmed();
        return brand.isEmpty() ? QStringLiteral("Unknow CPU Name") : brand;
    });
}

QString GetCpuFrequency()
{
    static CachedText cache;
    return cache.get([] {
        // The nominal frequency: the highest of the frequency driver (kHz),
        // else the current one that the kernel reports (MHz).
        qint64 mhz = readFirstLine(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"))
                         .toLongLong()
            / 1000;
        // Taken when the driver file is missing or unreadable, as the empty text then converts to
        // 0.
        if (mhz <= 0) {
            for (const QByteArray &line : procLines(QStringLiteral("/proc/cpuinfo"))) {
                if (line.startsWith("cpu MHz")) {
                    mhz = qint64(line.mid(line.indexOf(':') + 1).trimmed().toDouble());
                    break;
                }
            }
        }
        // 2900000 kHz become 2900 MHz and "2.90". With no source at all the text is "0.00", which
        // counts as a value and is cached.
        return QString::number(double(qMax<qint64>(mhz, 0)) / 1000.0, 'f', 2);
    });
}

QString FormatMemorySize(quint64 totalBytes)
{
    // Splits the count into whole GiB and the remaining MiB. 16700000000 bytes give 15 and
    // 566/1024, about 15.55, which rounds to "16.00 GB".
    const double whole = double(totalBytes >> 30);
    const double fraction = double((totalBytes >> 20) & 1023) / 1024.0;
    return QString::asprintf("%.2f GB", std::round(whole + fraction));
}

QString GetMemorySize()
{
    static CachedText cache;
    return cache.get([] {
        uint64_t bytes = 0;
        // On failure the empty text keeps the cache open for another attempt.
        return winapi::GetTotalPhysicalMemory(bytes) ? FormatMemorySize(bytes) : QString();
    });
}

QString GetRamUsage()
{
    quint64 total = 0;
    quint64 available = 0;
    // available > total is refused because the unsigned subtraction below would wrap to a huge
    // number.
    if (!memInfo("MemTotal", total) || !memInfo("MemAvailable", available) || available > total)
        return QStringLiteral("Unknown RAM");
    const double gib = 1024.0 * 1024.0 * 1024.0;
    return QStringLiteral("RAM: %1/%2 GB")
        .arg(double(total - available) / gib, 0, 'f', 3)
        .arg(double(total) / gib, 0, 'f', 3);
}

// The whole text is cached, so the free space stays that of the first call.
QString GetDiskInfo()
{
    static CachedText cache;
    return cache.get([] {
        return QStringLiteral("C: Total %1 MB, Free %2 MB")
            .arg(GetDiskSpaceMB(QStringLiteral("C:/"), 0))
            .arg(GetDiskSpaceMB(QStringLiteral("C:/"), 1));
    });
}

QString GetScreenResolution()
{
    static CachedText cache;
    return cache.get([] { return screenSize("x"); });
}

QString GetOsVersionName()
{
    // The names belong to Windows versions; no other system has one.
    return QStringLiteral("unknown");
}

QString GetOsProductName()
{
    static CachedText cache;
    return cache.get([] {
        const QString name = QString::fromStdString(winapi::GetOsPrettyName());
        return name.isEmpty() ? QStringLiteral("Unknow") : name;
    });
}

QString GetNetworkType()
{
    const QString nif = defaultRouteInterface();
    // The name becomes part of a path under /sys/class/net, so one with a slash is refused.
    if (nif.isEmpty() || nif.contains(QLatin1Char('/')))
        return QStringLiteral("unknown");
    const QString sys = QStringLiteral("/sys/class/net/") + nif;
    // Tested before the type, since wireless interfaces usually report the Ethernet type 1 as
    // well.
    if (QFile::exists(sys + QStringLiteral("/wireless")) || QFile::exists(sys + QStringLiteral("/phy80211")))
        return QStringLiteral("wireless");
    // ARPHRD_ETHER
    if (readFirstLine(sys + QStringLiteral("/type")) == QLatin1String("1"))
        return QStringLiteral("wire");
    return QStringLiteral("unknown");
}

QString GetCarrier()
{
    return QStringLiteral("unknown");
}

QString GetUserAgent()
{
    static CachedText cache;
    return cache.get([] {
        static const char *const formats[] = {
            "Corvale_teacher/%1 (%2);deviceId=%3",
            "Corvale_student/%1 (%2);deviceId=%3",
            "Corvale_support/%1 (%2);deviceId=%3",
            "Corvale_record/%1 (%2);deviceId=%3",
        };
        const int kind = userKind();
        if (kind < 0 || kind > 3)
            return QString();
        // The three values are inserted in one pass, so a "%1" inside one of them is not replaced
        // again. The text is then fixed for the run, even if the user kind changes.
        return QString::fromLatin1(formats[kind])
            .arg(GetClientVersion(), QSysInfo::prettyProductName(), GetDeviceId());
    });
}

QString GetDeviceInfo()
{
    const auto build = [](const QString &size) {
        return QStringLiteral("version=%1;device_type=win;resolution=%2;os_version=%3;cpu=%4;memory=%5")
            .arg(GetClientVersion(), size, QSysInfo::prettyProductName(), GetProcessorName(),
                 GetMemorySize());
    };
    // Without a screen (no GUI application yet) the text is not kept.
    const QString size = screenSize("*");
    // This return precedes the cache, so the "0*0" text cannot stick; the first call with a screen
    // fixes the resolution for later calls that have one.
    if (size.isEmpty())
        return build(QStringLiteral("0*0"));
    static CachedText cache;
    return cache.get([&] { return build(size); });
}

bool SetLocalSystemTime(qint64 msecsSinceEpoch)
{
    // Only the server time is logged, so the log shows what was asked for.
    LOG_INFO("[CLIENT] SetLocalSystemTime: the clock is not set (server time %lld)",
             static_cast<long long>(msecsSinceEpoch));
    return false;
}
