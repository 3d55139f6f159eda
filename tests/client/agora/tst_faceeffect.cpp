// The face-effect processor and its kit, headless (surfaceless EGL), run
// from a temporary program folder with the kit's data file in FuAssets/.

#include "Agora/video_faceunity/VideoFrameGLContext.h"
#include "Agora/video_faceunity/VideoFrameObserverFaceUnity.h"
#include "ProgramCopy.h"
#include "TestEnv.h"
#include "XLog.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"

#include <faceeffect/Nama.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <random>
#include <thread>

namespace {

using Frame = agora::media::IVideoFrameObserver::VideoFrame;

// An I420 frame with padded rows; the padding holds 0xAB.
struct TestFrame
{
    // Chroma sizes round up, so odd pictures keep their last column and row. For 641 by 361 with
    // 31 bytes of padding, the luma stride is 672, the chroma stride 321 + 31 = 352, and each
    // chroma plane has 181 rows.
    TestFrame(int w, int h, int pad)
        : width(w)
        , height(h)
        , yStride(w + pad)
        , cStride((w + 1) / 2 + pad)
        , y(size_t(yStride) * h, 0xAB)
        , u(size_t(cStride) * ((h + 1) / 2), 0xAB)
        , v(size_t(cStride) * ((h + 1) / 2), 0xAB)
    {
        // Writes the picture area only, so the padding keeps its 0xAB and shows a later stray
        // write.
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                Y(c, r) = 128;
        // 128 in both chroma planes means no colour, so the frame starts as plain grey.
        for (int r = 0; r < (h + 1) / 2; ++r)
            for (int c = 0; c < (w + 1) / 2; ++c)
                u[r * cStride + c] = v[r * cStride + c] = 128;
    }
    uint8_t &Y(int x, int row) { return y[size_t(row) * yStride + x]; }
    // The frame borrows the vectors' memory and must not outlive this object. The processor works
    // in place, so tests read its results straight from y, u and v.
    Frame frame()
    {
        Frame f;
        f.width = width;
        f.height = height;
        f.yStride = yStride;
        f.uStride = f.vStride = cStride;
        f.yBuffer = y.data();
        f.uBuffer = u.data();
        f.vBuffer = v.data();
        return f;
    }
    bool paddingIntact() const
    {
        const auto check = [](const std::vector<uint8_t> &plane, int stride, int width) {
            // The remainder by the stride is the column; columns from the picture width onward are
            // padding. With stride 72 and width 64, columns 64 to 71 are checked.
            for (size_t at = 0; at < plane.size(); ++at)
                if (int(at % stride) >= width && plane[at] != 0xAB)
                    return false;
            return true;
        };
        return check(y, yStride, width) && check(u, cStride, (width + 1) / 2)
            && check(v, cStride, (width + 1) / 2);
    }
    // These stay declared ahead of the planes: members are initialised in declaration order, and
    // the vectors are sized from the strides.
    int width, height, yStride, cStride;
    std::vector<uint8_t> y, u, v;
};

QByteArray smoothingBundle(double strength)
{
    return QJsonDocument(QJsonObject { { "smoothing", strength } }).toJson();
}

// Builds a one-colour 8 by 8 picture as base64 PNG inside JSON. The place and width are fractions
// of the frame: in a frame 64 wide, x 0.25 and width 0.5 cover columns 16 to 47.
QByteArray stickerBundle(QColor colour, double x, double y, double width)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QJsonObject sticker {
        { "png", QString::fromLatin1(png.toBase64()) }, { "x", x }, { "y", y }, { "width", width }
    };
    return QJsonDocument(QJsonObject { { "sticker", sticker } }).toJson();
}

// The file is closed when f is destroyed, so the content is on disk before the caller registers
// it. A failing QVERIFY in a helper leaves just the helper: the test is marked failed, but the
// caller runs on.
void writeBundle(int id, const QByteArray &content)
{
    QFile f(CommonFunc::getPasterBundlePath(id));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A processor with the kit set up: the process-wide flag, on from an earlier
// processor, would make the next one only reset the kit.
std::unique_ptr<VideoFrameObserverFaceUnity> makeProcessor()
{
    // The unnamed-purpose object drop lives for this one statement; its destruction turns the flag
    // off, so that the processor returned below does the full setup.
    if (VideoFrameObserverFaceUnity::isKitSetUp())
        VideoFrameObserverFaceUnity drop;
    return std::make_unique<VideoFrameObserverFaceUnity>();
}

// Standard deviation of the luma in columns x0 up to but not including x1, as the root of the mean
// square less the squared mean. For the values 1 and 3 that is 5 - 4 = 1. Ten rows at the top and
// bottom are left out, so the frame must be more than 20 rows high and x1 greater than x0.
double lumaNoise(TestFrame &f, int x0, int x1)
{
    double sum = 0, sq = 0;
    int n = 0;
    for (int r = 10; r < f.height - 10; ++r)
        for (int c = x0; c < x1; ++c) {
            sum += f.Y(c, r);
            sq += double(f.Y(c, r)) * f.Y(c, r);
            ++n;
        }
    const double mean = sum / n;
    return std::sqrt(sq / n - mean * mean);
}

} // namespace

class tst_faceeffect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void kitCallsNeedContext();
    void contextMovesBetweenThreads();
    void registerBundle_data();
    void registerBundle();
    void enableAndDisableTexts();
    void nothingEnabledLeavesFrames();
    void laterStickerOnTop();
    void stridesAndOddSizes_data();
    void stridesAndOddSizes();
    void smoothingLowersNoiseKeepsEdge();
    void withoutDataFileNotSetUp();
    void schoolDemoSticker();
    void switchesWhileFramesRun();

private:
    QStringList logLines();
    QTemporaryDir m_tmp;
    // Numbers a new log folder for each test or data row, so logLines cannot find a message from
    // an earlier one.
    int m_logRound = 0;
};

void tst_faceeffect::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY(QDir().mkpath(CommonFunc::getFuAssetsDir()));
    // Removed first because QFile::copy refuses to replace an existing file.
    QFile::remove(CommonFunc::getFuAssetsDir() + "v3.bundle");
    QVERIFY(
        QFile::copy(TestEnv::binDir() + "/FuAssets/v3.bundle", CommonFunc::getFuAssetsDir() + "v3.bundle"));
}

void tst_faceeffect::init()
{
    // Debug level lets through the messages that the tests look for.
    xlog::setLevel(ClientLog::Debug);
    QVERIFY(xlog::appenderOpen(m_tmp.filePath(QString("logs%1").arg(++m_logRound)).toStdString(),
                               "run__Student", std::string()));
}

void tst_faceeffect::cleanup()
{
    // logLines may have closed the log already, so this can be the second close in a row.
    xlog::appenderClose();
    // Bundles are removed so that the next row starts without them; the "missing" row depends on
    // that. The kit's data file stays, as later processors need it for setup.
    for (const QString &name : QDir(CommonFunc::getFuAssetsDir()).entryList({ "*.bundle" }))
        if (name != "v3.bundle")
            QFile::remove(CommonFunc::getFuAssetsDir() + name);
}

QStringList tst_faceeffect::logLines()
{
    // Closing first makes sure that buffered lines are in the file. Whatever is logged afterwards
    // is lost to the test, so this is called once, after the last step of interest.
    xlog::appenderClose();
    const QDir dir(m_tmp.filePath(QString("logs%1").arg(m_logRound)));
    QStringList lines;
    for (const QString &name : dir.entryList({ "*.xlog" }, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    return lines;
}

void tst_faceeffect::kitCallsNeedContext()
{
    auto processor = makeProcessor(); // the kit set up, no context current here
    const QByteArray bundle = smoothingBundle(0.5);
    // Having the kit set up is not enough: without a context current on this thread the call
    // returns 0, the kit's sign of failure here.
    QCOMPARE(fuCreateItemFromPackage(bundle.constData(), bundle.size()), 0);
    // A 4 by 4 picture in 24 bytes: 16 of luma and 8 for the two 2 by 2 chroma planes.
    std::vector<uint8_t> buffer(4 * 4 + 2 * 4, 100);
    QCOMPARE(fuRenderItemsEx2(13, buffer.data(), 13, buffer.data(), 4, 4, 0, nullptr, 0, 4592, nullptr), 0);
    const QByteArray data = "TOVREL-FACEEFFECT-DATA 3\n";
    QCOMPARE(fuSetup(data.constData(), data.size()), 0);

    VideoFrameGLContext context;
    QVERIFY(context.isValid());
    QVERIFY(context.makeCurrent());
    const int item = fuCreateItemFromPackage(bundle.constData(), bundle.size());
    // Valid items are positive, which keeps 0 free as the failure value.
    QVERIFY(item > 0);
    // Called with frame number 6, a successful render returns the next one, 7. The call after it
    // differs in a single argument, 12 for 13, and is refused with 0.
    QCOMPARE(fuRenderItemsEx2(13, buffer.data(), 13, buffer.data(), 4, 4, 6, &item, 1, 4592, nullptr), 7);
    QCOMPARE(fuRenderItemsEx2(12, buffer.data(), 13, buffer.data(), 4, 4, 6, &item, 1, 4592, nullptr), 0);
    // With the context current this refusal is down to the content; 13 is the length of the text.
    QCOMPARE(fuSetup("not the kit's", 13), 0);
    // Leaves this thread without a context again before the object is destroyed.
    context.doneCurrent();
}

void tst_faceeffect::contextMovesBetweenThreads()
{
    VideoFrameGLContext context;
    // The second round hands the context to a new thread after this one has held it, so both
    // directions of the move are covered.
    for (int round = 0; round < 2; ++round) {
        bool onThread = false;
        // An EGL context can be current on one thread at a time, so each side has to let go before
        // the other takes it. The result travels in a flag, since a QVERIFY inside the lambda
        // would return only from the lambda.
        std::thread t([&] {
            onThread = context.makeCurrent() && eglGetCurrentContext() != EGL_NO_CONTEXT;
            context.doneCurrent();
        });
        // The join makes reading onThread free of a race and guarantees that the context has been
        // released.
        t.join();
        QVERIFY(onThread);
        QVERIFY(context.makeCurrent());
        context.doneCurrent();
        QCOMPARE(eglGetCurrentContext(), EGL_NO_CONTEXT);
    }
}

void tst_faceeffect::registerBundle_data()
{
    QTest::addColumn<QByteArray>("content"); // "-" writes no file
    QTest::addColumn<bool>("result");
    // The start of the message; the bundle's path follows it directly, hence the space at the end
    // of each text.
    QTest::addColumn<QString>("logged");
    QTest::newRow("smoothing") << smoothingBundle(0.6) << true << "";
    QTest::newRow("sticker") << stickerBundle(Qt::red, 0.1, 0.1, 0.2) << true << "";
    QTest::newRow("missing") << QByteArray("-") << false << "bundle file not exist, register failed. ";
    // A file of zero bytes exists, so it has a message of its own, apart from the missing file.
    QTest::newRow("empty") << QByteArray() << false << "bundle file error internal, register failed. ";
    // This row and the two after it share a message: the file can be read, but the kit makes no
    // item from it, be it broken JSON, no known effect or a place outside the frame.
    QTest::newRow("malformed") << QByteArray("{\"smoothing\": ") << false
                               << "create item from bundle failed. ";
    QTest::newRow("no effect") << QByteArray("{}") << false << "create item from bundle failed. ";
    QTest::newRow("bad place") << stickerBundle(Qt::red, 1.5, 0, 0.2) << false
                               << "create item from bundle failed. ";
}

void tst_faceeffect::registerBundle()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, result);
    QFETCH(QString, logged);
    auto p = makeProcessor();
    if (content != "-")
        writeBundle(5, content);
    BundleInfo info;
    info.id = 5;
    // Existence says nothing about content, so empty and malformed files count as existing and
    // fail in the next call.
    QCOMPARE(p->isBundleFileExist(info), content != "-");
    QCOMPARE(p->registerBundle(info), result);
    if (result) {
        // Registered once: the second call keeps the first item.
        QVERIFY(p->registerBundle(info));
        // A repeated registration returns true just like the first, so the log is the way to see
        // that it was skipped.
        QVERIFY(!logLines().filter("no need to register bundle file again. 5").isEmpty());
    } else {
        QVERIFY(!logLines().filter(logged + CommonFunc::getPasterBundlePath(5)).isEmpty());
    }
}

void tst_faceeffect::enableAndDisableTexts()
{
    auto p = makeProcessor();
    // Registered as 7 then 3 but expected in the log as 3;7, so the listing goes by id and not by
    // order of registration.
    for (int id : { 7, 3 }) {
        writeBundle(id, smoothingBundle(0.5));
        BundleInfo info;
        info.id = id;
        QVERIFY(p->registerBundle(info));
    }
    // Id 9 was not registered. Below, 7 is registered but not enabled and 3 is both, so the calls
    // pass through the three outcomes of disabling.
    p->enableBundle(9);
    p->disableBundle(9);
    p->enableBundle(3);
    p->disableBundle(7);
    p->disableBundle(3);
    const QStringList lines = logLines();
    // Matched letter by letter, spelling included; a tidier spelling here would no longer find the
    // line.
    for (const char *text :
         { "[CLIENT] bundle not registerd yet, enble it failed. 9",
           "[CLIENT] bundle not registerd yet, disable it failed. 9",
           "[CLIENT] Current registered bundles: 3;7", "[CLIENT] enble bundle succeed 3",
           "[CLIENT] bundle not in set, disable it wired. 7", "[CLIENT] disable bundle 3" })
        QVERIFY2(!lines.filter(text).isEmpty(), qPrintable(text));
}

void tst_faceeffect::nothingEnabledLeavesFrames()
{
    auto p = makeProcessor();
    writeBundle(4, smoothingBundle(1.0));
    BundleInfo info;
    info.id = 4;
    QVERIFY(p->registerBundle(info));
    TestFrame f(64, 48, 8);
    // A ramp from 0 to 252 on grey ground gives the smoothing something to change; a flat frame
    // would come out the same with or without it.
    for (int i = 0; i < 64; ++i)
        f.Y(i, 10) = uint8_t(i * 4);
    const auto before = f.y;
    Frame frame = f.frame();
    QVERIFY(p->onCaptureVideoFrame(frame)); // registered, not enabled
    QVERIFY(f.y == before);
    p->enableBundle(4);
    p->disableAllBundles();
    QVERIFY(p->onCaptureVideoFrame(frame));
    QVERIFY(f.y == before);
    p->enableBundle(4);
    // The counterpart to the checks above: once enabled, the same bundle changes the same frame,
    // so the earlier equality was not down to an effect that does nothing.
    QVERIFY(p->onCaptureVideoFrame(frame));
    QVERIFY(f.y != before);
}

void tst_faceeffect::laterStickerOnTop()
{
    auto p = makeProcessor();
    // In the 64 by 64 frame blue covers 16 to 47 in both directions and red 16 to 31, so the point
    // (20, 20) lies under both.
    writeBundle(7, stickerBundle(QColor(0, 0, 255), 0.25, 0.25, 0.5));
    writeBundle(3, stickerBundle(QColor(255, 0, 0), 0.25, 0.25, 0.25));
    for (int id : { 7, 3 }) {
        BundleInfo info;
        info.id = id;
        QVERIFY(p->registerBundle(info));
    }
    // Enabled 7 first and 3 last, yet blue must end on top: the drawing order follows the ids, not
    // the order of enabling.
    p->enableBundle(7);
    p->enableBundle(3);
    TestFrame f(64, 64, 0);
    Frame frame = f.frame();
    QVERIFY(p->onCaptureVideoFrame(frame));
    // BT.601: blue is Y 41 V 110, red Y 82 V 240; id 7 is drawn after 3.
    QVERIFY(std::abs(f.Y(20, 20) - 41) <= 2);
    // Chroma has half the resolution, so sample (10, 10) belongs to luma (20, 20).
    QVERIFY(std::abs(f.v[10 * f.cStride + 10] - 110) <= 2);
    QCOMPARE(int(f.Y(5, 5)), 128);
    QCOMPARE(int(f.Y(60, 60)), 128);
    // The buffer still holds the blue from the first pass; red has to be drawn over it.
    p->disableBundle(7);
    QVERIFY(p->onCaptureVideoFrame(frame));
    QVERIFY(std::abs(f.Y(20, 20) - 82) <= 2);
    QVERIFY(std::abs(f.v[10 * f.cStride + 10] - 240) <= 2);
}

void tst_faceeffect::stridesAndOddSizes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("padding");
    QTest::newRow("640x360 packed") << 640 << 360 << 0;
    QTest::newRow("640x360 padded") << 640 << 360 << 64;
    // Odd in both directions: the last chroma sample, at column 320 and row 180, covers a single
    // luma pixel.
    QTest::newRow("641x361 padded") << 641 << 361 << 31;
    QTest::newRow("3x3 padded") << 3 << 3 << 13;
}

void tst_faceeffect::stridesAndOddSizes()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, padding);
    auto p = makeProcessor();
    // The picture is square, so at the full width of 640 it is also 640 high and reaches past the
    // last of the 360 rows.
    writeBundle(2, stickerBundle(QColor(0, 255, 0), 0.0, 0.0, 1.0));
    BundleInfo info;
    info.id = 2;
    QVERIFY(p->registerBundle(info));
    p->enableBundle(2);
    TestFrame f(width, height, padding);
    Frame frame = f.frame();
    QVERIFY(p->onCaptureVideoFrame(frame));
    QVERIFY(f.paddingIntact());
    // Green everywhere, the last row and column and chroma sample included.
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    // Full green in BT.601 is Y 145 and U 54. The corner samples are the first to go wrong if a
    // size is rounded down.
    QVERIFY(std::abs(f.Y(width - 1, height - 1) - 145) <= 2);
    QVERIFY(std::abs(f.Y(0, 0) - 145) <= 2);
    QVERIFY(std::abs(f.u[(ch - 1) * f.cStride + cw - 1] - 54) <= 3);
}

void tst_faceeffect::smoothingLowersNoiseKeepsEdge()
{
    auto p = makeProcessor();
    writeBundle(1, smoothingBundle(0.5));
    BundleInfo info;
    info.id = 1;
    QVERIFY(p->registerBundle(info));
    p->enableBundle(1);
    TestFrame f(640, 360, 32);
    // A fixed seed repeats the same noise in every run, so the limits below do not fail by chance.
    std::mt19937 random(20);
    std::normal_distribution<double> noise(0, 5);
    // Two flat halves, 60 and 190, meet between columns 319 and 320. Clamping comes before the
    // cast, so a value outside 0 to 255 cannot wrap.
    for (int r = 0; r < 360; ++r)
        for (int c = 0; c < 640; ++c)
            f.Y(c, r) = uint8_t(std::clamp((c < 320 ? 60 : 190) + noise(random), 0.0, 255.0));
    // Columns 20 to 299 stay inside the dark half; the step at 320 would otherwise count as noise.
    const double before = lumaNoise(f, 20, 300);
    Frame frame = f.frame();
    QVERIFY(p->onCaptureVideoFrame(frame));
    const double after = lumaNoise(f, 20, 300);
    qInfo("luma noise %.2f -> %.2f", before, after);
    // The noise starts near 5, so it has to fall below about 3.5.
    QVERIFY(after < before * 0.7);
    // The means of columns 318 and 321 lie on either side of the edge. The step is 130 to begin
    // with and must stay above 120; a plain blur would draw the two together. Averaging 360 rows
    // brings the noise down to about 0.3.
    double left = 0, right = 0;
    for (int r = 0; r < 360; ++r) {
        left += f.Y(318, r);
        right += f.Y(321, r);
    }
    QVERIFY2(right / 360 - left / 360 > 120, qPrintable(QString::number(right / 360 - left / 360)));
    QVERIFY(f.paddingIntact());
}

void tst_faceeffect::withoutDataFileNotSetUp()
{
    // With the flag still on, the processor below would reset the kit and not look for the data
    // file.
    if (VideoFrameObserverFaceUnity::isKitSetUp())
        VideoFrameObserverFaceUnity drop;
    const QString data = CommonFunc::getFuAssetsDir() + "v3.bundle";
    QVERIFY(QFile::rename(data, data + ".aside"));
    auto p = std::make_unique<VideoFrameObserverFaceUnity>();
    // Moved back as soon as the constructor has run, before the checks that may leave the
    // function, because the later tests need the file.
    QVERIFY(QFile::rename(data + ".aside", data));
    QVERIFY(!VideoFrameObserverFaceUnity::isKitSetUp());
    writeBundle(6, smoothingBundle(1));
    BundleInfo info;
    info.id = 6;
    // The bundle itself is sound, so the refusal comes from the missing setup alone.
    QVERIFY(!p->registerBundle(info));
    const QStringList lines = logLines();
    QVERIFY(!lines.filter("[CLIENT] " + CommonFunc::getFuAssetsDir() + ", v3.bundle not exist").isEmpty());
    QVERIFY(!lines.filter("Fu not setup yet, register bundle file failed. 6").isEmpty());
}

// The school server's demo sticker package holds a bundle of this kit.
void tst_faceeffect::schoolDemoSticker()
{
    QFile source(QStringLiteral(TOVREL_DEMO_STICKER));
    QVERIFY(source.open(QIODevice::ReadOnly));
    writeBundle(1001, source.readAll());
    auto p = makeProcessor();
    BundleInfo info;
    info.id = 1001;
    QVERIFY(p->registerBundle(info));
    p->enableBundle(1001);
    TestFrame f(640, 360, 0);
    const auto before = f.y;
    Frame frame = f.frame();
    QVERIFY(p->onCaptureVideoFrame(frame));
    // The sticker's picture is not known here, so any change in the luma counts as drawn.
    QVERIFY(f.y != before);
}

// The GUI thread's enable and disable against the capture thread's frames.
void tst_faceeffect::switchesWhileFramesRun()
{
    auto p = makeProcessor();
    for (int id : { 1, 2 }) {
        writeBundle(id, id == 1 ? smoothingBundle(0.5) : stickerBundle(Qt::blue, 0.1, 0.1, 0.3));
        BundleInfo info;
        info.id = id;
        QVERIFY(p->registerBundle(info));
    }
    // Both are touched by the two threads, hence atomic. Registration is finished before the
    // capture thread starts, so only switching and drawing overlap.
    std::atomic<bool> done { false };
    std::atomic<int> frames { 0 };
    std::thread capture([&] {
        // The frame belongs to the capture thread alone; the processor is the one object that both
        // threads work on.
        TestFrame f(160, 90, 16);
        while (!done) {
            Frame frame = f.frame();
            p->onCaptureVideoFrame(frame);
            ++frames;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    // Enables ids 1 and 2 in turn, disables the one just enabled on every third step and clears
    // the set on every seventh. The pauses alone make this at least 90 ms, against a frame about
    // every 100 microseconds or slower.
    for (int i = 0; i < 300; ++i) {
        p->enableBundle(1 + i % 2);
        if (i % 3 == 0)
            p->disableBundle(1 + i % 2);
        if (i % 7 == 0)
            p->disableAllBundles();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // The thread uses p by reference, so it must have ended before the processor is destroyed.
    done = true;
    capture.join();
    // Shows that frames were in fact processed; beyond that, the test passes by finishing without
    // a crash or a deadlock.
    QVERIFY(frames > 0);
}

int main(int argc, char **argv)
{
    if (int rc; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    // No window is opened, and QImage works without a GUI application, so the core one is enough.
    QCoreApplication app(argc, argv);
    tst_faceeffect test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faceeffect.moc"
