/*
 * Runs the art-drawing program as a separate process on a small manifest and SVG sources written
 * to a temporary folder, then examines the images and the resource list it produced.
 * initTestCase() does the one good run, and the tests after it only read its output, so a failure
 * there leaves them nothing to check. The malformed cases start the program again through the same
 * run() and look at its exit code and error text.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Creates the missing parent folders first. A short write counts as failure, as does the -1 that
// write() returns on error.
bool write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// The {label} mark takes the text of the manifest row's fifth column. A row without that column
// must come out with no label at all.
const QByteArray kButton
    = R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="40" viewBox="0 0 120 40">
  <rect x="0" y="0" width="120" height="40" rx="8" fill="#e08020"/>
  <text x="60" y="28" text-anchor="middle" font-family="Microsoft YaHei" font-size="22" fill="#ffffff">{label}</text>
</svg>)";

// A check box of eight hand-drawn states, each its own flat colour.
QByteArray checkBox()
{
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">)";
    for (int i = 0; i < 8; ++i)
        svg += QStringLiteral("<g id=\"state%1\"><rect width=\"20\" height=\"20\" fill=\"#%2\"/></g>")
                   .arg(i)
                   .arg(QString::number(0x102030 * (i + 1), 16).rightJustified(6, '0'))
                   .toUtf8();
    return svg + "</svg>";
}

QColor colourAt(const QImage &image, int x, int y)
{
    // fromRgba() keeps the alpha of the pixel, which the transparency checks need; building a
    // QColor from the bare QRgb would make it opaque.
    return QColor::fromRgba(image.pixel(x, y));
}

// Pixels of the slice that are not the face colour: the label.
int labelPixels(const QImage &slice, const QColor &face)
{
    // The margins leave out the edges and the rounded corners, whose blended pixels would count as
    // label. White text on the #e08020 face differs by 31 + 127 + 223 = 381, far above the limit
    // of 60, which absorbs small shifts in colour.
    int n = 0;
    for (int y = 4; y < slice.height() - 4; ++y) {
        for (int x = 10; x < slice.width() - 10; ++x) {
            const QColor c = colourAt(slice, x, y);
            if (qAbs(c.red() - face.red()) + qAbs(c.green() - face.green()) + qAbs(c.blue() - face.blue())
                > 60)
                ++n;
        }
    }
    return n;
}
} // namespace

class TestRasterArt : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void labelledStrip();
    void handDrawnCheckBox();
    void tangoIconAndIco();
    void rowOfFrames();
    void qrcNamesEveryRow();
    void malformedManifestFails_data();
    void malformedManifestFails();

private:
    int run(const QString &manifest, QString *errors = nullptr);
    QTemporaryDir m_dir;
};

void TestRasterArt::initTestCase()
{
    QVERIFY(write(m_dir.filePath("art/button.svg"), kButton));
    QVERIFY(write(m_dir.filePath("art/check.svg"), checkBox()));
    // The columns are path, slice size, slice count, source and an optional label, separated by
    // tabs. The comment and the blank line are there to be skipped, and the negative count asks
    // for a row instead of a column.
    QVERIFY(write(m_dir.filePath("manifest.tsv"),
                  QByteArray("# a comment\n"
                             "\n"
                             "Test/button_ok.png\t120x40\t4\tbutton.svg\t确定\n"
                             "Test/button_plain.png\t120x40\t1\tbutton.svg\n"
                             "Test/check.png\t20x20\t8\tcheck.svg\n"
                             "Test/crying.png\t64x64\t1\ttango:emotes/face-crying\n"
                             "Test/app.ico\t32x32\t1\ttango:emotes/face-smile\n"
                             "Test/frames.png\t30x40\t-3\tbutton.svg\tA\n")));
    QString errors;
    QCOMPARE(run(m_dir.filePath("manifest.tsv"), &errors), 0);
    // A good run must also be silent: any text on standard error fails it, even with exit code 0.
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

// Returns the program's exit code, or -1 if it did not start, crashed or took over a minute. That
// keeps such failures apart from the code 1 that the malformed manifests expect. Without a
// finished process, errors is left untouched.
int TestRasterArt::run(const QString &manifest, QString *errors)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only this variable is replaced in the inherited environment, so the label is drawn with the
    // fonts of the test's own configuration.
    env.insert("FONTCONFIG_FILE", TOVREL_FONTS_CONF);
    tool.setProcessEnvironment(env);
    // Each run uses the same source and output folders, so a new source file or output name must
    // not clash with those of another test.
    tool.start(
        RASTERART_PROGRAM,
        { manifest, m_dir.filePath("art"), m_dir.filePath("out"), "--qrc", m_dir.filePath("out/art.qrc") });
    if (!tool.waitForFinished(60000))
        return -1;
    if (errors)
        *errors = QString::fromUtf8(tool.readAllStandardError());
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

void TestRasterArt::labelledStrip()
{
    const QImage strip(m_dir.filePath("out/Test/button_ok.png"));
    QCOMPARE(strip.size(), QSize(120, 160));
    // The four slices lie from top to bottom, each 40 high, in the order normal, hovered, pressed,
    // disabled.
    const QImage normal = strip.copy(0, 0, 120, 40);
    const QImage hovered = strip.copy(0, 40, 120, 40);
    const QImage pressed = strip.copy(0, 80, 120, 40);
    const QImage disabled = strip.copy(0, 120, 120, 40);
    // This point is halfway down and near the left edge, clear of both the rounded corners and the
    // centred label, so it shows the plain face.
    const QColor face = colourAt(normal, 4, 20);
    QCOMPARE(face, QColor(0xe0, 0x80, 0x20));
    // The Chinese label is drawn (a CJK font was found for the family).
    const int label = labelPixels(normal, face);
    QVERIFY2(label > 100, qPrintable(QString::number(label)));
    QCOMPARE(labelPixels(QImage(m_dir.filePath("out/Test/button_plain.png")), face), 0);
    // Hovered lighter, pressed darker and a pixel down, disabled grey at half opacity.
    QVERIFY(colourAt(hovered, 4, 20).lightness() > face.lightness());
    QVERIFY(colourAt(pressed, 4, 20).lightness() < face.lightness());
    // The shift of one pixel leaves the top line of the pressed slice empty, and the drawing
    // begins on the next one.
    QCOMPARE(colourAt(pressed, 60, 0).alpha(), 0);
    QVERIFY(colourAt(pressed, 60, 1).alpha() > 0);
    const QColor grey = colourAt(disabled, 4, 20);
    QCOMPARE(grey.red(), grey.green());
    QCOMPARE(grey.green(), grey.blue());
    // Half of 255 is 127.5, so either rounding is accepted.
    QVERIFY(qAbs(grey.alpha() - 127) <= 1);
}

void TestRasterArt::handDrawnCheckBox()
{
    const QImage box(m_dir.filePath("out/Test/check.png"));
    QCOMPARE(box.size(), QSize(20, 160));
    // Samples the middle of each slice: for i = 3 that is y = 70, where the colour must be
    // 0x4080c0. The mask drops the alpha byte from both sides.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(colourAt(box, 10, i * 20 + 10).rgb() & 0xffffff, QRgb(0x102030 * (i + 1)) & 0xffffff);
}

void TestRasterArt::tangoIconAndIco()
{
    const QImage face(m_dir.filePath("out/Test/crying.png"));
    QCOMPARE(face.size(), QSize(64, 64));
    QCOMPARE(colourAt(face, 0, 0).alpha(), 0); // the round face leaves the corners clear
    QVERIFY(colourAt(face, 32, 20).alpha() > 200);
    QImageReader ico(m_dir.filePath("out/Test/app.ico"));
    QCOMPARE(ico.format(), QByteArray("ico"));
    QCOMPARE(ico.read().size(), QSize(32, 32));
}

void TestRasterArt::rowOfFrames()
{
    const QImage frames(m_dir.filePath("out/Test/frames.png"));
    QCOMPARE(frames.size(), QSize(90, 40));
    // A row repeats the drawing; it has no hovered or pressed states.
    QCOMPARE(frames.copy(0, 0, 30, 40), frames.copy(60, 0, 30, 40));
}

void TestRasterArt::qrcNamesEveryRow()
{
    QFile qrc(m_dir.filePath("out/art.qrc"));
    QVERIFY(qrc.open(QIODevice::ReadOnly));
    const QByteArray text = qrc.readAll();
    QVERIFY(text.contains("<qresource prefix=\"/Res\">"));
    // One entry for each of the six rows; the comment and the blank line must not add any.
    QCOMPARE(text.count("<file alias="), 6);
    QVERIFY(text.contains("<file alias=\"Test/app.ico\">Test/app.ico</file>"));
}

// The message is only a part of the expected error text. In the last row nine slices ask for
// state0 to state8, while the check box drawing ends at state7.
void TestRasterArt::malformedManifestFails_data()
{
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QString>("message");
    QTest::newRow("no size") << QByteArray("A/a.png\t\t1\tbutton.svg\n") << "malformed row";
    QTest::newRow("zero slices") << QByteArray("A/a.png\t10x10\t0\tbutton.svg\n") << "malformed row";
    QTest::newRow("outside the output") << QByteArray("../a.png\t10x10\t1\tbutton.svg\n") << "malformed row";
    QTest::newRow("twice") << QByteArray("A/a.png\t10x10\t1\tbutton.svg\nA/a.png\t10x10\t1\tbutton.svg\n")
                           << "named twice";
    QTest::newRow("missing source") << QByteArray("A/a.png\t10x10\t1\tnone.svg\n") << "cannot read";
    QTest::newRow("missing state") << QByteArray("A/a.png\t20x20\t9\tcheck.svg\n") << "has no state8";
}

void TestRasterArt::malformedManifestFails()
{
    QFETCH(QByteArray, manifest);
    QFETCH(QString, message);
    const QString path = m_dir.filePath("bad.tsv");
    QVERIFY(write(path, manifest));
    QString errors;
    // The code must be exactly 1, so a crash or a timeout, which run() reports as -1, does not
    // pass for a proper refusal.
    QCOMPARE(run(path, &errors), 1);
    QVERIFY2(errors.contains(message), qPrintable(errors));
}

QTEST_GUILESS_MAIN(TestRasterArt)
#include "tst_rasterart.moc"
