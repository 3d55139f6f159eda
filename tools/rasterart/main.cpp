// rasterart <manifest.tsv> <art folder> <output folder> [--qrc FILE] [--tango DIR]
// Renders every row of the manifest into <output folder>/<path>, rows in
// parallel, and with --qrc writes a resource file that serves them under
// ":/Res/". Exit code 0 when every row rendered, 1 otherwise.
#include "ArtRow.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QtConcurrent>

#include <cstdio>

int main(int argc, char **argv)
{
    // Must precede the application object, which picks its platform plugin on construction;
    // "offscreen" needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString qrc;
    QString tango = QStringLiteral("/usr/share/icons/Tango");
    // Erasing an option with its value moves the next argument to i, so i stays put. An option
    // without a value is left in place and counted as positional.
    for (int i = 0; i + 1 < args.size();) {
        if (args.at(i) == QLatin1String("--qrc")) {
            qrc = args.at(i + 1);
            args.erase(args.begin() + i, args.begin() + i + 2);
        } else if (args.at(i) == QLatin1String("--tango")) {
            tango = args.at(i + 1);
            args.erase(args.begin() + i, args.begin() + i + 2);
        } else {
            ++i;
        }
    }
    if (args.size() != 3) {
        std::fprintf(
            stderr,
            "usage: rasterart <manifest.tsv> <art folder> <output folder> [--qrc FILE] [--tango DIR]\n");
        return 2;
    }
    QString error;
    const QList<ArtRow> rows = readManifest(args.at(0), &error);
    // Tests the error text, not the row count, so a manifest without rows is accepted.
    if (!error.isEmpty()) {
        std::fprintf(stderr, "rasterart: %s\n", qPrintable(error));
        return 1;
    }
    const QString artDir = args.at(1);
    const QString outDir = QDir(args.at(2)).absolutePath();
    struct Job
    {
        // Each worker writes only its own job's failure, so no lock is needed.
        ArtRow row;
        QString failure;
    };
    QVector<Job> jobs;
    for (const ArtRow &row : rows)
        jobs.append({ row, QString() });
    // Blocks until every row is done, which keeps the captured references valid and lets the loop
    // below read the results in manifest order.
    QtConcurrent::blockingMap(jobs,
                              [&](Job &job) { job.failure = renderRow(job.row, artDir, tango, outDir); });
    bool failed = false;
    for (const Job &job : jobs) {
        if (!job.failure.isEmpty()) {
            std::fprintf(stderr, "rasterart: %s\n", qPrintable(job.failure));
            failed = true;
        }
    }
    // Stops before the resource file, which would otherwise list images that were not written.
    if (failed)
        return 1;

    if (!qrc.isEmpty()) {
        const QDir qrcDir = QFileInfo(qrc).absoluteDir();
        QByteArray text = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/Res\">\n";
        // The alias is the manifest path, the content a path relative to the .qrc's folder: with
        // /b/art.qrc and output in /b/out, x.png is listed as out/x.png.
        for (const ArtRow &row : rows) {
            text += "    <file alias=\"" + row.path.toHtmlEscaped().toUtf8() + "\">"
                + qrcDir.relativeFilePath(outDir + QLatin1Char('/') + row.path).toHtmlEscaped().toUtf8()
                + "</file>\n";
        }
        text += "</qresource>\n</RCC>\n";
        QSaveFile file(qrc);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
            std::fprintf(stderr, "rasterart: cannot write %s\n", qPrintable(qrc));
            return 1;
        }
    }
    std::printf("rasterart: %d images\n", int(rows.size()));
    return 0;
}
