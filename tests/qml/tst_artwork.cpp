/*
 * Holds the art manifest against both of its users: the compiled-in resources and the source text
 * that names images. One test decodes each listed file from :/Res/, compares its size and samples
 * it for more than one colour. The other collects image paths from QML, scripts and C++ with
 * regular expressions and looks for each in the manifest. Both start from manifestRows(), and
 * paths are compared as plain strings relative to Res/, so the scanners must add any folder that
 * the source leaves to a prefix.
 */
#include "TovrelQmlResources.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {
struct Row
{
    QString path;
    QSize size; // of the whole file
};

QList<Row> manifestRows()
{
    QList<Row> rows;
    QFile file(QStringLiteral(TOVREL_ART_MANIFEST));
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    // Splitting on the newline leaves an empty last element when the file ends with one; the
    // blank-line check drops it.
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const QStringList cells = line.split('\t');
        const QStringList size = cells.value(1).split('x');
        const int slices = cells.value(2).toInt();
        const QSize slice(size.value(0).toInt(), size.value(1).toInt());
        // A positive count stacks slices downwards and a negative one sets them side by side:
        // 30x40 with -3 becomes 90x40. A count of 0, or one that does not parse, gives width 0,
        // which no decoded image can equal.
        rows << Row { cells.value(0),
                      slices > 0 ? QSize(slice.width(), slice.height() * slices)
                                 : QSize(slice.width() * -slices, slice.height()) };
    }
    return rows;
}

// Image paths written as literals: "<folders>/<name>.<image extension>".
QSet<QString> literalImagePaths(const QString &root, const QStringList &filters)
{
    // The path must start right after the opening quote and hold no colon, so "qrc:/a.png" is
    // passed over. Folders are optional, and only the parts after the first may contain dots. The
    // closing character may be a slash as well as a quote, so "a/b.png/x" still yields a/b.png.
    static const QRegularExpression literal(
        QStringLiteral("\"([A-Za-z0-9_\\-]+(?:/[A-Za-z0-9_\\-\\.]+)*\\.(?:png|jpg|jpeg|gif|ico|bmp))[\"/]"));
    QSet<QString> paths;
    QDirIterator it(root, filters, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The outline's pages name their pictures under OutlineUrl (Res/Outline/).
        const QString prefix = f.fileName().contains(QLatin1String("/OutlineWindow/"))
            ? QStringLiteral("Outline/")
            : QString();
        auto matches = literal.globalMatch(QString::fromUtf8(f.readAll()));
        while (matches.hasNext())
            paths.insert(prefix + matches.next().captured(1));
    }
    return paths;
}

// Paths that the shared components name through the client's prefixes
// ("ResourceUrl + ..." under Res/, "OutlineUrl + ..." under Res/Outline/).
QSet<QString> prefixedImagePaths(const QString &root)
{
    // Only a literal joined directly to the prefix is found; a path built from a variable leaves
    // nothing to capture. The two patterns are kept apart because their captures are relative to
    // different folders.
    static const QRegularExpression resource(
        QStringLiteral("\\b(?:ResourceUrl|ResourceLocal)\\s*\\+\\s*\"([^\"]+\\.(?:png|jpg|gif))\""));
    static const QRegularExpression outline(
        QStringLiteral("\\bOutlineUrl\\)?\\s*\\+\\s*\"([^\"]+\\.(?:png|jpg|gif))\""));
    QSet<QString> paths;
    QDirIterator it(root, { QStringLiteral("*.qml"), QStringLiteral("*.js"), QStringLiteral("*.js.in") },
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = resource.globalMatch(text); m.hasNext();)
            paths.insert(m.next().captured(1));
        for (auto m = outline.globalMatch(text); m.hasNext();)
            paths.insert(QStringLiteral("Outline/") + m.next().captured(1));
    }
    return paths;
}
} // namespace

class TestArtwork : public QObject
{
    Q_OBJECT
private slots:
    // Runs before the other slots, so the resources are registered by the time an image is opened
    // from :/Res/.
    void initTestCase() { initTovrelQmlResources(); }
    void everyRowInResourcesAtItsSize();
    void everyNamedImageHasARow();
};

void TestArtwork::everyRowInResourcesAtItsSize()
{
    const QList<Row> rows = manifestRows();
    // Without this check a manifest that is missing or empty would pass, as the loop would have no
    // rows to test.
    QVERIFY(!rows.isEmpty());
    for (const Row &row : rows) {
        const QImage image(QStringLiteral(":/Res/") + row.path);
        QVERIFY2(!image.isNull(), qPrintable(row.path));
        QVERIFY2(
            image.size() == row.size,
            qPrintable(QStringLiteral("%1: %2x%3").arg(row.path).arg(image.width()).arg(image.height())));
        // Drawn, not empty: more than one colour.
        const QRgb first = image.pixel(0, 0);
        bool varied = false;
        // Every third pixel in both directions is sampled, and both loops stop at the first
        // difference. pixel() includes alpha, so a change in transparency alone counts as
        // variation, while detail that falls wholly between the samples does not.
        for (int y = 0; y < image.height() && !varied; y += 3) {
            for (int x = 0; x < image.width() && !varied; x += 3)
                varied = image.pixel(x, y) != first;
        }
        QVERIFY2(varied, qPrintable(row.path));
    }
}

void TestArtwork::everyNamedImageHasARow()
{
    QSet<QString> rows;
    for (const Row &row : manifestRows())
        rows.insert(row.path);
    QSet<QString> named = literalImagePaths(QStringLiteral(TOVREL_QML_SOURCE), { "*.qml", "*.js" });
    // The owners of the windows name images too (SetBtnOkPath and the like).
    named += literalImagePaths(QStringLiteral(TOVREL_CLIENT_SOURCE), { "*.cpp" });
    // The shared components (vdgui/qml) name theirs through the prefixes.
    named += prefixedImagePaths(QStringLiteral(TOVREL_VDGUI_QML_SOURCE));
    // These known paths show that the scans still match. If a pattern or a root stopped working,
    // the set would shrink and the check below would pass more easily.
    QVERIFY(named.contains("ClassWindow/CommonPopup/popup_box_big.png"));
    QVERIFY(named.contains("loading/plane.png"));
    QVERIFY(named.contains("Outline/placeholder.png"));
    // All missing paths are gathered before failing, so one run reports the whole list. Sorting
    // makes the message stable, because a QSet has no fixed order.
    QStringList missing;
    for (const QString &path : named) {
        if (!rows.contains(path))
            missing << path;
    }
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable("no manifest row for: " + missing.join(", ")));
}

QTEST_GUILESS_MAIN(TestArtwork)
#include "tst_artwork.moc"
