// Skins and the "tileimage" image provider, on real files in temporary
// folders and a resource file compiled by rcc.
#include "VdSkin.h"
#include "vdImageProvider.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

// Drives VdSkin and vdImageProvider over real files: skin folders, PNG strips and masks in one
// shared temporary folder, plus a resource file that rcc compiles in a folder of its own. The test
// functions build their own skin object or provider, so skins and resource paths do not carry over
// from one to the next; only the files in m_dir do. An expected message is registered before the
// call that prints it, and one that never comes fails the test, so the message texts are checked
// too. The image tests write a file, request it by id and compare the reported size and single
// pixels.
class tst_VdSkin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void freshSkin();
    void addSkinSignals();
    void setSkinByIndexAndName();
    void removeSkin();
    void pathsAndDefault();
    void compiledSkinIsMounted();
    void providerFallback();
    void tiles_data();
    void tiles();
    void masks();
    void requestsAgainstSetResUrl();

private:
    QString writeStrip(const QString &name, const QSize &size, int count, bool column);
    QTemporaryDir m_dir;
};

void tst_VdSkin::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so none of them runs on paths without
    // a folder behind them.
    QVERIFY(m_dir.isValid());
}

// A strip of count tiles; tile i is filled with the grey value 40 * (i + 1).
QString tst_VdSkin::writeStrip(const QString &name, const QSize &size, int count, bool column)
{
    // A new QImage holds undefined pixels, so the tiles have to cover all of it. They do when
    // count divides the strip's length, as in every row of tiles_data (90 / 3, 80 / 4, 128 / 8).
    QImage image(size, QImage::Format_ARGB32);
    QPainter painter(&image);
    for (int i = 0; i < count; ++i) {
        // The grey value identifies the tile: index 1 gives 80, index 2 gives 120. Index 5 gives
        // 240, the highest grey any row asks for; the step of 40 leaves no room in a byte beyond
        // it.
        const int g = 40 * (i + 1);
        // The start is multiplied before it is divided: tile 2 of 3 in a 90 pixel column starts at
        // 90 * 2 / 3 = 60 and is 30 high.
        if (column)
            painter.fillRect(0, size.height() * i / count, size.width(), size.height() / count,
                             QColor(g, g, g));
        else
            painter.fillRect(size.width() * i / count, 0, size.width() / count, size.height(),
                             QColor(g, g, g));
    }
    // Painting has to be finished before the image is saved.
    painter.end();
    const QString path = m_dir.filePath(name);
    image.save(path);
    return path;
}

void tst_VdSkin::freshSkin()
{
    VdSkin skin;
    QCOMPARE(skin.getDefaultSkinResUrl(), QString());
    QCOMPARE(skin.skinName(), QString());
    QCOMPARE(skin.getSkinResUrl(), QString());
}

void tst_VdSkin::addSkinSignals()
{
    VdSkin skin;
    QSignalSpy defaults(&skin, &VdSkin::defaultSkinChanged);
    QSignalSpy names(&skin, &VdSkin::skinNameChanged);
    QTest::ignoreMessage(QtDebugMsg, "skin name is empty!");
    // An empty name and a path that does not exist are both refused with false. Neither attempt
    // may count as the first skin, which the signal count of 1 further down confirms.
    QVERIFY(!skin.addSkin(QString(), QStringLiteral("p"), m_dir.path()));
    QTest::ignoreMessage(QtWarningMsg, "url is not a vaild file or directory");
    QVERIFY(!skin.addSkin(QStringLiteral("x"), QStringLiteral("p"), m_dir.filePath(QStringLiteral("none"))));
    // The first skin accepted becomes the default and announces it, without a call to
    // setDefaultSkin().
    QVERIFY(skin.addSkin(QStringLiteral("base"), QStringLiteral("p"), m_dir.path()));
    QCOMPARE(defaults.count(), 1);
    QCOMPARE(skin.getDefaultSkinResUrl(), m_dir.path());
    QTest::ignoreMessage(QtWarningMsg, "skin prefix is null");
    // An empty prefix only draws a warning; the skin is still added. It is the second entry, so
    // the default stays and no further signal comes.
    QVERIFY(skin.addSkin(QStringLiteral("blue"), QString(), m_dir.path()));
    QCOMPARE(defaults.count(), 1);
    // Adding skins chooses none of them, so the skin name has not changed.
    QCOMPARE(names.count(), 0);
}

void tst_VdSkin::setSkinByIndexAndName()
{
    VdSkin skin;
    QSignalSpy names(&skin, &VdSkin::skinNameChanged);
    skin.addSkin(QStringLiteral("base"), QStringLiteral("p"), m_dir.path());
    skin.addSkin(QStringLiteral("blue"), QStringLiteral("p"), m_dir.path());
    QTest::ignoreMessage(QtWarningMsg, "VdSkin::setSkin  invalid skin index 2");
    // Two skins give the indexes 0 and 1. Index 2 is refused, and the name stays empty because
    // nothing was chosen before.
    skin.setSkin(2);
    QCOMPARE(skin.skinName(), QString());
    // A negative index is not refused like one that is too large: it selects entry 0.
    skin.setSkin(-3);
    QCOMPARE(skin.skinName(), QStringLiteral("base"));
    skin.setSkin(QStringLiteral("blue"));
    QCOMPARE(skin.skinName(), QStringLiteral("blue"));
    // An unknown name leaves the current choice in place and does not fall back to the default.
    skin.setSkin(QStringLiteral("missing"));
    QCOMPARE(skin.skinName(), QStringLiteral("blue"));
    // Choosing by index or by name emits no skinNameChanged, unlike setCurrentSkinPath(), which
    // pathsAndDefault() sees emit it.
    QCOMPARE(names.count(), 0);
}

void tst_VdSkin::removeSkin()
{
    VdSkin skin;
    skin.addSkin(QStringLiteral("a"), QStringLiteral("p"), m_dir.path());
    skin.addSkin(QStringLiteral("dup"), QStringLiteral("first"), m_dir.path());
    // Names need not be unique: both entries are kept, and each removeSkin() call takes out one of
    // them.
    skin.addSkin(QStringLiteral("dup"), QStringLiteral("second"), m_dir.path());
    QTest::ignoreMessage(QtWarningMsg, "VdSkin::removeSkin  the skin named:  \"nope\" is not exist");
    QVERIFY(!skin.removeSkin(QStringLiteral("nope")));
    QVERIFY(skin.removeSkin(QStringLiteral("dup")));
    // The list is now "a", "dup", so index 1 still finds the remaining duplicate. Both had the
    // same name and folder, so this does not tell which of them was removed.
    skin.setSkin(1);
    QCOMPARE(skin.skinName(), QStringLiteral("dup"));
    QVERIFY(skin.removeSkin(QStringLiteral("dup")));
    QVERIFY(!skin.removeSkin(QStringLiteral("dup")));
    // Removing entry 0 makes the next one the default.
    skin.addSkin(QStringLiteral("b"), QStringLiteral("p"), QDir::tempPath());
    // "b" uses another folder than "a", so the default path shows which entry now stands first.
    QVERIFY(skin.removeSkin(QStringLiteral("a")));
    QCOMPARE(skin.getDefaultSkinResUrl(), QDir::tempPath());
}

void tst_VdSkin::pathsAndDefault()
{
    VdSkin skin;
    QSignalSpy defaults(&skin, &VdSkin::defaultSkinChanged);
    QSignalSpy names(&skin, &VdSkin::skinNameChanged);
    skin.setCurrentSkinPath(QStringLiteral("file:///opt/app/skins/blue"));
    QCOMPARE(skin.getSkinResUrl(), QStringLiteral("/opt/app/skins/blue"));
    QCOMPARE(names.count(), 1);
    // A qrc: URL becomes the ":/" form that QFile understands.
    skin.setDefaultskinPath(QStringLiteral("qrc:/skins/default"));
    QCOMPARE(skin.getDefaultSkinResUrl(), QStringLiteral(":/skins/default"));
    QCOMPARE(defaults.count(), 1);
    QTest::ignoreMessage(QtWarningMsg, "VdSkin::setDefaultSkin url is not a vaild file or directory");
    // Unlike addSkin(), setDefaultSkin() accepts a path that does not exist: it warns, returns
    // true, stores the path and emits the signal again.
    QVERIFY(skin.setDefaultSkin(QStringLiteral("default"), QString(), QStringLiteral("/no/such/folder")));
    QCOMPARE(skin.getDefaultSkinResUrl(), QStringLiteral("/no/such/folder"));
    QCOMPARE(defaults.count(), 2);
}

void tst_VdSkin::compiledSkinIsMounted()
{
    // A skin compiled by rcc is reachable under ":/" once it is chosen.
    QTemporaryDir src;
    QVERIFY(QDir().mkpath(src.filePath(QStringLiteral("blueskin/img"))));
    QFile marker(src.filePath(QStringLiteral("blueskin/img/marker.txt")));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write("blue");
    // Closing writes the buffered text to disk, where rcc, a separate process, has to find it.
    marker.close();
    QFile qrc(src.filePath(QStringLiteral("skin.qrc")));
    QVERIFY(qrc.open(QIODevice::WriteOnly));
    // Prefix "/" plus the relative file name gives the resource path ":/blueskin/img/marker.txt"
    // that is looked up below.
    qrc.write("<RCC><qresource prefix=\"/\"><file>blueskin/img/marker.txt</file></qresource></RCC>");
    qrc.close();
    const QString rccFile = src.filePath(QStringLiteral("blue.rcc"));
    QProcess rcc;
    // skin.qrc is passed as a relative name, so rcc has to start in the folder that holds it.
    rcc.setWorkingDirectory(src.path());
    // With -binary rcc writes a file that can be registered at run time, instead of C++ source to
    // be compiled in. QT_RCC_PROGRAM has to be defined by the build as a string literal.
    rcc.start(QStringLiteral(QT_RCC_PROGRAM),
              { QStringLiteral("-binary"), QStringLiteral("skin.qrc"), QStringLiteral("-o"), rccFile });
    // This is also false when rcc cannot be started, so the exit code is read only after a real
    // run.
    QVERIFY(rcc.waitForFinished(30000));
    QCOMPARE(rcc.exitCode(), 0);

    VdSkin skin;
    // A plain folder is added first, to have a skin without a resource file to switch back to at
    // the end.
    skin.addSkin(QStringLiteral("default"), QStringLiteral("p"), m_dir.path());
    skin.addSkin(QStringLiteral("blue"), QStringLiteral("p"), rccFile);
    // Adding a skin only records it; its resource file is not mounted until the skin is chosen.
    QVERIFY(!QFile::exists(QStringLiteral(":/blueskin/img/marker.txt")));
    skin.setSkin(QStringLiteral("blue"));
    QFile mounted(QStringLiteral(":/blueskin/img/marker.txt"));
    QVERIFY(mounted.open(QIODevice::ReadOnly));
    QCOMPARE(mounted.readAll(), QByteArray("blue"));
    mounted.close();
    // Updating the skin that is already chosen must leave its file mounted.
    skin.updateSkin(QStringLiteral("blue"));
    QVERIFY(QFile::exists(QStringLiteral(":/blueskin/img/marker.txt")));
    // Choosing the default folder skin unmounts the file.
    skin.setSkin(QStringLiteral("default"));
    QVERIFY(!QFile::exists(QStringLiteral(":/blueskin/img/marker.txt")));
}

void tst_VdSkin::providerFallback()
{
    const QString app = m_dir.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(app + QStringLiteral("/img")));
    // The skin folder exists but gets no a.png, so a request for it has to fall back.
    QVERIFY(QDir().mkpath(app + QStringLiteral("/skins/blue/img")));
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(app + QStringLiteral("/img/a.png")));
    vdImageProvider provider(app);
    // The first argument is the current skin's folder, the second the folder to fall back to.
    // app/skins/blue/img/a.png is missing, so its remainder /img/a.png is looked up under app.
    provider.setResUrl(app + QStringLiteral("/skins/blue"), app);
    QCOMPARE(provider.getAvailableImagePath(app + QStringLiteral("/skins/blue/img/a.png")),
             app + QStringLiteral("/img/a.png"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Image not Found: .*elsewhere"));
    // A path outside the skin folder has no counterpart in the fallback folder: the result is an
    // empty string and a warning.
    QCOMPARE(provider.getAvailableImagePath(m_dir.filePath(QStringLiteral("elsewhere/a.png"))), QString());
    QSize size;
    const QImage image = provider.requestImage(
        QStringLiteral("file://") + app + QStringLiteral("/skins/blue/img/a.png"), &size, QSize(100, 100));
    QCOMPARE(size, QSize(4, 4));
    QCOMPARE(image.pixel(1, 1), qRgb(255, 0, 0));
}

void tst_VdSkin::tiles_data()
{
    QTest::addColumn<QSize>("stripSize");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("column");
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QSize>("tileSize");
    QTest::addColumn<int>("grey");
    // A spec is the number of tiles, then the index from 0. A positive number cuts the strip from
    // top to bottom: index 1 of 3 covers rows 30 to 59, grey 40 * 2 = 80.
    QTest::newRow("3,1 on 30x90") << QSize(30, 90) << 3 << true << "3,1" << QSize(30, 30) << 80;
    // A negative number cuts from left to right: index 2 of 3 starts at x = 60.
    QTest::newRow("-3,2 on 90x30") << QSize(90, 30) << 3 << false << "-3,2" << QSize(30, 30) << 120;
    QTest::newRow("4,0 state strip") << QSize(20, 80) << 4 << true << "4,0" << QSize(20, 20) << 40;
    QTest::newRow("8,5 check box") << QSize(16, 128) << 8 << true << "8,5" << QSize(16, 16) << 240;
    // With zero tiles there is nothing to cut. The invalid QSize() marks the row as expecting a
    // null image, and its grey is not read.
    QTest::newRow("0,1 no tile") << QSize(30, 90) << 3 << true << "0,1" << QSize() << 0;
}

void tst_VdSkin::tiles()
{
    QFETCH(QSize, stripSize);
    QFETCH(int, count);
    QFETCH(bool, column);
    QFETCH(QString, spec);
    QFETCH(QSize, tileSize);
    QFETCH(int, grey);
    const QString path = writeStrip(QStringLiteral("strip_%1.png").arg(QTest::currentDataTag()).remove(' '),
                                    stripSize, count, column);
    vdImageProvider provider;
    // Starting from a size no image can have shows whether the provider writes it even when it
    // returns no tile.
    QSize size(-5, -5);
    const QImage tile = provider.requestImage(path + QLatin1Char('/') + spec, &size, QSize());
    QCOMPARE(tile.isNull(), !tileSize.isValid());
    QCOMPARE(size, tileSize.isValid() ? tileSize : QSize(0, 0));
    if (!tile.isNull()) {
        QCOMPARE(tile.pixel(0, 0), qRgb(grey, grey, grey));
        // The opposite corner is checked too, since a tile cut a pixel too early or too late would
        // show its neighbour's grey at one end.
        QCOMPARE(tile.pixel(tile.width() - 1, tile.height() - 1), qRgb(grey, grey, grey));
    }
}

void tst_VdSkin::masks()
{
    QImage source(20, 10, QImage::Format_ARGB32);
    source.fill(QColor(0, 0, 255));
    const QString sourcePath = m_dir.filePath(QStringLiteral("src.png"));
    QVERIFY(source.save(sourcePath));
    // A 4x2 mask: left half opaque, right half transparent; scaled to 20x10.
    QImage mask(4, 2, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    // Scaled by 5 to the source's 20x10, the opaque columns 0 and 1 become 0 to 9 and the
    // transparent ones 10 to 19.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            mask.setPixel(x, y, qRgba(0, 0, 0, 255));
    const QString maskPath = m_dir.filePath(QStringLiteral("mask.png"));
    QVERIFY(mask.save(maskPath));

    vdImageProvider provider;
    QSize size;
    const QString id = QStringLiteral("&mask:file://") + maskPath + QStringLiteral("&file://") + sourcePath;
    const QImage masked = provider.requestImage(id, &size, QSize()).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(size, QSize(20, 10));
    // Columns 2 and 17 lie well away from the edge at x = 10, so smoothing while scaling cannot
    // affect them.
    QCOMPARE(qAlpha(masked.pixel(2, 5)), 255);
    QCOMPARE(qBlue(masked.pixel(2, 5)), 255);
    QCOMPARE(qAlpha(masked.pixel(17, 5)), 0);

    // A mask that cannot be loaded leaves the image unmasked.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Image not Found: "));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^vdImageProvider::isMaskImage mask file not found"));
    const QImage unmasked
        = provider
              .requestImage(QStringLiteral("&mask:") + m_dir.filePath(QStringLiteral("no.png"))
                                + QStringLiteral("&") + sourcePath,
                            &size, QSize())
              .convertToFormat(QImage::Format_ARGB32);
    // Column 17 was transparent under the mask above; here it has to stay opaque.
    QCOMPARE(qAlpha(unmasked.pixel(17, 5)), 255);

    // Without the second '&' the request is malformed: a null image.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^image provider format is not correct"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Image not Found: "));
    QVERIFY(provider.requestImage(QStringLiteral("&mask:") + maskPath, &size, QSize()).isNull());
    QCOMPARE(size, QSize(0, 0));
}

void tst_VdSkin::requestsAgainstSetResUrl()
{
    // The engine reads images on its own threads while the GUI thread
    // switches skins: every answer is one of the two skins' images.
    const QString root = m_dir.filePath(QStringLiteral("threads"));
    for (const char *skin : { "one", "two" }) {
        QVERIFY(QDir().mkpath(root + QLatin1Char('/') + skin + QStringLiteral("/img")));
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(qstrcmp(skin, "one") == 0 ? Qt::red : Qt::green);
        QVERIFY(image.save(root + QLatin1Char('/') + skin + QStringLiteral("/img/a.png")));
    }
    const QString one = root + QStringLiteral("/one");
    const QString two = root + QStringLiteral("/two");
    // This folder is never created, so each request has to go through the fallback path that the
    // GUI thread keeps changing.
    const QString missing = root + QStringLiteral("/three");
    vdImageProvider provider;
    // Set before the readers start, so that their first requests already have a folder to fall
    // back to.
    provider.setResUrl(missing, one);
    // Standard threads: their join is visible to the thread sanitizer.
    std::atomic<int> bad { 0 };
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        // The lambda refers to locals of this function, which therefore has to join the threads
        // before it returns. The threads only count failures, because QCOMPARE would merely return
        // from the lambda and is not meant for use outside the test's thread.
        readers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                QSize size;
                const QImage image
                    = provider.requestImage(missing + QStringLiteral("/img/a.png"), &size, QSize());
                // A null image becomes 0, which matches neither colour and so counts as bad.
                const QRgb p = image.isNull() ? 0 : image.pixel(1, 1);
                if (p != qRgb(255, 0, 0) && p != qRgb(0, 255, 0))
                    ++bad;
            }
        });
    }
    for (int i = 0; i < 400; ++i)
        provider.setResUrl(missing, (i % 2) ? two : one);
    // Joining comes before the check: a failing QCOMPARE returns early, and destroying a thread
    // that is still joinable ends the program.
    for (std::thread &reader : readers)
        reader.join();
    QCOMPARE(bad.load(), 0);
}

// The test class is declared in a .cpp file, so the output of moc has to be included here for
// Q_OBJECT to link.
QTEST_MAIN(tst_VdSkin)
#include "tst_vdskin.moc"
