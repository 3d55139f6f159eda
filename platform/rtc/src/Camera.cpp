/*
 * Lists cameras and pulls their frames through a GStreamer pipeline of source, videoconvert,
 * videoscale and appsink. The id that listCameras reports is what CameraCapture::open takes:
 * PatternCameraId picks a test source, anything else goes to v4l2src as its device. After a
 * successful open the caller polls grab, which copies one frame into packed I420 planes, and close
 * tears the pipeline down. Both listCameras and open initialise GStreamer themselves.
 */
#include "Camera.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstring>
#include <mutex>

namespace rtcsim {
namespace {

void initGst()
{
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

// Tries the property keys in order and takes the first that is present, with the display name as
// the last resort. The string belongs to the structure, so it is copied into id before the free.
std::string deviceId(GstDevice *device)
{
    std::string id;
    if (GstStructure *props = gst_device_get_properties(device)) {
        for (const char *key : { "device.path", "api.v4l2.path", "object.path" }) {
            if (const char *v = gst_structure_get_string(props, key)) {
                id = v;
                break;
            }
        }
        gst_structure_free(props);
    }
    if (id.empty()) {
        gchar *name = gst_device_get_display_name(device);
        id = name ? name : "";
        g_free(name);
    }
    return id;
}

} // namespace

std::vector<CameraInfo> listCameras(bool withPattern)
{
    std::vector<CameraInfo> list;
    if (withPattern)
        list.push_back({ "Pattern Camera", PatternCameraId });
    initGst();
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    // If the monitor does not start, the list still holds the pattern camera when it was asked
    // for.
    if (gst_device_monitor_start(monitor)) {
        GList *devices = gst_device_monitor_get_devices(monitor);
        for (GList *d = devices; d; d = d->next) {
            GstDevice *device = GST_DEVICE(d->data);
            gchar *name = gst_device_get_display_name(device);
            list.push_back({ name ? name : "", deviceId(device) });
            g_free(name);
        }
        g_list_free_full(devices, gst_object_unref);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
    return list;
}

bool CameraCapture::open(const std::string &id, int width, int height, int fps)
{
    close();
    initGst();
    GstElement *source = nullptr;
    if (id == PatternCameraId) {
        // A live test source is paced by the clock; otherwise it would run as fast as it can,
        // since the sink has sync off.
        source = gst_element_factory_make("videotestsrc", nullptr);
        if (source)
            g_object_set(source, "is-live", TRUE, nullptr);
    } else {
        source = gst_element_factory_make("v4l2src", nullptr);
        if (source)
            g_object_set(source, "device", id.c_str(), nullptr);
    }
    GstElement *convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement *scale = gst_element_factory_make("videoscale", nullptr);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    GstElement *pipeline = gst_pipeline_new(nullptr);
    if (!source || !convert || !scale || !sink || !pipeline) {
        // Nothing is in the bin yet, so each element that was made has to be released by itself.
        // Once gst_bin_add_many has run, releasing the pipeline releases them too.
        for (GstElement *e : { source, convert, scale, sink, pipeline })
            if (e)
                gst_object_unref(e);
        return false;
    }
    // The sink's caps make the two converters deliver I420 at the asked size. Neither changes the
    // frame rate, so the source has to offer fps itself.
    GstCaps *caps
        = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT, width,
                              "height", G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, fps, 1, nullptr);
    // At most two frames wait and the oldest is dropped, so a slow caller gets recent pictures
    // rather than a growing delay.
    g_object_set(sink, "caps", caps, "max-buffers", 2, "drop", TRUE, "sync", FALSE, nullptr);
    gst_caps_unref(caps);
    gst_bin_add_many(GST_BIN(pipeline), source, convert, scale, sink, nullptr);
    if (!gst_element_link_many(source, convert, scale, sink, nullptr)) {
        gst_object_unref(pipeline);
        return false;
    }
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        return false;
    }
    m_pipeline = pipeline;
    // Borrowed from the pipeline, which owns it; close clears it without an unref.
    m_sink = sink;
    m_id = id;
    m_width = width;
    m_height = height;
    return true;
}

void CameraCapture::close()
{
    if (!m_pipeline)
        return;
    // GStreamer wants an element in the NULL state before its last reference goes.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
    m_sink = nullptr;
    m_id.clear();
}

bool CameraCapture::grab(I420Frame *frame, int timeoutMs)
{
    if (!m_sink)
        return false;
    GstSample *sample = gst_app_sink_try_pull_sample(GST_APP_SINK(m_sink),
                                                     static_cast<GstClockTime>(timeoutMs) * GST_MSECOND);
    if (!sample)
        return false;
    bool ok = false;
    GstVideoInfo info;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstVideoFrame vf;
    if (buffer && gst_video_info_from_caps(&info, gst_sample_get_caps(sample))
        && gst_video_frame_map(&vf, &info, buffer, GST_MAP_READ)) {
        frame->allocate(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
        std::vector<uint8_t> *planes[3] = { &frame->y, &frame->u, &frame->v };
        for (int p = 0; p < 3; ++p) {
            // Chroma planes are halved and rounded up: 640x480 gives 320x240, and a width of 5
            // gives 3. Rows are copied one at a time because the source stride may exceed the
            // row's bytes, while the target rows are packed.
            const int rows = p == 0 ? frame->height : (frame->height + 1) / 2;
            const int bytes = p == 0 ? frame->width : (frame->width + 1) / 2;
            const auto *src = static_cast<const uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&vf, p));
            const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&vf, p);
            for (int r = 0; r < rows; ++r)
                std::memcpy(planes[p]->data() + static_cast<size_t>(r) * bytes,
                            src + static_cast<size_t>(r) * stride, static_cast<size_t>(bytes));
        }
        gst_video_frame_unmap(&vf);
        ok = true;
    }
    gst_sample_unref(sample);
    return ok;
}

} // namespace rtcsim
