#pragma once

#include <EGL/egl.h>

// The GL context the face-effect kit needs on the thread that calls it: a
// surfaceless EGL display (Mesa), a 1x1 pbuffer and a context, made current
// by whichever thread holds the processor's lock and released before that
// lock is. Without a usable EGL display it stays invalid, makeCurrent fails
// and the kit, finding no context, refuses its calls.
class VideoFrameGLContext
{
public:
    VideoFrameGLContext();
    ~VideoFrameGLContext();
    VideoFrameGLContext(const VideoFrameGLContext &) = delete;
    VideoFrameGLContext &operator=(const VideoFrameGLContext &) = delete;

    bool init();
    bool isValid() const { return m_context != EGL_NO_CONTEXT; }
    bool makeCurrent();
    void doneCurrent();
    void PrintGLContextInfo();

private:
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLSurface m_surface = EGL_NO_SURFACE;
    EGLContext m_context = EGL_NO_CONTEXT;
};
