#include "Faultcourier.h"

#include "ArchiveTool.h"
#include "ReportFiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <curl/curl.h>
#include <json/json.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace {

size_t appendReply(char *data, size_t size, size_t count, void *userdata)
{
    static_cast<std::string *>(userdata)->append(data, size * count);
    return size * count;
}

// The server confirmed: the reply is a JSON object whose "code" is the integer 0.
bool confirms(const std::string &reply)
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    Json::Value root;
    std::string errors;
    std::istringstream in(reply);
    try {
        if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject() || !root.isMember("code"))
            return false;
    } catch (const std::exception &) {
        return false; // nested beyond the reader's limit
    }
    // Only an integer counts: 0.0 or "0" do not; the unsigned form is read as
    // such, since one beyond the signed range would make the reader throw.
    const Json::Value &code = root["code"];
    if (code.type() == Json::intValue)
        return code.asLargestInt() == 0;
    return code.type() == Json::uintValue && code.asLargestUInt() == 0;
}

std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

bool isRealFolder(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct MimeFree
{
    void operator()(curl_mime *mime) const { curl_mime_free(mime); }
};
struct SlistFree
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

} // namespace

Faultcourier::Faultcourier(QObject *parent)
    : QObject(parent)
{
    parseArgs();
}

Faultcourier::~Faultcourier()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

void Faultcourier::parseArgs()
{
    const QStringList args = QCoreApplication::arguments();
    qDebug() << "argv: " << args;
    for (int i = 1; i < args.size(); ++i)
        qDebug() << "arg " << i << " :" << args.at(i);
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        auto value = [&arg](const char *key) { return arg.mid(int(qstrlen(key))); };
        if (arg.startsWith(QLatin1String("-role=")))
            m_role = value("-role=");
        else if (arg.startsWith(QLatin1String("-host=")))
            m_uploadUrl = value("-host=") + QStringLiteral("/corvale/log/upload");
        else if (arg.startsWith(QLatin1String("-ua=")))
            m_userAgent = value("-ua=");
        else if (arg.startsWith(QLatin1String("-xdev=")))
            m_deviceInfo = value("-xdev=");
        else if (arg.startsWith(QLatin1String("-name=")))
            m_name = value("-name=");
        else if (arg.startsWith(QLatin1String("-dns=")))
            m_dnsServers = value("-dns=");
    }
    packAndUpload();
}

bool Faultcourier::uploadIsHttps() const
{
    return m_uploadUrl.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool Faultcourier::packAndUpload()
{
    // An upload that could go out in clear (or nowhere) is not started, so
    // nothing may be packed and removed for it either.
    if (!uploadIsHttps()) {
        qDebug() << "upload refused: the host is not an https address";
        return true;
    }
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString logsDir = QDir::toNativeSeparators(appDir + QStringLiteral("/logs"));
    const QString dumpDir = QDir::toNativeSeparators(appDir + QStringLiteral("/crash_dump"));

    const QString reports
        = ReportFiles::reportsFolder(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                                     ReportFiles::safeRole(m_role));
    if (reports.isEmpty()) {
        qDebug() << "the reports folder is not a private folder of this user: nothing is sent";
        return true;
    }

    // What earlier runs could not deliver goes first, oldest first.
    for (const QString &leftover : ReportFiles::leftoverArchives(reports)) {
        if (upload(leftover))
            QFile::remove(leftover);
    }

    QStringList items;
    if (isRealFolder(logsDir))
        items << logsDir;
    if (isRealFolder(dumpDir))
        items << dumpDir;
    if (items.isEmpty())
        return true;

    const QString archive = QDir::toNativeSeparators(
        reports + QLatin1Char('/') + ReportFiles::safeName(m_name) + QStringLiteral(".zip"));
    const bool existedBefore = QFileInfo::exists(archive);
    const ReportFiles::Snapshot snapshot = ReportFiles::takeSnapshot(items);
    std::vector<std::wstring> itemList;
    for (const QString &item : items)
        itemList.push_back(wide(item));
    // The packer warns of what it passes over (links, FIFOs, sockets,
    // unreadable folders); the snapshot has none of it, and the check below
    // proves that every file it has is in the archive.
    const int packed = compressFiles(itemList, wide(archive), nullptr);
    if (packed == ArchiveTool::Warning && !snapshot.skipped.empty()) {
        QStringList skipped;
        for (const std::string &entry : snapshot.skipped)
            skipped << QString::fromStdString(entry);
        qWarning().noquote() << "faultcourier: not packed (not a regular file, or unreadable):"
                             << skipped.join(", ");
    }
    std::vector<size_t> confirmed;
    const bool packedAll = packed == ArchiveTool::Success || packed == ArchiveTool::Warning;
    if (!packedAll || !ReportFiles::archiveHoldsSnapshot(archive, snapshot, confirmed)) {
        // Nothing is removed: the files go with the next run.
        qDebug() << "packing failed with code" << packed << ": the folders stay";
        if (!existedBefore)
            QFile::remove(archive);
        return true;
    }
    ReportFiles::removePacked(snapshot, confirmed);
    if (upload(archive))
        QFile::remove(archive);
    return true;
}

bool Faultcourier::upload(const QString &archivePath)
{
    if (m_curl)
        return false;
    if (!uploadIsHttps())
        return false;
    {
        QFile file(archivePath);
        if (!QFileInfo(archivePath).isFile() || !file.open(QIODevice::ReadOnly))
            return false;
    }
    m_curl = curl_easy_init();
    if (!m_curl)
        return false;
    m_reply.clear();

    std::unique_ptr<curl_mime, MimeFree> form(curl_mime_init(m_curl));
    curl_mimepart *device = curl_mime_addpart(form.get());
    curl_mime_name(device, "device");
    curl_mime_data(device, "windows", CURL_ZERO_TERMINATED);
    // The file part is read from disk as it is sent, never held whole.
    curl_mimepart *file = curl_mime_addpart(form.get());
    curl_mime_name(file, "file");
    const CURLcode fileSet = curl_mime_filedata(file, QFile::encodeName(archivePath).constData());
    curl_mime_filename(file, QFileInfo(archivePath).fileName().toUtf8().constData());

    std::unique_ptr<curl_slist, SlistFree> headers;
    if (!m_deviceInfo.isEmpty())
        headers.reset(curl_slist_append(nullptr, ("X-DEVICE-INFO:" + m_deviceInfo.toUtf8()).constData()));

    const QByteArray url = m_uploadUrl.toUtf8();
    curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(m_curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, 60L);
    // Large dump sets take their time; only a stalled transfer is given up.
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1024L);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(m_curl, CURLOPT_DNS_CACHE_TIMEOUT, 10L);
    curl_easy_setopt(m_curl, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
    // Only a libcurl that resolves through c-ares takes DNS servers (Debian's
    // does not): elsewhere the list is not offered, and the system's resolver
    // is used.
    if (!m_dnsServers.isEmpty() && curl_version_info(CURLVERSION_NOW)->ares)
        curl_easy_setopt(m_curl, CURLOPT_DNS_SERVERS, m_dnsServers.toUtf8().constData());
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const char *bundle = std::getenv("CURL_CA_BUNDLE");
    if (bundle && *bundle)
        curl_easy_setopt(m_curl, CURLOPT_CAINFO, bundle);
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &appendReply);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &m_reply);
    curl_easy_setopt(m_curl, CURLOPT_REFERER, KX_REFERER_DOMAIN);
    curl_easy_setopt(m_curl, CURLOPT_MIMEPOST, form.get());
    const QByteArray userAgent = m_userAgent.toUtf8();
    if (!userAgent.isEmpty())
        curl_easy_setopt(m_curl, CURLOPT_USERAGENT, userAgent.constData());
    if (headers)
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode rc = fileSet == CURLE_OK ? curl_easy_perform(m_curl) : fileSet;
    long status = 0;
    if (rc == CURLE_OK)
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    qDebug() << "upload of" << QFileInfo(archivePath).fileName() << "ended:" << curl_easy_strerror(rc)
             << "status" << status;
    curl_easy_cleanup(m_curl);
    m_curl = nullptr;
    // A transfer that broke off is no confirmation, whatever part of a reply came.
    return rc == CURLE_OK && confirms(m_reply);
}
