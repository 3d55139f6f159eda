// Download throughput: one file (256 MiB unless given) served by Debian's
// nginx on loopback, fetched with kxHttp's Download and with the curl tool,
// alternately, three rounds unless given. Prints both throughputs, their
// ratio and the largest resident size of this process before and after the
// downloads, which stays flat because the file is streamed to disk.
//
//   download_throughput [MiB] [rounds]
#include "BenchFiles.h"
#include "IKXHttpCallback.h"
#include "IKXHttpInterface.h"
#include "NginxServer.h"
#include "TestEnv.h"
#include "kxHttps.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {
// A client sets a callback; the reports are counted, not shown.
class CountingCallback : public kxHttp::IKXHttpCallback
{
public:
    void onProgressCallback(const std::string &, const std::string &, const std::string &, double, double,
                            double, double) override
    {
        ++reports;
    }
    int reports = 0;
};

double maxRssMiB()
{
    struct rusage usage
    {
    };
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

double mean(const std::vector<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / values.size();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 256;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    const qint64 size = mib * 1024 * 1024;

    QTemporaryDir served;
    QTemporaryDir out;
    if (!served.isValid() || !out.isValid() || !writeRandomFile(served.filePath("big.bin"), size, 2024)) {
        std::fprintf(stderr, "cannot write the %lld MiB file\n", mib);
        return 1;
    }
    NginxServer nginx(served.path());
    if (!nginx.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(nginx.errorText()));
        return 1;
    }
    const QString url = nginx.url("/files/big.bin");
    const QString ours = out.filePath("big.bin");
    const QString theirs = out.filePath("curl.bin");

    kxHttp::IKXHttpInterface *object = kxHttp::CreateObject();
    CountingCallback callback;
    object->SetCallback(&callback);

    std::printf("%lld MiB from nginx on 127.0.0.1, %d rounds\n", mib, rounds);
    const double rssBefore = maxRssMiB();
    std::vector<double> downloadRates, curlRates;
    for (int round = 1; round <= rounds; ++round) {
        QFile::remove(ours);
        QElapsedTimer clock;
        clock.start();
        const int rc
            = object->Download(url.toStdString(), out.path().toStdWString(), L"big.bin", std::string(), 0, 0);
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (rc != 0 || QFileInfo(ours).size() != size) {
            std::fprintf(stderr, "Download failed: %d\n", rc);
            return 1;
        }
        downloadRates.push_back(mib / seconds);

        // curl's own transfer time, so that its process start does not count.
        QFile::remove(theirs);
        QProcess curl;
        curl.start("curl", { "-s", "-S", "--noproxy", "*", "-o", theirs, "-w", "%{time_total}", url });
        if (!curl.waitForFinished(600000) || curl.exitCode() != 0 || QFileInfo(theirs).size() != size) {
            std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
            return 1;
        }
        const double curlSeconds = curl.readAllStandardOutput().trimmed().toDouble();
        curlRates.push_back(mib / curlSeconds);
        std::printf("round %d: Download %8.1f MiB/s (%.3f s)   curl %8.1f MiB/s (%.3f s)\n", round,
                    downloadRates.back(), seconds, curlRates.back(), curlSeconds);
    }
    const double rssAfter = maxRssMiB();
    const bool same = TestEnv::fileMd5(ours) == TestEnv::fileMd5(theirs)
        && TestEnv::fileMd5(ours) == TestEnv::fileMd5(served.filePath("big.bin"));
    kxHttp::FreeObject(object);

    std::printf("mean: Download %.1f MiB/s, curl %.1f MiB/s, ratio %.3f\n", mean(downloadRates),
                mean(curlRates), mean(downloadRates) / mean(curlRates));
    std::printf("max RSS of this process: %.1f MiB before the downloads, %.1f MiB after (file %lld MiB)\n",
                rssBefore, rssAfter, mib);
    std::printf("progress reports: %d; files identical: %s\n", callback.reports, same ? "yes" : "NO");
    return same ? 0 : 1;
}
