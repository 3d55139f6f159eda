// Build tool: renders the rows of qml/art/manifest.tsv into PNG files and a
// resource bundle listing them under the prefix /Res.
//
// Usage: rasterart <manifest.tsv> <source root> <output folder> <output .qrc>
// A row: path under Res/, slice size "WxH" in design pixels, slice count (a
// vertical strip of that many slices; negative: a row), source SVG relative
// to the source root, optional label. Lines starting with "#" are comments.
// Every row must render at its size; any fault stops the build.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>
#include <cstdio>

namespace {

bool fail(const QString &text)
{
    std::fprintf(stderr, "rasterart: %s\n", qPrintable(text));
    return false;
}

bool renderRow(const QStringList &cols, const QString &sourceRoot, const QString &outDir, QString *path)
{
    if (cols.size() < 4)
        return fail(QStringLiteral("row needs path, size, slices and source: %1").arg(cols.join('\t')));
    *path = cols.at(0);
    if (path->contains(QLatin1String("..")) || QDir::isAbsolutePath(*path))
        return fail(QStringLiteral("path must stay under Res/: %1").arg(*path));
    const QStringList size = cols.at(1).split(QLatin1Char('x'));
    bool okW = false, okH = false, okN = false;
    const int w = size.value(0).toInt(&okW);
    const int h = size.value(1).toInt(&okH);
    const int count = cols.at(2).toInt(&okN);
    if (!okW || !okH || !okN || w <= 0 || h <= 0 || count == 0)
        return fail(QStringLiteral("bad size or slice count: %1").arg(cols.join('\t')));
    const int width = count < 0 ? w * -count : w;
    const int height = count > 0 ? h * count : h;

    QSvgRenderer svg(sourceRoot + QLatin1Char('/') + cols.at(3));
    if (!svg.isValid())
        return fail(QStringLiteral("cannot read %1").arg(cols.at(3)));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter, QRectF(0, 0, width, height));
    painter.end();

    const QString target = outDir + QLatin1Char('/') + *path;
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!image.save(target, "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(target));
    const QImage check(target);
    if (check.size() != QSize(width, height))
        return fail(QStringLiteral("%1 rendered at the wrong size").arg(*path));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: rasterart <manifest.tsv> <source root> <output folder> <output .qrc>\n");
        return 2;
    }
    const QString manifest = QString::fromLocal8Bit(argv[1]);
    const QString sourceRoot = QString::fromLocal8Bit(argv[2]);
    const QString outDir = QString::fromLocal8Bit(argv[3]);
    QFile in(manifest);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read %1").arg(manifest)) ? 0 : 1;

    QString qrc = QStringLiteral("<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/Res\">\n");
    QTextStream lines(&in);
    lines.setCodec("UTF-8");
    int rows = 0;
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QString path;
        if (!renderRow(line.split(QLatin1Char('\t')), sourceRoot, outDir, &path))
            return 1;
        qrc += QStringLiteral("    <file alias=\"%1\">%2/%1</file>\n").arg(path, outDir);
        ++rows;
    }
    qrc += QStringLiteral("</qresource>\n</RCC>\n");
    QSaveFile out(QString::fromLocal8Bit(argv[4]));
    if (!out.open(QIODevice::WriteOnly) || out.write(qrc.toUtf8()) < 0 || !out.commit())
        return fail(QStringLiteral("cannot write %1").arg(out.fileName())) ? 0 : 1;
    std::printf("rasterart: %d images\n", rows);
    return 0;
}
