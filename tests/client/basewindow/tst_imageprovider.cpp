/*
 * Checks how ExternalImageProvider turns an id into an image: a whole file, one frame of a strip,
 * or a rectangle cut out of it. The sources are banded images painted here, in which each band has
 * its own colour, so a wrong frame shows up in the pixels. Every lookup goes through request(),
 * which uses a new provider each time. Most tests read from the temporary folder filled by
 * initTestCase(), while the theme test reads files that main() places in the program's folder
 * before the tests start.
 */
#include "BaseWindow/ExternalImageProvider.h"
#include "ProgramDirRun.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A w x h image of `bands` horizontal or vertical bands, band i in colour i.
QImage bandImage(int w, int h, int bands, bool vertical)
{
    // The new image has undefined pixels until painted. Band sizes are whole-number divisions, so
    // the side that is split must be a multiple of the band count or a strip at the end stays
    // undefined.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    for (int i = 0; i < bands; ++i) {
        // Spreads the hues evenly: four bands get 0, 90, 180 and 270 degrees.
        const QColor c = QColor::fromHsv(i * 360 / bands, 200, 200);
        if (vertical)
            p.fillRect(0, h * i / bands, w, h / bands, c);
        else
            p.fillRect(w * i / bands, 0, w / bands, h, c);
    }
    return image;
}

// Encodes in memory, for the callback in main() that writes files from bytes.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

class TestImageProvider : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void partsOfImages_data();
    void partsOfImages();
    void resourceStrip();
    void folderNamesWithSeparators_data();
    void folderNamesWithSeparators();
    void themeFallback_data();
    void themeFallback();

private:
    QImage request(const QString &id)
    {
        ExternalImageProvider provider(nullptr);
        // Starts at an impossible size, so a provider that never reports one is noticed. A
        // difference is logged as a warning and does not fail the test.
        QSize size(-1, -1);
        // The requested size of 7 x 7 must have no effect: the callers compare against the full
        // size of the image or part.
        const QImage image = provider.requestImage(id, &size, QSize(7, 7));
        if (size != image.size())
            qWarning("reported size differs");
        return image;
    }
    QTemporaryDir m_dir;
};

void TestImageProvider::initTestCase()
{
    initTovrelQmlResources();
    QVERIFY(bandImage(100, 400, 4, true).save(m_dir.filePath("v.png")));
    QVERIFY(bandImage(400, 100, 4, false).save(m_dir.filePath("h.png")));
    QVERIFY(bandImage(40, 40, 1, true).save(m_dir.filePath("small.png")));
    QVERIFY(bandImage(100, 100, 2, true).save(m_dir.filePath("square.png")));
}

// After the file name, "/count,index" picks a frame, counted from 0, and "/x:y:width:height" a
// rectangle. A positive count divides the height and a negative one the width: "v.png/4,1" on a
// 100 x 400 image gives frames 100 high, so frame 1 starts at y = 100.
void TestImageProvider::partsOfImages_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QRect>("rect"); // of the source image; null: an empty image
    QTest::addColumn<QString>("source");
    QTest::newRow("vertical 4, frame 1") << "v.png/4,1" << QRect(0, 100, 100, 100) << "v.png";
    QTest::newRow("vertical 4, frame 3") << "v.png/4,3" << QRect(0, 300, 100, 100) << "v.png";
    QTest::newRow("horizontal -4, frame 1") << "h.png/-4,1" << QRect(100, 0, 100, 100) << "h.png";
    QTest::newRow("blanks, as scroll handles") << "h.png/-4, 1" << QRect(100, 0, 100, 100) << "h.png";
    QTest::newRow("count 0") << "v.png/0,1" << QRect() << "v.png";
    QTest::newRow("missing strip file") << "none.png/4,1" << QRect() << "";
    QTest::newRow("crop inside") << "square.png/10:10:50:50" << QRect(10, 10, 50, 50) << "square.png";
    QTest::newRow("crop whole") << "square.png/0:0:100:100" << QRect(0, 0, 100, 100) << "square.png";
    // The rectangle would reach to 60 in an image 40 wide. It is refused as a whole, not clipped
    // to the part that exists.
    QTest::newRow("crop past the edge") << "small.png/10:10:50:50" << QRect() << "small.png";
    QTest::newRow("crop negative") << "square.png/-1:0:10:10" << QRect() << "square.png";
    QTest::newRow("whole file") << "v.png" << QRect(0, 0, 100, 400) << "v.png";
    QTest::newRow("backslashes") << "sub\\..\\v.png" << QRect(0, 0, 100, 400) << "v.png";
    QTest::newRow("missing file") << "none.png" << QRect() << "";
}

void TestImageProvider::partsOfImages()
{
    QFETCH(QString, id);
    QFETCH(QRect, rect);
    QFETCH(QString, source);
    // The row with backslashes goes through "sub" and back out, and some systems resolve that path
    // only if the folder exists.
    QDir().mkpath(m_dir.filePath("sub"));
    const QImage image = request(m_dir.path() + "/" + id);
    if (rect.isNull()) {
        QVERIFY(image.isNull());
        return;
    }
    QCOMPARE(image.size(), rect.size());
    const QImage expected = QImage(m_dir.filePath(source)).copy(rect);
    // Images in different pixel formats do not compare as equal, and the provider may return
    // another format than the file reader, so both are brought to one.
    QCOMPARE(image.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
}

void TestImageProvider::resourceStrip()
{
    const QImage whole = request(":Res/tst/strip4.png");
    QCOMPARE(whole.size(), QSize(100, 400));
    const QImage frame = request(":Res/tst/strip4.png/4,2");
    QCOMPARE(frame.size(), QSize(100, 100));
    // Frame 2 covers rows 200 to 299 of the strip, so this is the pixel at row 250 of the source.
    // The crop below starts at row 300, in the last frame.
    QCOMPARE(frame.pixelColor(50, 50), QColor(40, 40, 200));
    QCOMPARE(request(":Res/tst/strip4.png/0:300:100:100").pixelColor(5, 5), QColor(200, 200, 40));
}

// Folders such as "4,1" and "1:2:3:4" look exactly like a frame or a rectangle request. Only the
// last part of the id may be read that way.
void TestImageProvider::folderNamesWithSeparators_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("comma") << "a,b";
    QTest::newRow("colon") << "a:b";
    QTest::newRow("numbers and comma") << "4,1";
    QTest::newRow("four numbers and colons") << "1:2:3:4";
    QTest::newRow("comma and colon") << "x, y: z";
}

void TestImageProvider::folderNamesWithSeparators()
{
    // A separator inside a folder name belongs to the path: the image loads whole.
    QFETCH(QString, folder);
    QVERIFY(QDir(m_dir.path()).mkpath(folder));
    QVERIFY(bandImage(30, 60, 2, true).save(m_dir.path() + "/" + folder + "/img.png"));
    QCOMPARE(request(m_dir.path() + "/" + folder + "/img.png").size(), QSize(30, 60));
    // A real suffix after such a folder must still work: two frames in a height of 60 are 30 each.
    QCOMPARE(request(m_dir.path() + "/" + folder + "/img.png/2,1").size(), QSize(30, 30));
}

// A file missing from the theme folder is looked up under the same relative path in the built-in
// resources, and a frame suffix works on either source. For "own.png/-2,1" the width of 20 is
// halved to 10.
void TestImageProvider::themeFallback_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QSize>("size");
    QTest::newRow("the theme's own file") << "own.png" << QSize(20, 10);
    QTest::newRow("missing in the theme: built-in") << "tst/strip4.png" << QSize(100, 400);
    QTest::newRow("built-in strip") << "tst/strip4.png/4,1" << QSize(100, 100);
    QTest::newRow("own strip") << "own.png/-2,1" << QSize(10, 10);
    QTest::newRow("nowhere") << "tst/none.png" << QSize();
}

void TestImageProvider::themeFallback()
{
    QFETCH(QString, relative);
    QFETCH(QSize, size);
    const QString root = QCoreApplication::applicationDirPath() + "/Res/winter/";
    // Makes sure that main() has prepared the theme folder; otherwise the rows would fail for the
    // wrong reason.
    QVERIFY(QFile::exists(root + "own.png"));
    const QImage image = request(root + relative);
    // A default QSize is -1 x -1, but an empty image reports 0 x 0, so the "nowhere" row has to be
    // translated.
    QCOMPARE(image.size(), size.isValid() ? size : QSize(0, 0));
    // Outside the theme's folder there is no fallback.
    if (relative.startsWith("tst/"))
        QVERIFY(request(QCoreApplication::applicationDirPath() + "/Res/other/" + relative).isNull());
}

int main(int argc, char **argv)
{
    // The callback supplies the theme files that themeFallback() expects beside the program. A
    // result of zero or more is an exit code to return at once; with a negative one this process
    // goes on to run the tests.
    const int parent = runInProgramDir(argc, argv, [](const TempProgramDir &dir) {
        dir.writeFile("Res/winter/info.config", themeInfo(true));
        dir.writeFile("Res/winter/own.png", png(bandImage(20, 10, 2, false)));
    });
    if (parent >= 0)
        return parent;
    TestApp app(argc, argv);
    TestImageProvider test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_imageprovider.moc"
