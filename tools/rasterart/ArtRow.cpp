/*
 * Turns manifest rows into image files. readManifest() checks the tab-separated text and yields
 * one ArtRow per usable line. renderRow() then loads that row's SVG, parses it as a DOM, draws the
 * slices one by one into a single sheet and saves it. A slice comes either from its own state
 * element or from one shared drawing that may be recoloured. Failures travel as text, through an
 * error pointer or the return value, and renderRow() keeps its working data in locals, so rows can
 * run in parallel.
 */
#include "ArtRow.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>

// The sign of slices picks the direction: a 10x20 slice with 4 gives a 10x80 column, with -4 a
// 40x20 row.
QSize ArtRow::imageSize() const
{
    const int n = qAbs(slices);
    return slices > 0 ? QSize(slice.width(), slice.height() * n) : QSize(slice.width() * n, slice.height());
}

// *error is written only on failure, so pass in an empty string: an empty list alone may just mean
// a manifest without rows.
QList<ArtRow> readManifest(const QString &path, QString *error)
{
    QList<ArtRow> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression sizeRe(QStringLiteral("^(\\d+)x(\\d+)$"));
    for (int i = 0; i < lines.size(); ++i) {
        const QString text = lines.at(i).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        // Splits the untrimmed line, since trimming first would drop empty cells at the ends and
        // shift or lose columns.
        const QStringList cells = lines.at(i).split(QLatin1Char('\t'));
        ArtRow row;
        row.line = i + 1;
        bool ok = cells.size() >= 4 && cells.size() <= 5;
        const QRegularExpressionMatch size
            = ok ? sizeRe.match(cells.at(1).trimmed()) : QRegularExpressionMatch();
        if (ok && size.hasMatch()) {
            row.path = cells.at(0).trimmed();
            row.slice = QSize(size.captured(1).toInt(), size.captured(2).toInt());
            // toInt() overwrites ok, so a count that is no number is caught by the check below.
            row.slices = cells.at(2).trimmed().toInt(&ok);
            row.source = cells.at(3).trimmed();
            // value() gives an empty string when the optional fifth cell is absent, where at()
            // would be out of range.
            row.label = cells.value(4).trimmed();
        } else {
            ok = false;
        }
        // Any ".." in the path is refused, even inside a name such as "a..b.png". A size of 0, or
        // one too large for int (which converts to 0), counts as an empty slice.
        if (!ok || row.slices == 0 || row.path.isEmpty() || row.path.contains(QLatin1String(".."))
            || row.slice.isEmpty() || row.source.isEmpty()) {
            *error = QStringLiteral("%1:%2: malformed row").arg(path).arg(i + 1);
            return {};
        }
        // Two rows with one path would write the same file, possibly at the same time from
        // different threads.
        for (const ArtRow &earlier : rows) {
            if (earlier.path == row.path) {
                *error = QStringLiteral("%1:%2: %3 is named twice").arg(path).arg(i + 1).arg(row.path);
                return {};
            }
        }
        rows << row;
    }
    return rows;
}

namespace {

// "tango:actions/go-next" becomes tangoDir/scalable/actions/go-next.svg. An empty result means
// either a failed read, with *error set, or an empty file, with *error untouched.
QString readSvg(const ArtRow &row, const QString &artDir, const QString &tangoDir, QString *error)
{
    QString file;
    if (row.source.startsWith(QLatin1String("tango:")))
        file = tangoDir + QStringLiteral("/scalable/") + row.source.mid(6) + QStringLiteral(".svg");
    else
        file = artDir + QLatin1Char('/') + row.source;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("line %1: cannot read %2").arg(row.line).arg(file);
        return QString();
    }
    QString text = QString::fromUtf8(f.readAll());
    // The label lands inside XML, so "A & B" has to go in as "A &amp; B" or the document would no
    // longer parse.
    QString label = row.label.toHtmlEscaped();
    text.replace(QStringLiteral("{label}"), label);
    return text;
}

// Hand-drawn slices are the elements with the ids state0, state1, ...
void collectStates(const QDomElement &element, QList<QDomElement> &states)
{
    static const QRegularExpression stateId(QStringLiteral("^state\\d+$"));
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (stateId.match(child.attribute(QStringLiteral("id"))).hasMatch())
            states << child;
        // Descends into matching elements too, so the list is in document order with states at any
        // depth.
        collectStates(child, states);
    }
}

// Maps the whole drawing onto a transparent image of the given size; a null image tells the caller
// that the SVG is invalid.
QImage renderSvg(const QByteArray &svg, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return QImage();
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// The state that the providers cut for slice `index` of `count` when the
// artwork draws only the normal one: hovered lighter, pressed darker and one
// pixel down, disabled grey at half opacity.
QImage derivedState(const QImage &normal, int index)
{
    // Plain ARGB32 rather than premultiplied, because the loop below reads and writes raw pixels
    // as unscaled colour plus alpha.
    QImage out(normal.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const QImage src = normal.convertToFormat(QImage::Format_ARGB32);
    const int shift = index == 2 ? 1 : 0;
    // The bound keeps y + shift inside the image: at height 20 the pressed state copies rows 0 to
    // 18 into 1 to 19 and leaves row 0 transparent.
    for (int y = 0; y + shift < src.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(y + shift));
        for (int x = 0; x < src.width(); ++x) {
            QColor c = QColor::fromRgba(in[x]);
            switch (index) {
            case 1:
                c = c.lighter(115);
                break;
            case 2:
                c = c.darker(115);
                break;
            case 3: {
                const int g = qGray(c.rgb());
                c = QColor(g, g, g, c.alpha() / 2);
                break;
            }
            default:
                break;
            }
            dst[x] = c.rgba();
        }
    }
    return out;
}

bool writeImage(const QImage &image, const QString &path, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool ico = path.endsWith(QLatin1String(".ico"), Qt::CaseInsensitive);
    // QSaveFile replaces the target only on commit(), so a failed save leaves an earlier file
    // intact. The format is named because a device gives save() no file suffix to go by.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, ico ? "ICO" : "PNG") || !file.commit()) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

} // namespace

QString renderRow(const ArtRow &row, const QString &artDir, const QString &tangoDir, const QString &outDir)
{
    QString error;
    const QString svg = readSvg(row, artDir, tangoDir, &error);
    if (svg.isEmpty())
        return error.isEmpty() ? QStringLiteral("line %1: empty source").arg(row.line) : error;
    QDomDocument document;
    if (!document.setContent(svg, false))
        return QStringLiteral("line %1: %2 is no XML").arg(row.line).arg(row.source);
    QList<QDomElement> states;
    collectStates(document.documentElement(), states);

    const int count = qAbs(row.slices);
    QImage sheet(row.imageSize(), QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    QImage normal;
    for (int i = 0; i < count; ++i) {
        QImage slice;
        if (!states.isEmpty()) {
            // Only state<i> stays in the document for slice i.
            QDomDocument copy = document.cloneNode(true).toDocument();
            // The clone above is deep because QDom copies share their nodes; removing states from
            // a plain copy would strip them from the document that later slices need.
            QList<QDomElement> copyStates;
            collectStates(copy.documentElement(), copyStates);
            bool found = false;
            for (QDomElement &state : copyStates) {
                if (state.attribute(QStringLiteral("id")) == QStringLiteral("state%1").arg(i))
                    found = true;
                else
                    state.parentNode().removeChild(state);
            }
            // With 8 slices the source needs state0 to state7; states with higher numbers are
            // simply removed from each copy.
            if (!found)
                return QStringLiteral("line %1: %2 has no state%3").arg(row.line).arg(row.source).arg(i);
            slice = renderSvg(copy.toByteArray(), row.slice);
        } else {
            // Rendered once and reused by the later slices.
            if (normal.isNull())
                normal = renderSvg(document.toByteArray(), row.slice);
            // Only sheets of four, column or row, get derived states; other counts repeat the same
            // picture. Slice 0 returns an error if the drawing is null, so derivedState() gets a
            // real image.
            slice = (count == 4 && i > 0) ? derivedState(normal, i) : normal;
        }
        if (slice.isNull())
            return QStringLiteral("line %1: %2 does not render").arg(row.line).arg(row.source);
        // For a 10x20 slice, index 2 goes to (0, 40) in a column and to (20, 0) in a row.
        const QPoint at
            = row.slices > 0 ? QPoint(0, i * row.slice.height()) : QPoint(i * row.slice.width(), 0);
        painter.drawImage(at, slice);
    }
    painter.end();
    // error is still empty here, so the returned text is whatever writeImage() put there.
    writeImage(sheet, outDir + QLatin1Char('/') + row.path, &error);
    return error;
}
