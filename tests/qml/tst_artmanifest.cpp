// Every image path that the QML names has a row in qml/art/manifest.tsv, and
// every row is in the client's resources at its size.
#include "TovrelQmlResources.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QtTest>

namespace {

// One manifest row reduced to what the tests compare: the path under Res/ and the size of the
// whole image, not of one slice.
struct Row
{
    QString path;
    QSize size;
};

// A manifest that cannot be opened gives an empty list rather than an error, so a caller that
// needs rows has to check for them.
QList<Row> manifestRows()
{
    QList<Row> rows;
    QFile file(QStringLiteral(TOVREL_SOURCE_DIR "/qml/art/manifest.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cols = line.split(QLatin1Char('\t'));
        // value() gives an empty string for a missing column, so a short row ends up with zeros
        // instead of an out-of-range access.
        const QStringList slice = cols.value(1).split(QLatin1Char('x'));
        const int count = cols.value(2).toInt();
        const int w = slice.value(0).toInt();
        const int h = slice.value(1).toInt();
        // The sign of the count picks the direction: 120x40 with 4 is a column of 120x160, and
        // 30x40 with -3 is a row of 90x40. A count of 0 leaves the slice size as it is.
        rows.append({ cols.value(0), QSize(count < 0 ? w * -count : w, count > 0 ? h * count : h) });
    }
    return rows;
}

// Paths under Res/ that the QML and scripts name through the client's prefixes.
QSet<QString> namedPaths()
{
    QSet<QString> paths;
    static const QRegularExpression resource(
        QStringLiteral("\\b(?:ResourceUrl|ResourceLocal)\\s*\\+\\s*\"([^\"]+\\.(?:png|jpg|gif))\""));
    // The optional bracket also accepts an expression that closes just before the plus sign, such
    // as (x.OutlineUrl) + "a.png".
    static const QRegularExpression outline(
        QStringLiteral("\\bOutlineUrl\\)?\\s*\\+\\s*\"([^\"]+\\.(?:png|jpg|gif))\""));
    for (const QString &root :
         { QStringLiteral(TOVREL_SOURCE_DIR "/qml"), QStringLiteral(TOVREL_SOURCE_DIR "/vdgui/qml") }) {
        QDirIterator it(root, { QStringLiteral("*.qml"), QStringLiteral("*.js"), QStringLiteral("*.js.in") },
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = resource.globalMatch(text); m.hasNext();)
                paths.insert(m.next().captured(1));
            // The captured text is relative to Res/Outline/, while manifest paths are relative to
            // Res/, so the folder is put back before the two are compared.
            for (auto m = outline.globalMatch(text); m.hasNext();)
                paths.insert(QStringLiteral("Outline/") + m.next().captured(1));
        }
    }
    return paths;
}

} // namespace

class TestArtManifest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initTovrelQmlResources(); }

    void everyNamedImageHasARow()
    {
        QSet<QString> rows;
        for (const Row &row : manifestRows())
            rows.insert(row.path);
        QVERIFY(!rows.isEmpty());
        const QSet<QString> named = namedPaths();
        // A path known to be in use proves that the scan matched something. With an empty set the
        // loop below would pass without checking a single image.
        QVERIFY(named.contains(QStringLiteral("loading/plane.png")));
        for (const QString &path : named)
            QVERIFY2(rows.contains(path), qPrintable(path + QStringLiteral(" has no manifest row")));
    }

    void everyRowRendersAtItsSize()
    {
        for (const Row &row : manifestRows()) {
            const QImage image(QStringLiteral(":/Res/") + row.path);
            QVERIFY2(!image.isNull(), qPrintable(row.path));
            QCOMPARE(image.size(), row.size);
        }
    }
};

QTEST_GUILESS_MAIN(TestArtManifest)
#include "tst_artmanifest.moc"
