/*
 * Reports updater events to a server as JSON over HTTPS. The constructor collects details of the
 * machine once and stores them as properties of a common object. onAddRecord() queues an event and
 * at once calls onSendRecord(), which takes one record from the front, wraps it with the common
 * values and posts it through postEvent(). The post blocks the caller, and a failed record returns
 * to the queue with a retry count inside it.
 */
#include "HttpRecord.h"

#include "UpdaterHelpers.h"
#include "UpdaterLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QScreen>
#include <QSysInfo>
#include <QThread>

#include <curl/curl.h>
#include <unistd.h>

namespace {
QString cpuName()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
        }
    }
    return QStringLiteral("Unknow CPU Name");
}

QString cpuFrequency()
{
    QFile f(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"));
    if (f.open(QIODevice::ReadOnly)) {
        // The kernel gives this value in kHz, so dividing by a million yields GHz: 3600000 becomes
        // "3.60".
        const double khz = f.readAll().trimmed().toDouble();
        if (khz > 0)
            return QString::number(khz / 1e6, 'f', 2);
    }
    return QStringLiteral("0.00");
}

QString memorySize()
{
    // The size is rounded to whole gigabytes before it is printed with two decimals, so 15.46
    // becomes "15.00 GB". If one sysconf call fails with -1, the product is negative and the
    // result is empty.
    const double bytes = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
    return bytes > 0 ? QString::asprintf("%.2f GB", double(qRound64(bytes / (1024.0 * 1024 * 1024))))
                     : QString();
}

QString deviceId()
{
    // Only a hash of the machine's id is reported, not the id itself. The 20 bytes of SHA-1 make
    // 28 Base64 characters.
    return QString::fromLatin1(
        QCryptographicHash::hash(QSysInfo::machineUniqueId(), QCryptographicHash::Sha1).toBase64());
}

QString resolution()
{
    // Screens exist only under a QGuiApplication. With a plain QCoreApplication the cast gives
    // null and the resolution stays empty.
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::primaryScreen()
        : nullptr;
    return screen ? QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height())
                  : QString();
}

// Called by libcurl for each piece of the reply. It must return the number of bytes it was given,
// as any other value makes libcurl abort the transfer.
size_t appendReply(char *data, size_t size, size_t count, void *buffer)
{
    static_cast<QByteArray *>(buffer)->append(data, int(size * count));
    return size * count;
}
} // namespace

HttpRecord::HttpRecord(QString userAgent, QString deviceInfo, QString baseAddress)
    : m_deviceInfo(std::move(deviceInfo))
    , m_userAgent(std::move(userAgent))
    , m_baseAddress(std::move(baseAddress))
    , m_common(new RecordCommonData)
{
    const QList<QPair<const char *, QString>> values = {
        { "client", QString() },
        { "cpu", cpuName() },
        { "memory", memorySize() },
        { "device_id", deviceId() },
        { "resolution", resolution() },
        { "cpu_frequency", cpuFrequency() },
        { "client_version", QCoreApplication::applicationVersion() },
        // The server groups the client's events by this value; the client sends the same.
        { "$os", QStringLiteral("windows") },
        { "$os_version", QStringLiteral("unknown") },
        { "$os_name", QSysInfo::prettyProductName() },
        { "$network_type", QStringLiteral("unknown") },
        { "$carrier", QStringLiteral("unknown") },
    };
    // setProperty() keeps a name that the class does not declare as a dynamic property, and
    // onSendRecord() lists only those. A name declared with Q_PROPERTY would be missing from the
    // envelope.
    for (const auto &v : values)
        m_common->setProperty(v.first, v.second);
}

HttpRecord::~HttpRecord()
{
    delete m_common;
}

void HttpRecord::onAddRecord(QString jsonEvent)
{
    // Text that does not parse as a JSON object becomes an empty record, which is still queued and
    // sent.
    m_queue.append(QJsonDocument::fromJson(jsonEvent.toUtf8()).object());
    // This sends the front of the queue, which is an earlier failed record if one is waiting, and
    // not necessarily the event just added.
    onSendRecord();
}

void HttpRecord::onSendRecord()
{
    if (m_queue.isEmpty())
        return;
    QJsonObject record = m_queue.takeFirst();
    QJsonObject envelope;
    for (const QByteArray &name : m_common->dynamicPropertyNames())
        envelope.insert(QString::fromLatin1(name), m_common->property(name.constData()).toString());
    envelope.insert(QStringLiteral("data"), record);
    // The presence of the key alone decides the event name; its value, even false, does not
    // matter.
    envelope.insert(QStringLiteral("eventName"),
                    record.contains(QStringLiteral("update_result_success"))
                        ? QStringLiteral("client_update_result")
                        : QStringLiteral("client_update"));
    // Milliseconds since 1970 are far below 2^53, so a double holds them exactly.
    envelope.insert(QStringLiteral("eventTime"), double(QDateTime::currentMSecsSinceEpoch()));
    const QByteArray text = QJsonDocument(envelope).toJson(QJsonDocument::Indented);
    ulog(QStringLiteral("[SNTAPI] Event: ") + QString::fromUtf8(text));
    const int result = postEvent(text);
    ulog(QStringLiteral("[REVAPI] retCode: %1").arg(result));
    if (result != 0) {
        // The count goes 0, 1, 2, 3 over the first three failures, and a fourth failure drops the
        // record, so it is posted four times at most. The record joins the back of the queue and
        // waits there for a later call of this method.
        const int retried = record.value(QStringLiteral("RetriedTime")).toInt();
        if (retried < 3) {
            record.insert(QStringLiteral("RetriedTime"), retried + 1);
            m_queue.append(record);
        }
    }
}

// Returns 0 only for HTTP status 200. A failed transfer gives libcurl's own error code, such as 7
// when it cannot connect, and another status is returned as it is, so even 204 counts as a failure
// and leads to a retry.
int HttpRecord::postEvent(const QByteArray &eventText)
{
    CURL *curl = curl_easy_init();
    if (!curl)
        return CURLE_FAILED_INIT;
    curl_slist *headers = nullptr;
    if (!m_deviceInfo.isNull())
        headers = curl_slist_append(headers, ("X-DEVICE-INFO:" + m_deviceInfo.toUtf8()).constData());
    headers = curl_slist_append(headers, "Content-Type: application/json");
    const QByteArray url = m_baseAddress.toUtf8() + "/track/nonAuthentic/addEvent";
    const QByteArray ua = m_userAgent.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Events hold the machine's details: never sent in clear, redirects included.
    setHttpsOnly(curl);
    curl_easy_setopt(curl, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
    // This limit covers the whole transfer including the connection, and so bounds how long the
    // caller waits.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps only the pointer to the body, so eventText must stay unchanged until the
    // transfer has ended.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, eventText.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(eventText.size()));
    curl_easy_setopt(curl, CURLOPT_REFERER, TOVREL_UPDATER_REFERER);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!m_userAgent.isNull())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, ua.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &m_reply);
    long status = 0;
    // The status means something only when the transfer itself succeeded, so the transfer code is
    // checked first.
    const CURLcode rc = performAndFree(curl, headers, &status);
    if (rc != CURLE_OK)
        return int(rc);
    return status == 200 ? 0 : int(status);
}
