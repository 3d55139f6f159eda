/*
 * Downloads a URL into a temporary file beside its target and renames it onto the target once the
 * transfer has succeeded. Download compares the caller's key with the one in the side file to
 * decide whether old bytes can be continued, then runTransfer makes one libcurl request, repeated
 * from zero if the answer does not fit. While libcurl runs, it calls onWrite and onProgress on the
 * same thread; both work on one Transfer record, in which checkAnswer settles how the answer
 * relates to the bytes on disk. The key is recorded before the transfer starts, so that a later
 * call can continue an interrupted one.
 */
#include "HttpDownloader.h"

#include "HandleCloser.h"
#include "IKXHttpCallback.h"
#include "KXCurlSetup.h"
#include "KXHelpers.h"
#include "KXLogMask.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kxHttp {

namespace {
// Applied unless the caller gives both a low-speed time and limit.
constexpr long kDefaultLowSpeedTime = 20;
// Together with the time above: libcurl gives up with 28 when the speed stays below 1000 bytes per
// second for 20 seconds.
constexpr long kDefaultLowSpeedLimit = 1000;

// Leaves `size` untouched on failure. A directory or device under that name counts as no file, so
// it is not taken for resumable bytes.
bool regularFileSize(const std::string &path, long long &size)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = static_cast<long long>(st.st_size);
    return true;
}

bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Writes the whole block; false on any error.
bool writeAll(int fd, const char *data, size_t size)
{
    // write() may take less than asked, so the loop moves on by what was taken: of 1000 bytes with
    // 600 written, the next round offers the last 400. An interrupted call is repeated; a result
    // of 0 counts as an error, or the loop could spin forever.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The first byte of a "Content-Range: bytes <first>-<last>/<size>" answer.
bool rangeStart(CURL *handle, long long &first)
{
    curl_header *header = nullptr;
    // Index 0 of request -1 is the first such header of the last answer, so after a redirect the
    // header of the final answer is read.
    if (curl_easy_header(handle, "Content-Range", 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header)
        return false;
    const char *value = header->value;
    while (*value == ' ')
        ++value;
    if (strncasecmp(value, "bytes", 5) != 0)
        return false;
    value += 5;
    while (*value == ' ')
        ++value;
    char *end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(value, &end, 10);
    if (end == value || *end != '-' || errno != 0)
        return false;
    first = parsed;
    return true;
}
} // namespace

// State of one transfer, shared with the write and progress functions. Lives
// on the download thread's stack for the duration of curl_easy_perform.
struct HttpDownloader::Transfer
{
    HttpDownloader *self = nullptr;
    CURL *handle = nullptr;
    // Borrowed from the HandleCloser in runTransfer; -1 when the file could not be opened.
    int fd = -1;
    bool resume = false;
    long long offset = 0; // bytes on disk before this transfer
    bool answerChecked = false;
    // Stays 0 until checkAnswer has read it from the handle.
    long status = 0;
    bool restart = false; // a resume answered from another offset
    time_t lastReport = 0;
};

HttpDownloader::HttpDownloader(UserType role, const std::string &userAgent, const std::string &deviceInfo)
    : m_role(role)
    , m_userAgent(userAgent)
    , m_deviceInfo(deviceInfo)
{
}

void HttpDownloader::log(const std::string &line) const
{
    // The pointer is atomic and may be replaced by another thread, so it is loaded once and that
    // copy is both tested and used.
    if (IKXHttpCallback *callback = m_callback)
        callback->onHttpLog(line);
}

bool HttpDownloader::TargetPath(const std::wstring &folder, const std::wstring &fileName,
                                std::wstring &target)
{
    // The name must name one entry inside the folder, nothing above or below it.
    if (folder.empty() || fileName.empty() || fileName == L"."
        || fileName.find_first_of(L"/\\") != std::wstring::npos || fileName.find(L"..") != std::wstring::npos
        || fileName.find(L'\0') != std::wstring::npos || folder.find(L'\0') != std::wstring::npos)
        return false;
    std::wstring dir = folder;
    std::replace(dir.begin(), dir.end(), L'\\', L'/');
    // A folder of "/" alone becomes empty here, and the separator added below makes the target
    // "/name" again.
    while (!dir.empty() && dir.back() == L'/')
        dir.pop_back();
    target = dir + L'/' + fileName;
    // Counted in wide characters, not in UTF-8 bytes: 259 pass, 260 do not. `target` has been
    // filled even when this returns false.
    return target.size() <= static_cast<size_t>(kMaxTargetChars);
}

int HttpDownloader::Download(const std::string &url, const std::wstring &folder, const std::wstring &fileName,
                             const std::string &resumeKey)
{
    // A URL that cannot be parsed passes this test, so that libcurl reports its own error for it.
    if (!HasAllowedScheme(url)) {
        log("[HTTPSDK] the url is neither http nor https, nothing downloaded");
        return CURLE_UNSUPPORTED_PROTOCOL;
    }
    std::wstring targetWide;
    if (!TargetPath(folder, fileName, targetWide)) {
        log("[HTTPSDK] the file name or the target path is not valid, nothing downloaded");
        return CURLE_WRITE_ERROR;
    }
    CreateDirectories(targetWide);
    const std::string target = WideToUtf8(targetWide);
    const std::string tempPath = target + ".fd";
    const std::string sidePath = target + ".fd.cfg";

    // A key that the side file cannot hold whole is never recorded, so it
    // never resumes (a cut key could match another download's).
    const bool keyUsable
        = !resumeKey.empty() && resumeKey.size() <= kMaxKeyBytes && resumeKey.find('\0') == std::string::npos;
    // Must be asked before the open below, whose O_CREAT would make the answer true in every case
    // where it succeeds.
    const bool sideExisted = exists(sidePath);
    // Opened without O_TRUNC, because the old key still has to be read.
    HandleCloser side(::open(sidePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));

    bool resume = false;
    long long offset = 0;
    if (keyUsable && sideExisted && side.isValid()) {
        char stored[kKeyField];
        long long tempSize = 0;
        // The full 1024 bytes must be there, so a side file shorter than 23 + 1024 = 1047 bytes
        // does not resume. The stored key ends at its first zero byte and must equal the caller's
        // key exactly; the temporary file must also exist, as its size becomes the offset.
        if (::pread(side.get(), stored, kKeyField, kKeyOffset) == static_cast<ssize_t>(kKeyField)
            && std::string(stored, strnlen(stored, kKeyField)) == resumeKey
            && regularFileSize(tempPath, tempSize)) {
            resume = true;
            offset = tempSize;
        }
    }
    if (resume) {
        side.close();
        log("[HTTPSDK] the breakpoint exists,resume download from breakpoint");
    } else {
        ::unlink(tempPath.c_str());
        // The old temporary file is removed before the new key is recorded. In the other order, a
        // stop between the two steps would leave another download's bytes under the new key, and
        // the next call would continue them.
        if (side.isValid()) {
            // The zero fill pads a short key and replaces a longer old one completely. With an
            // unusable key the field is written as zeros, which reads back as an empty key and so
            // matches no later one.
            char field[kKeyField] = {};
            if (keyUsable)
                std::memcpy(field, resumeKey.data(), resumeKey.size());
            if (::pwrite(side.get(), field, kKeyField, kKeyOffset) != static_cast<ssize_t>(kKeyField))
                log("[HTTPSDK] write breakpoint file failed");
        }
        side.close();
        log("[HTTPSDK] the breakpoint not exist, download the whole file");
    }

    // A cancel left from an earlier download is cleared here. m_quit keeps its value, so after
    // quit() a transfer stops at its first progress call.
    m_cancel = false;
    bool restart = false;
    int rc = runTransfer(url, tempPath, resume, offset, restart);
    if (restart) {
        // The bytes on disk cannot be continued from that answer: the whole
        // file is fetched again, into an emptied temporary file.
        log("[HTTPSDK] the server answered another range, download the whole file");
        // With `resume` false, checkAnswer accepts the answer before it can set `restart`, so
        // there is no third attempt.
        rc = runTransfer(url, tempPath, false, 0, restart);
    }

    // The temporary file was closed when runTransfer returned. The side file is removed after the
    // rename, so a failed rename still leaves a matching pair.
    if (rc == 0) {
        if (::rename(tempPath.c_str(), target.c_str()) != 0) {
            // Both files stay: the bytes are complete, and the next call
            // with the same key finds them.
            log(FormatString("[HTTPSDK] move the file onto the target failed, errno %d", errno));
            return CURLE_WRITE_ERROR;
        }
        ::unlink(sidePath.c_str());
    } else if (rc == 416) {
        ::unlink(tempPath.c_str());
        ::unlink(sidePath.c_str());
    }
    // After other failures both files stay. A download cancelled at 3000 bytes is continued from
    // byte 3000 by the next call with the same usable key.
    return rc;
}

// Makes one request and returns 0, a libcurl code or an HTTP status. `restart` is set when the
// bytes on disk do not fit the answer; the caller must look at it before it uses the result.
int HttpDownloader::runTransfer(const std::string &url, const std::string &tempPath, bool resume,
                                long long offset, bool &restart)
{
    restart = false;
    // A fresh start empties whatever an earlier download left behind.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (resume ? 0 : O_TRUNC);
    // A failed open does not end the call: the request still runs, and onWrite refuses the first
    // body block, which gives 23.
    HandleCloser file(::open(tempPath.c_str(), flags, 0644));
    if (!file.isValid())
        log("[HTTPSDK] open file failed");
    else if (resume)
        ::lseek(file.get(), 0, SEEK_END);

    CURL *h = curl_easy_init();
    if (!h)
        return CURLE_FAILED_INIT;

    Transfer t;
    t.self = this;
    t.handle = h;
    t.fd = file.get();
    t.resume = resume;
    // The size found by Download; it serves as the range start, as the value checked against
    // Content-Range and as the base of the progress figures.
    t.offset = resume ? offset : 0;
    // Starting from now holds the first report back until the clock shows a later second.
    t.lastReport = std::time(nullptr);

    // An offset of 1500 gives "1500-", from byte 1500 to the end of the file.
    const std::string range = resume ? FormatString("%lld-", offset) : std::string();
    // No login travels with a download, so a redirect may lead to another host.
    RedirectGuard redirects(url, false);
    long lowSpeedTime = kDefaultLowSpeedTime;
    long lowSpeedLimit = kDefaultLowSpeedLimit;
    if (m_lowSpeedTime > 0 && m_lowSpeedLimit > 0) {
        lowSpeedTime = m_lowSpeedTime;
        lowSpeedLimit = m_lowSpeedLimit;
    }
    // libcurl keeps the pointer to this list, not a copy, so it is freed after the transfer and
    // the handle are done.
    curl_slist *headers = nullptr;
    if (!m_deviceInfo.empty())
        headers = curl_slist_append(headers, ("X-DEVICE-INFO:" + m_deviceInfo).c_str());

    ApplySharedOptions(h, url, m_userAgent, redirects);
    ApplyDnsServers(h, m_dnsServers, m_callback);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, lowSpeedTime);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, lowSpeedLimit);
    // Progress calls are off by default; without this line onProgress would not run and cancel()
    // would have no effect.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &HttpDownloader::onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    if (resume)
        curl_easy_setopt(h, CURLOPT_RANGE, range.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &HttpDownloader::onWrite);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    if (headers)
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

    const std::string shownUrl = MaskSecrets(url);
    log(FormatString("[HTTPSDK] start http request ,the url is %s", shownUrl.c_str()));
    CURLcode performed = curl_easy_perform(h);
    log(FormatString("[HTTPSDK] finish http request ,the url is %s", shownUrl.c_str()));

    // An answer without a body was never seen by the write function.
    if (performed == CURLE_OK && !t.answerChecked && !checkAnswer(t))
        performed = CURLE_WRITE_ERROR;
    // Reads the status from the handle, so it must come before the cleanup. 206 counts as success
    // because a resumed download is answered with it.
    const int rc = TransferResult(h, performed, redirects, true);
    curl_easy_cleanup(h);
    curl_slist_free_all(headers);

    restart = t.restart;
    return rc;
}

// Once per transfer, before the first byte is written: a resume must be
// answered from the offset asked for, or the file would be corrupted.
bool HttpDownloader::checkAnswer(Transfer &t)
{
    // Set before the checks, so that a failed one is not repeated after the transfer.
    t.answerChecked = true;
    curl_easy_getinfo(t.handle, CURLINFO_RESPONSE_CODE, &t.status);
    if (!t.resume)
        return true;
    if (t.status == 200) {
        // The range was ignored and the whole file comes: start it from 0.
        log("[HTTPSDK] the server ignored the range, download the whole file");
        // Both calls are needed. After 1500 old bytes, truncating alone would leave the write
        // position at 1500, and the new file would begin with 1500 zero bytes.
        if (t.fd != -1 && (::ftruncate(t.fd, 0) != 0 || ::lseek(t.fd, 0, SEEK_SET) != 0))
            return false;
        // From here the transfer counts as a fresh one, and progress no longer adds the discarded
        // bytes.
        t.resume = false;
        t.offset = 0;
        return true;
    }
    if (t.status == 206) {
        long long first = -1;
        // If 1500 was asked for and "bytes 0-2999/3000" came, `first` is 0 and appending would
        // repeat the beginning. A missing or unreadable header is treated the same way.
        if (!rangeStart(t.handle, first) || first != t.offset) {
            t.restart = true;
            return false;
        }
    }
    // Other statuses, such as 404 or 416, pass here; onWrite drops their body, so the bytes on
    // disk stay as they were.
    return true;
}

size_t HttpDownloader::onWrite(char *data, size_t size, size_t count, void *transfer)
{
    auto *t = static_cast<Transfer *>(transfer);
    // Returning a number other than this one makes libcurl stop with 23; the zeros below rely on
    // that.
    const size_t bytes = size * count;
    if (!t->answerChecked && !t->self->checkAnswer(*t))
        return 0;
    if (t->status != 200 && t->status != 206) {
        // The error page is dropped; the transfer runs to its end so that
        // its result becomes the status.
        t->self->log(
            FormatString("[HTTPSDK] download error ,the error code is %d", static_cast<int>(t->status)));
        return bytes;
    }
    if (t->fd == -1)
        return 0;
    return writeAll(t->fd, data, bytes) ? bytes : 0;
}

int HttpDownloader::onProgress(void *transfer, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                               curl_off_t ulNow)
{
    auto *t = static_cast<Transfer *>(transfer);
    HttpDownloader *self = t->self;
    // Tested before the callback and the time, so that a cancel works without a callback and
    // between two reports. The nonzero return makes libcurl end with 42.
    if (self->m_cancel || self->m_quit) {
        self->log("[HTTPSDK] user cancel the download task,or the app quit");
        return 1;
    }
    IKXHttpCallback *callback = self->m_callback;
    // The total is 0 while the size is unknown, and neither a percentage nor a remaining time can
    // be worked out then.
    if (dlTotal == 0 || !callback)
        return 0;
    const time_t now = std::time(nullptr);
    // Whole seconds are compared, which limits reports to one per clock second.
    if (now <= t->lastReport)
        return 0;
    curl_off_t speed = 0;
    curl_easy_getinfo(t->handle, CURLINFO_SPEED_DOWNLOAD_T, &speed);
    const ProgressReport report = MakeReport(static_cast<double>(speed), static_cast<double>(t->offset),
                                             static_cast<double>(dlTotal), static_cast<double>(dlNow));
    t->lastReport = now;
    callback->onProgressCallback(report.speed, report.remaining, report.percent, report.total, report.now,
                                 static_cast<double>(ulTotal), static_cast<double>(ulNow));
    return 0;
}

// Percent covers the whole file, the remaining time this transfer alone. With offset 1000, total
// 3000, received 500 and speed 100, it gives 1500 of 4000, so "37" (37.5 cut), and 2500 / 100 = 25
// seconds, so "00:00:25".
HttpDownloader::ProgressReport HttpDownloader::MakeReport(double speed, double offset, double transferTotal,
                                                          double transferNow)
{
    ProgressReport r;
    r.total = offset + transferTotal;
    r.now = offset + transferNow;
    if (speed != 0) {
        r.percent = FormatString("%d", static_cast<int>(r.now / r.total * 100));
        double remaining = (transferTotal - transferNow) / speed;
        // Casts cut towards zero: 3725 seconds give 1 hour, then 125 left give 2 minutes and 5
        // seconds, "01:02:05".
        const int hours = static_cast<int>(remaining / 3600);
        remaining -= hours * 3600.0;
        const int minutes = static_cast<int>(remaining / 60);
        const int seconds = static_cast<int>(remaining - minutes * 60.0);
        r.remaining = FormatString("%02d:%02d:%02d", hours, minutes, seconds);
    }
    const char *unit = "B";
    double value = speed;
    // The limits are exclusive: a speed of 1024 shows as "1024.00 B/s", 1536 as "1.50 KB/s".
    if (speed > 1073741824.0) {
        unit = "G";
        value = speed / 1073741824.0;
    } else if (speed > 1048576.0) {
        unit = "MB";
        value = speed / 1048576.0;
    } else if (speed > 1024.0) {
        unit = "KB";
        value = speed / 1024.0;
    }
    r.speed = FormatString("%.2f %s/s", value, unit);
    return r;
}

} // namespace kxHttp
