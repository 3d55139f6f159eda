// Report upload: one archive (256 MiB unless given) sent to the school server
// on loopback over HTTPS, once by faultcourier (as the leftover of an earlier
// run, so nothing is packed) and once by the curl tool with the same form.
// Prints both times, both peak resident sizes (VmHWM, from wait4) and their
// ratios. faultcourier's time is also given without its designed 2000 ms
// start delay, which is what compares with curl.
//
//   faultcourier_upload [MiB]
//
// Targets: at most 1.2 times curl's time; peak memory that does not grow with
// the archive (within 2 times curl's).
#include "BenchFiles.h"
#include "SchoolServer.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {
struct Run
{
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
};

Run spawnAndWait(const QStringList &command)
{
    std::vector<QByteArray> storage;
    std::vector<char *> argv;
    for (const QString &arg : command)
        storage.push_back(arg.toLocal8Bit());
    for (QByteArray &arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    Run run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    struct rusage usage
    {
    };
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.peakMiB = usage.ru_maxrss / 1024.0; // kilobytes on Linux
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

int uploadsSeen(SchoolServer &server)
{
    return QJsonDocument::fromJson(server.request("GET", "/__logupload")).array().size();
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? std::atoll(argv[1]) : 256;
    SchoolServer server;
    if (!server.start(true)) {
        std::fprintf(stderr, "school server did not start\n");
        return 1;
    }
    QTemporaryDir cache, runtime, tmp, work;
    TempProgramDir program(QStringLiteral("faultcourier"));
    if (!program.isValid() || !cache.isValid() || !work.isValid()) {
        std::fprintf(stderr, "temporary folders\n");
        return 1;
    }
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    qputenv("CURL_CA_BUNDLE", server.caFile().toLocal8Bit());

    // The leftover of an earlier run, where faultcourier looks for it.
    const QString reports = cache.path() + "/TovrelStudent/reports";
    QDir().mkpath(reports);
    ::chmod(QFile::encodeName(cache.path() + "/TovrelStudent").constData(), 0700);
    ::chmod(QFile::encodeName(reports).constData(), 0700);
    const QString archive = reports + "/bench.zip";
    const QString curlCopy = work.filePath("bench.zip");
    if (!writeRandomFile(archive, mib * 1024 * 1024, 2026) || !QFile::copy(archive, curlCopy)) {
        std::fprintf(stderr, "cannot write the archive\n");
        return 1;
    }
    const QString url = server.httpsUrl();
    const Run courier = spawnAndWait({ program.program(), "-role=TovrelStudent", "-host=" + url, "-ua=bench",
                                       "-xdev=bench", "-name=unused", "-dns=" });
    const bool courierDelivered = courier.ok && uploadsSeen(server) == 1 && !QFile::exists(archive);
    const Run curl = spawnAndWait({ "curl", "-s", "-o", "/dev/null", "--fail", "-F", "device=windows", "-F",
                                    "file=@" + curlCopy, url + "/corvale/log/upload" });
    const bool curlDelivered = curl.ok && uploadsSeen(server) == 2;
    if (!courierDelivered || !curlDelivered) {
        std::fprintf(stderr, "upload failed: faultcourier %d, curl %d\n", courierDelivered, curlDelivered);
        return 1;
    }
    const double courierUpload = courier.seconds - 2.0;
    std::printf("archive                         %lld MiB\n", static_cast<long long>(mib));
    std::printf("faultcourier time               %.3f s (%.3f s without the 2 s start delay)\n",
                courier.seconds, courierUpload);
    std::printf("curl time                       %.3f s\n", curl.seconds);
    std::printf("time ratio                      %.2f (target <= 1.2)\n", courierUpload / curl.seconds);
    std::printf("faultcourier peak memory        %.1f MiB\n", courier.peakMiB);
    std::printf("curl peak memory                %.1f MiB\n", curl.peakMiB);
    std::printf("memory ratio                    %.2f (target <= 2)\n", courier.peakMiB / curl.peakMiB);
    return 0;
}
