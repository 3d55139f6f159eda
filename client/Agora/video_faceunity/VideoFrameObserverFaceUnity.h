#pragma once

#include "VideoFrameGLContext.h"
#include "VideoFrameObserverHandler.h"

#include <rtc/RtcEngine.h>

#include <QVector>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

// Face effects (smoothing, stickers) drawn by the face-effect kit into the
// camera's frames before they are sent.
// Threads: onCaptureVideoFrame runs on the RTC engine's capture thread; the
// handler operations, construction and destruction on the GUI thread. The
// lock serialises rendering, set-up, registration and changes of the
// enabled set; the GL context is current only on the thread holding it.
// The registry is changed on the GUI thread only. The capture thread looks
// at the kit's set-up flag and the enabled count (both atomic) before it
// takes the lock, so that it touches neither lock nor context while no
// bundle is enabled.
class VideoFrameObserverFaceUnity : public VideoFrameObserverHandler, public agora::media::IVideoFrameObserver
{
public:
    VideoFrameObserverFaceUnity();
    ~VideoFrameObserverFaceUnity() override;

    bool isBundleFileExist(BundleInfo info) override;
    bool registerBundle(BundleInfo info) override;
    bool attach(agora::rtc::IRtcEngine *engine) override;
    bool detach(agora::rtc::IRtcEngine *engine) override;
    void enableBundle(int id) override;
    void disableBundle(int id) override;
    void disableAllBundles() override;
    void logCurrentRegisteredBundle() override;

    bool onCaptureVideoFrame(VideoFrame &videoFrame) override;
    bool onRenderVideoFrame(unsigned int uid, VideoFrame &videoFrame) override;

    // Whether the kit is set up in this process.
    static bool isKitSetUp();

private:
    void setupFU(const int width, const int height);
    static bool registerObserver(agora::rtc::IRtcEngine *engine, agora::media::IVideoFrameObserver *observer);

    std::unique_ptr<VideoFrameGLContext> m_glContext;
    std::map<int, BundleInfo> m_registry;
    std::set<int> m_enabled; // drawn in ascending order: a higher id on top
    std::string m_assetsDir;
    int m_width = 0;
    int m_height = 0;
    int m_frameCounter = 0;
    int m_trackedFaces = 0;
    // Not recursive; a standard mutex, which the thread sanitizer sees.
    std::mutex m_lock;
    // Size of m_enabled, written under the lock.
    std::atomic<int> m_enabledCount { 0 };
    // The capture thread's frame buffer, used under the lock.
    QVector<uint8_t> m_buffer;
};
