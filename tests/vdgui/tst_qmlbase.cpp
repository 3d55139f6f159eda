// Qt Quick Test runner of the shared QML components (qrc:/qml/base). The set-up
// publishes what a client window publishes: VdApi, ToolTipManager, FontConfig
// on the shipped font table, the "external" image provider (recording every
// id it is asked for), Zoom, ResourceUrl and OutlineUrl. The test images
// (TestImages) are strips with one colour per slice, made in a temporary folder.
#include "BaseWindow/CFontConfig.h"
#include "BaseWindow/ExternalImageProvider.h"
#include "BaseWindow/WindowContext.h"
#include "GrabKeep.h"
#include "MoveableStandardItemModel.h"
#include "TovrelQmlResources.h"
#include "VdApi.h"
#include "VdToolTipManager.h"

#include <QColor>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtMath>
#include <QtQuickTest>

// What the QML tests need of C++: the ids that the image providers were
// asked for (the engine may ask on its image-reading thread, so the list is
// guarded), fresh image copies, movable models and a blocked event loop.
class TestHelper : public QObject
{
    Q_OBJECT
public:
    void record(const QString &id)
    {
        QMutexLocker lock(&m_mutex);
        m_ids.append(id);
    }

public slots:
    QStringList ids()
    {
        QMutexLocker lock(&m_mutex);
        return m_ids;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_ids.clear();
    }
    // Whether an id ending in suffix was asked for.
    bool requested(const QString &suffix)
    {
        QMutexLocker lock(&m_mutex);
        for (const QString &id : qAsConst(m_ids)) {
            if (id.endsWith(suffix))
                return true;
        }
        return false;
    }
    // A copy of a test image under a new name, so that the engine's image
    // cache does not answer for the provider.
    QString freshCopy(const QString &name)
    {
        const QString copy = QStringLiteral("%1_%2").arg(++m_copies).arg(name);
        QFile::copy(m_folder + QLatin1Char('/') + name, m_folder + QLatin1Char('/') + copy);
        return copy;
    }
    // A list of rows "item 0" .. "item n-1" with the roles "display" and
    // "moveable" (true for every row but those listed in fixedRows).
    QObject *moveableModel(int rows, const QVariantList &fixedRows)
    {
        auto *model = new MoveableStandardItemModel;
        model->setItemRoleNames({ { Qt::DisplayRole, "display" }, { Qt::UserRole + 1, "moveable" } });
        for (int i = 0; i < rows; ++i) {
            auto *item = new QStandardItem(QStringLiteral("item %1").arg(i));
            item->setData(!fixedRows.contains(i), Qt::UserRole + 1);
            model->appendRow(item);
        }
        QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
        return model;
    }
    // Blocks the GUI thread, as a busy screen would.
    void busyWait(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

public:
    QString m_folder;

private:
    QMutex m_mutex;
    QStringList m_ids;
    int m_copies = 0;
};

class RecordingImageProvider : public ExternalImageProvider
{
public:
    explicit RecordingImageProvider(TestHelper *log)
        : ExternalImageProvider(nullptr)
        , m_helper(log)
    {
    }
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        m_helper->record(id);
        return ExternalImageProvider::requestImage(id, size, requestedSize);
    }

private:
    TestHelper *m_helper;
};

namespace {

// A vertical strip of equal slices, each one flat colour.
bool writeStrip(const QString &path, int width, int sliceHeight, const QList<QColor> &colors)
{
    QImage image(width, sliceHeight * colors.size(), QImage::Format_ARGB32);
    for (int i = 0; i < colors.size(); ++i) {
        for (int y = 0; y < sliceHeight; ++y) {
            for (int x = 0; x < width; ++x)
                image.setPixelColor(x, i * sliceHeight + y, colors.at(i));
        }
    }
    return image.save(path);
}

// One second of a 440 Hz tone, 16-bit mono PCM at 16 kHz.
bool writeWav(const QString &path)
{
    const int rate = 16000;
    const int samples = rate;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataBytes = samples * 2;
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (int i = 0; i < samples; ++i)
        out << qint16(8000 * qSin(2 * M_PI * 440 * i / rate));
    return file.error() == QFile::NoError;
}

} // namespace

class Setup : public QObject
{
    Q_OBJECT
public:
    Setup()
    {
        // The font rule must be in place before the application object exists.
        if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
            qputenv("FONTCONFIG_FILE", QByteArray(TOVREL_FONTCONFIG_FILE));
    }

public slots:
    void applicationAvailable()
    {
        initTovrelQmlResources();
        WindowContext::registerTypes();
        const QString dir = m_dir.path();
        const QList<QColor> four { QColor("#ff0000"), QColor("#00ff00"), QColor("#0000ff"),
                                   QColor("#808080") };
        writeStrip(dir + "/button.png", 60, 30, four);
        writeStrip(dir + "/check8.png", 16, 16,
                   { QColor("#100000"), QColor("#200000"), QColor("#300000"), QColor("#400000"),
                     QColor("#500000"), QColor("#600000"), QColor("#700000"), QColor("#800000") });
        writeStrip(dir + "/check4a.png", 16, 16, four);
        writeStrip(dir + "/check4b.png", 16, 16,
                   { QColor("#ffff00"), QColor("#00ffff"), QColor("#ff00ff"), QColor("#000000") });
        writeStrip(dir + "/plain.png", 40, 20, { QColor("#123456") });
        writeStrip(dir + "/placeholder.png", 20, 20, { QColor("#654321") });
        writeWav(dir + "/tone.wav");
        m_helper.m_folder = dir;
        m_fontConfig = new CFontConfig(1.0);
        m_api = new VdApi;
        m_toolTips = new VdToolTipManager;
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        const QString images = QStringLiteral("image://external/") + m_dir.path() + QLatin1Char('/');
        engine->addImageProvider(QStringLiteral("external"), new RecordingImageProvider(&m_helper));
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("VdApi"), m_api);
        context->setContextProperty(QStringLiteral("ToolTipManager"), m_toolTips);
        context->setContextProperty(QStringLiteral("FontConfig"), m_fontConfig);
        context->setContextProperty(QStringLiteral("TestHelper"), &m_helper);
        context->setContextProperty(QStringLiteral("Zoom"), 1.0);
        // The client's own prefixes, on the built-in artwork; the test strips
        // come from TestImages.
        context->setContextProperty(QStringLiteral("ResourceUrl"), QStringLiteral("image://external/:Res/"));
        context->setContextProperty(QStringLiteral("OutlineUrl"),
                                    QStringLiteral("image://external/:Res/Outline/"));
        context->setContextProperty(QStringLiteral("TestImages"), images);
        context->setContextProperty(QStringLiteral("TestFolder"), m_dir.path());
        // Grabs for review go to the grab folder when set, else the test's folder.
        const QString shots = GrabKeep::folder();
        context->setContextProperty(QStringLiteral("ShotFolder"), shots.isEmpty() ? m_dir.path() : shots);
        context->setContextProperty(QStringLiteral("ToneUrl"),
                                    QUrl::fromLocalFile(m_dir.path() + QStringLiteral("/tone.wav")));
    }

    // The objects go while the application still exists.
    void cleanupTestCase()
    {
        delete m_toolTips;
        delete m_api;
        delete m_fontConfig;
    }

private:
    QTemporaryDir m_dir;
    TestHelper m_helper;
    VdApi *m_api = nullptr;
    VdToolTipManager *m_toolTips = nullptr;
    CFontConfig *m_fontConfig = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qmlbase, Setup)

#include "tst_qmlbase.moc"
