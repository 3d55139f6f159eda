#pragma once

#include "Frame.h"

#include <string>
#include <vector>

typedef struct _GstElement GstElement;

namespace rtcsim {

// The id of the pattern camera ([RtcSim] "PatternCamera" = 1).
constexpr const char *PatternCameraId = "pattern";

struct CameraInfo
{
    std::string name;
    std::string id; // the device path, or PatternCameraId
};

// The cameras GStreamer's device monitor sees ("Video/Source"), after the
// pattern camera when it is on.
std::vector<CameraInfo> listCameras(bool withPattern);

// Frames of one camera as I420 at a fixed size: "v4l2src ! videoconvert !
// appsink", or videotestsrc for the pattern camera. Used on one thread.
class CameraCapture
{
public:
    CameraCapture() = default;
    ~CameraCapture() { close(); }
    CameraCapture(const CameraCapture &) = delete;
    CameraCapture &operator=(const CameraCapture &) = delete;

    bool open(const std::string &id, int width, int height, int fps);
    void close();
    bool isOpen() const { return m_pipeline != nullptr; }
    const std::string &id() const { return m_id; }
    // Waits up to timeoutMs for the next frame.
    bool grab(I420Frame *frame, int timeoutMs);

private:
    GstElement *m_pipeline = nullptr;
    GstElement *m_sink = nullptr;
    std::string m_id;
    int m_width = 0, m_height = 0;
};

} // namespace rtcsim
