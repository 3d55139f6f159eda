/*
 * Draws the enabled effect bundles into I420 camera frames in place. The constructor sets up the
 * kit from its data file, registerBundle turns a bundle file into a kit handle in m_registry, and
 * enableBundle adds a registered id to m_enabled. For a frame, onCaptureVideoFrame copies the
 * planes into one packed buffer, lets the kit render the enabled handles over it and copies the
 * result back. Set-up, registration and rendering take m_lock first and the GL context second, and
 * release them in the opposite order.
 */
#include "VideoFrameObserverFaceUnity.h"

#include "common/ClientLog.h"
#include "common/CommonFunc.h"

#include <faceeffect/Nama.h>

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

// Whether the kit has been set up; written under a processor's lock.
std::atomic<bool> g_kitSetUp { false };

// A missing, an unreadable and an empty file all give an empty array, so callers test for that
// alone.
QByteArray readWhole(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Copies an I420 plane between a strided frame and a packed buffer.
void copyPlane(uint8_t *to, int toStride, const uint8_t *from, int fromStride, int width, int height)
{
    // Goes row by row because the strides can differ, and the padding behind a row must not be
    // copied.
    for (int row = 0; row < height; ++row)
        std::memcpy(to + size_t(row) * toStride, from + size_t(row) * fromStride, size_t(width));
}

} // namespace

VideoFrameObserverFaceUnity::VideoFrameObserverFaceUnity()
    : m_glContext(new VideoFrameGLContext)
{
    setupFU(1280, 720);
}

// Takes no lock, so the processor has to be detached before: no frame callback may still be
// running here.
VideoFrameObserverFaceUnity::~VideoFrameObserverFaceUnity()
{
    if (g_kitSetUp) {
        // The kit needs a current context for these too.
        const bool current = m_glContext->makeCurrent();
        fuDestroyAllItems();
        fuOnDeviceLost();
        if (current)
            m_glContext->doneCurrent();
    }
}

bool VideoFrameObserverFaceUnity::isKitSetUp()
{
    return g_kitSetUp;
}

void VideoFrameObserverFaceUnity::setupFU(const int width, const int height)
{
    std::lock_guard<std::mutex> locker(m_lock);
    const bool current = m_glContext->makeCurrent();
    m_width = width;
    m_height = height;
    m_assetsDir = CommonFunc::getFuAssetsDir().toStdString();
    if (g_kitSetUp) {
        fuOnDeviceLost();
        g_kitSetUp = false;
    } else {
        // The two parts are joined without a separator, so the folder name has to end with one.
        const QByteArray data = readWhole(QString::fromStdString(m_assetsDir + "v3.bundle"));
        if (data.isEmpty()) {
            // The client goes on without face effects.
            LOG_ERROR("[CLIENT] %s, %s not exist ", m_assetsDir.c_str(), "v3.bundle");
        } else {
            const bool ok = fuSetup(data.constData(), data.size()) != 0;
            if (ok) {
                fuSetMaxFaces(2);
                fuSetDefaultOrientation(0);
            } else {
                LOG_ERROR("[CLIENT] setup face unity failed ");
            }
            // Stays false after a failed set-up; registerBundle then refuses and captured frames
            // pass unchanged.
            g_kitSetUp = ok;
        }
    }
    if (current)
        m_glContext->doneCurrent();
}

// Goes by the id alone; the path in the record is not looked at.
bool VideoFrameObserverFaceUnity::isBundleFileExist(BundleInfo info)
{
    return CommonFunc::isFileExist(CommonFunc::getPasterBundlePath(info.id));
}

// Loads a bundle and keeps its handle for later frames. The file is read with the lock held, so a
// capture thread that has effects to draw waits meanwhile.
bool VideoFrameObserverFaceUnity::registerBundle(BundleInfo info)
{
    std::lock_guard<std::mutex> locker(m_lock);
    const bool current = m_glContext->makeCurrent();
    // The returns below go through this helper, so the context is released before the guard gives
    // up the lock.
    const auto done = [&](bool result) {
        if (current)
            m_glContext->doneCurrent();
        return result;
    };
    if (!g_kitSetUp) {
        LOG_ERROR("Fu not setup yet, register bundle file failed. %d", info.id);
        return done(false);
    }
    // Registering an id again counts as success and creates no second item in the kit.
    if (m_registry.count(info.id)) {
        LOG_ERROR("no need to register bundle file again. %d", info.id);
        return done(true);
    }
    const QString path = CommonFunc::getPasterBundlePath(info.id);
    if (!CommonFunc::isFileExist(path)) {
        LOG_ERROR("bundle file not exist, register failed. %s", path.toUtf8().constData());
        return done(false);
    }
    const QByteArray data = readWhole(path);
    if (data.isEmpty()) {
        LOG_ERROR("bundle file error internal, register failed. %s", path.toUtf8().constData());
        return done(false);
    }
    const int handle = fuCreateItemFromPackage(data.constData(), data.size());
    if (handle <= 0) {
        LOG_ERROR("create item from bundle failed. %s", path.toUtf8().constData());
        return done(false);
    }
    // The record was passed by value: the handle reaches the registry, not the caller's copy.
    info.itemHandle = handle;
    m_registry[info.id] = info;
    return done(true);
}

bool VideoFrameObserverFaceUnity::registerObserver(agora::rtc::IRtcEngine *engine,
                                                   agora::media::IVideoFrameObserver *observer)
{
    void *p = nullptr;
    if (!engine || engine->queryInterface(agora::rtc::AGORA_IID_MEDIA_ENGINE, &p) != 0 || !p)
        return false;
    auto *media = static_cast<agora::media::IMediaEngine *>(p);
    const bool taken = media->registerVideoFrameObserver(observer) == 0;
    // The reference obtained from queryInterface is given back whether or not the observer was
    // taken.
    media->release();
    return taken;
}

bool VideoFrameObserverFaceUnity::attach(agora::rtc::IRtcEngine *engine)
{
    return registerObserver(engine, this);
}

// A null observer unregisters. m_lock must not be held here: detaching waits for running frame
// callbacks, and one of those may be waiting for the lock.
bool VideoFrameObserverFaceUnity::detach(agora::rtc::IRtcEngine *engine)
{
    return registerObserver(engine, nullptr);
}

void VideoFrameObserverFaceUnity::enableBundle(int id)
{
    std::lock_guard<std::mutex> locker(m_lock);
    logCurrentRegisteredBundle();
    if (m_registry.count(id)) {
        m_enabled.insert(id);
        // The count follows the set under the same lock; the capture thread reads it to decide
        // whether to lock at all.
        m_enabledCount = int(m_enabled.size());
        LOG_INFO("[CLIENT] enble bundle succeed %d", id);
    } else {
        LOG_ERROR("[CLIENT] bundle not registerd yet, enble it failed. %d", id);
    }
}

// The registry entry and its handle stay, so the bundle can be enabled again without reading its
// file.
void VideoFrameObserverFaceUnity::disableBundle(int id)
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (!m_registry.count(id)) {
        LOG_ERROR("[CLIENT] bundle not registerd yet, disable it failed. %d", id);
    } else if (m_enabled.count(id)) {
        LOG_INFO("[CLIENT] disable bundle %d", id);
        m_enabled.erase(id);
        m_enabledCount = int(m_enabled.size());
    } else {
        LOG_ERROR("[CLIENT] bundle not in set, disable it wired. %d", id);
    }
}

void VideoFrameObserverFaceUnity::disableAllBundles()
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_enabled.clear();
    m_enabledCount = 0;
}

// Takes no lock itself, since enableBundle calls it with the non-recursive m_lock held. Other
// calls belong on the GUI thread, where the registry is changed.
void VideoFrameObserverFaceUnity::logCurrentRegisteredBundle()
{
    QStringList ids;
    for (const auto &entry : m_registry)
        ids << QString::number(entry.first);
    LOG_INFO("[CLIENT] Current registered bundles: %s", ids.join(QLatin1Char(';')).toUtf8().constData());
}

// Renders the effects into the frame's own planes. The early returns leave the pixels untouched
// and still report true.
bool VideoFrameObserverFaceUnity::onCaptureVideoFrame(VideoFrame &videoFrame)
{
    if (m_enabledCount == 0 || !g_kitSetUp)
        return true;
    const int w = videoFrame.width, h = videoFrame.height;
    // Chroma is rounded up for odd sizes: 641x361 gives planes of 321x181, so the packed buffer
    // needs 231401 + 2 * 58101 = 347603 bytes.
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    if (w <= 0 || h <= 0 || !videoFrame.yBuffer || !videoFrame.uBuffer || !videoFrame.vBuffer
        || videoFrame.yStride < w || videoFrame.uStride < cw || videoFrame.vStride < cw)
        return true;
    std::lock_guard<std::mutex> locker(m_lock);
    if (!m_glContext->makeCurrent())
        return true;
    const size_t luma = size_t(w) * h, chroma = size_t(cw) * ch;
    m_buffer.resize(int(luma + 2 * chroma));
    uint8_t *y = m_buffer.data(), *u = y + luma, *v = u + chroma;
    copyPlane(y, w, static_cast<const uint8_t *>(videoFrame.yBuffer), videoFrame.yStride, w, h);
    copyPlane(u, cw, static_cast<const uint8_t *>(videoFrame.uBuffer), videoFrame.uStride, cw, ch);
    copyPlane(v, cw, static_cast<const uint8_t *>(videoFrame.vBuffer), videoFrame.vStride, cw, ch);
    m_width = w;
    m_height = h;
    QVector<int> handles;
    // The set may have been emptied between the check above and the lock; the kit then gets an
    // empty list.
    for (int id : m_enabled) {
        const auto it = m_registry.find(id);
        const int handle = it == m_registry.end() ? -1 : it->second.itemHandle;
        if (handle > 0)
            handles << handle;
    }
    // Input and output are the same buffer, which is why the planes lie packed one behind the
    // other in it.
    fuRenderItemsEx2(FU_FORMAT_I420_BUFFER, y, FU_FORMAT_I420_BUFFER, y, m_width, m_height, m_frameCounter,
                     handles.constData(), handles.size(), 4592, nullptr);
    // Logged on a change only, not for each frame.
    const int faces = fuIsTracking();
    if (faces != m_trackedFaces) {
        LOG_INFO("[CLIENT] The number of valid faces currently being changed: from %d to %d. ",
                 m_trackedFaces, faces);
        m_trackedFaces = faces;
    }
    copyPlane(static_cast<uint8_t *>(videoFrame.yBuffer), videoFrame.yStride, y, w, w, h);
    copyPlane(static_cast<uint8_t *>(videoFrame.uBuffer), videoFrame.uStride, u, cw, cw, ch);
    copyPlane(static_cast<uint8_t *>(videoFrame.vBuffer), videoFrame.vStride, v, cw, cw, ch);
    ++m_frameCounter;
    m_glContext->doneCurrent();
    return true;
}

// Received frames are left as they are; effects go into captured ones.
bool VideoFrameObserverFaceUnity::onRenderVideoFrame(unsigned int, VideoFrame &)
{
    return true;
}
