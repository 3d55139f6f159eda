/*
 * Implements the kit's C calls over one process-wide state: a set-up flag, a handle counter and
 * the parsed bundles by handle. Set-up must succeed before items can be created or rendered, and a
 * device loss clears it again. A frame is copied to the output if needed, smoothed once, then
 * given its stickers in item order. A mutex guards the shared state.
 */
#define NAMA_BUILD
#include "faceeffect/Nama.h"

#include "Bundle.h"

#include <EGL/egl.h>
#include <QtGlobal>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

namespace {

const char kDataMagic[] = "TOVREL-FACEEFFECT-DATA 3\n";

struct Kit
{
    std::mutex lock;
    bool setUp = false;
    // Starts at 1 because 0 means failure. Clearing the items does not reset it, so an old handle
    // finds nothing rather than a newer bundle.
    int nextHandle = 1;
    std::map<int, Bundle> items;
};

Kit &kit()
{
    static Kit k;
    return k;
}

bool contextCurrent()
{
    return eglGetCurrentContext() != EGL_NO_CONTEXT;
}

void smooth(uint8_t *yPlane, int w, int h, double strength)
{
    // The Mat wraps the caller's plane without copying. The filter cannot work in place, so its
    // result goes to a second Mat and is copied back.
    cv::Mat luma(h, w, CV_8UC1, yPlane);
    cv::Mat filtered;
    // A 5-pixel neighbourhood keeps to the frame time at 720p; the colour
    // sigma sets how strong an edge survives.
    cv::bilateralFilter(luma, filtered, 5, 10.0 + 40.0 * strength, 5.0);
    filtered.copyTo(luma);
}

} // namespace

extern "C" {

int fuSetup(const void *data, int size)
{
    // The -1 leaves out the string's terminating zero, which the data need not contain.
    if (!contextCurrent() || !data || size < int(sizeof kDataMagic) - 1)
        return 0;
    if (std::memcmp(data, kDataMagic, sizeof kDataMagic - 1) != 0)
        return 0;
    // The filter runs on the caller's thread alone: the frame callback keeps
    // to its one core, and no worker pool of OpenCV's runs in the client.
    cv::setNumThreads(1);
    std::lock_guard<std::mutex> guard(kit().lock);
    kit().setUp = true;
    return 1;
}

void fuSetMaxFaces(int) { }

void fuSetDefaultOrientation(int) { }

int fuCreateItemFromPackage(const void *data, int size)
{
    if (!contextCurrent() || !data || size <= 0)
        return 0;
    // Parsing, with its PNG decoding, is done before the lock is taken; only the insertion needs
    // it.
    Bundle bundle;
    if (!bundle.parse(QByteArray(static_cast<const char *>(data), size)))
        return 0;
    std::lock_guard<std::mutex> guard(kit().lock);
    if (!kit().setUp)
        return 0;
    const int handle = kit().nextHandle++;
    kit().items.emplace(handle, std::move(bundle));
    return handle;
}

int fuRenderItemsEx2(int outFormat, void *out, int inFormat, const void *in, int width, int height,
                     int frameId, const int *items, int itemCount, int, const void *)
{
    if (!contextCurrent() || outFormat != FU_FORMAT_I420_BUFFER || inFormat != FU_FORMAT_I420_BUFFER || !out
        || !in || width <= 0 || height <= 0 || itemCount < 0 || (itemCount > 0 && !items))
        return 0;
    std::lock_guard<std::mutex> guard(kit().lock);
    if (!kit().setUp)
        return 0;
    // Odd sizes round the chroma up: 5 x 3 has 15 luma bytes and 3 * 2 = 6 in each chroma plane,
    // 27 in all.
    const size_t luma = size_t(width) * height;
    const size_t chroma = size_t((width + 1) / 2) * ((height + 1) / 2);
    // memcpy must not be given overlapping buffers, so an in-place call skips it.
    if (out != in)
        std::memcpy(out, in, luma + 2 * chroma);
    auto *y = static_cast<uint8_t *>(out);
    // The strongest item wins and strengths do not add up: 0.3 and 0.6 smooth at 0.6. Unknown
    // handles are skipped.
    double strength = 0;
    for (int i = 0; i < itemCount; ++i) {
        const auto it = kit().items.find(items[i]);
        if (it != kit().items.end())
            strength = std::max(strength, it->second.smoothing);
    }
    if (strength > 0)
        smooth(y, width, height, strength);
    // A second pass, after the smoothing, so that the filter does not blur the stickers.
    for (int i = 0; i < itemCount; ++i) {
        const auto it = kit().items.find(items[i]);
        if (it != kit().items.end())
            it->second.drawSticker(y, y + luma, y + luma + chroma, width, height);
    }
    // The + 1 keeps frame 0 apart from the failure answer 0.
    return frameId + 1;
}

int fuIsTracking()
{
    static std::once_flag logged;
    std::call_once(logged, [] {
        qInfo("[faceeffect] no face tracking here: stickers stay where their bundle puts them");
    });
    return 0;
}

void fuDestroyAllItems()
{
    if (!contextCurrent())
        return;
    std::lock_guard<std::mutex> guard(kit().lock);
    kit().items.clear();
}

void fuOnDeviceLost()
{
    if (!contextCurrent())
        return;
    std::lock_guard<std::mutex> guard(kit().lock);
    kit().items.clear();
    // From here creating and rendering answer 0 until fuSetup succeeds again.
    kit().setUp = false;
}
}
