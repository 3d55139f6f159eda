// Extraction throughput: a zip of about 20 000 small files (200 MiB
// unpacked, written by bsdtar --format zip) extracted by the archive layer
// (platform/archive, as the download workers call it) and by bsdtar -xf,
// alternately: one warm-up of each, then three rounds unless given. Prints
// both medians and bsdtar's time over ours (at least 0.9 is the target).
//
//   extract_throughput [files] [rounds]
#include "ArchiveTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const qint64 kUnpackedBytes = 200LL * 1024 * 1024;

// Half random, half repeated text: deflate has real work both ways.
bool writeTree(const QString &root, int files)
{
    const int size = int(kUnpackedBytes / files);
    QRandomGenerator generator(7);
    QByteArray text;
    while (text.size() < size)
        text += "lesson unit courseware page audio image sticker ";
    for (int i = 0; i < files; ++i) {
        const QString folder = QString("%1/part%2/sub%3").arg(root).arg(i % 40).arg(i % 7);
        if (i < 280 && !QDir().mkpath(folder))
            return false;
        QByteArray data(size, Qt::Uninitialized);
        generator.fillRange(reinterpret_cast<quint32 *>(data.data()), size / 8);
        std::copy(text.constBegin(), text.constBegin() + (size - size / 8 * 4), data.begin() + size / 8 * 4);
        QFile f(QString("%1/file%2.dat").arg(folder).arg(i));
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return false;
    }
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds for one extraction into a fresh folder, or a negative value.
double ours(const QString &archive, const QString &target)
{
    QDir(target).removeRecursively();
    QElapsedTimer t;
    t.start();
    const bool ok = extractArchive(archive.toStdWString(), target.toStdWString(), nullptr);
    const double s = t.nsecsElapsed() / 1e9;
    return ok ? s : -1;
}

double bsdtar(const QString &tool, const QString &archive, const QString &target)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    QElapsedTimer t;
    t.start();
    const int rc = QProcess::execute(tool, { "-xf", archive, "-C", target });
    const double s = t.nsecsElapsed() / 1e9;
    return rc == 0 ? s : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 20000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const QString tool = QStandardPaths::findExecutable("bsdtar");
    if (tool.isEmpty()) {
        std::fprintf(stderr, "bsdtar not found (Debian libarchive-tools)\n");
        return 1;
    }
    QTemporaryDir tmp;
    const QString src = tmp.filePath("src");
    const QString archive = tmp.filePath("bench.zip");
    if (!writeTree(src, files)
        || QProcess::execute(tool, { "--format", "zip", "-cf", archive, "-C", src, "." }) != 0) {
        std::fprintf(stderr, "could not make the archive\n");
        return 1;
    }
    QDir(src).removeRecursively();
    std::printf("archive: %d files, %.1f MiB unpacked, %.1f MiB packed\n", files, kUnpackedBytes / 1048576.0,
                QFileInfo(archive).size() / 1048576.0);

    if (ours(archive, tmp.filePath("ours")) < 0 || bsdtar(tool, archive, tmp.filePath("tool")) < 0) {
        std::fprintf(stderr, "warm-up extraction failed\n");
        return 1;
    }
    std::vector<double> mine;
    std::vector<double> theirs;
    for (int r = 0; r < rounds; ++r) {
        const double a = ours(archive, tmp.filePath("ours"));
        const double b = bsdtar(tool, archive, tmp.filePath("tool"));
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "extraction failed in round %d\n", r + 1);
            return 1;
        }
        std::printf("round %d: platform/archive %.3f s, bsdtar %.3f s\n", r + 1, a, b);
        mine.push_back(a);
        theirs.push_back(b);
    }
    const double m = median(mine);
    const double t = median(theirs);
    std::printf("median: platform/archive %.3f s (%.1f MiB/s), bsdtar -xf %.3f s (%.1f MiB/s)\n", m,
                kUnpackedBytes / 1048576.0 / m, t, kUnpackedBytes / 1048576.0 / t);
    std::printf("bsdtar / platform/archive: %.2f (target at least 0.90)\n", t / m);
    return 0;
}
