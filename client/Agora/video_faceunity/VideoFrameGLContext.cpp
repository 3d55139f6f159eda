/*
 * Builds an off-screen OpenGL ES 2 context through EGL and lends it to one thread at a time. The
 * constructor runs init, which obtains the display, configuration, surface and context in that
 * order and gives up when one is missing. The destructor goes by the EGL_NO_ values of the handles
 * to free just what exists. Afterwards a caller pairs each successful makeCurrent with a
 * doneCurrent on the same thread.
 */
#include "VideoFrameGLContext.h"

#include "common/ClientLog.h"

#include <EGL/eglext.h>
#include <QDebug>
#include <QString>

namespace {

// This entry point belongs to an EGL extension, so it is looked up at run time; if it is absent,
// init sees the same EGL_NO_DISPLAY as for a display that cannot be had.
EGLDisplay surfacelessDisplay()
{
    auto getPlatformDisplay
        = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

} // namespace

VideoFrameGLContext::VideoFrameGLContext()
{
    init();
}

VideoFrameGLContext::~VideoFrameGLContext()
{
    if (m_display == EGL_NO_DISPLAY)
        return;
    if (m_context != EGL_NO_CONTEXT)
        eglDestroyContext(m_display, m_context);
    if (m_surface != EGL_NO_SURFACE)
        eglDestroySurface(m_display, m_surface);
    eglTerminate(m_display);
}

bool VideoFrameGLContext::init()
{
    m_display = surfacelessDisplay();
    if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, nullptr, nullptr)) {
        LOG_ERROR("[CLIENT] face effect: no EGL display (0x%x)", eglGetError());
        // Forgetting the display keeps the destructor and doneCurrent from using one that was not
        // initialised.
        m_display = EGL_NO_DISPLAY;
        return false;
    }
    const EGLint configAttributes[] = { EGL_SURFACE_TYPE,
                                        EGL_PBUFFER_BIT,
                                        EGL_RENDERABLE_TYPE,
                                        EGL_OPENGL_ES2_BIT,
                                        EGL_RED_SIZE,
                                        8,
                                        EGL_GREEN_SIZE,
                                        8,
                                        EGL_BLUE_SIZE,
                                        8,
                                        EGL_ALPHA_SIZE,
                                        8,
                                        EGL_DEPTH_SIZE,
                                        24,
                                        EGL_STENCIL_SIZE,
                                        8,
                                        EGL_NONE };
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count is checked too. The API is
    // bound before eglCreateContext, which creates a context for the bound API.
    if (!eglChooseConfig(m_display, configAttributes, &config, 1, &count) || count < 1
        || !eglBindAPI(EGL_OPENGL_ES_API)) {
        LOG_ERROR("[CLIENT] face effect: no EGL configuration (0x%x)", eglGetError());
        return false;
    }
    const EGLint surfaceAttributes[] = { EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE };
    m_surface = eglCreatePbufferSurface(m_display, config, surfaceAttributes);
    const EGLint contextAttributes[] = { EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE };
    m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, contextAttributes);
    if (m_surface == EGL_NO_SURFACE || m_context == EGL_NO_CONTEXT) {
        LOG_ERROR("[CLIENT] face effect: no EGL context (0x%x)", eglGetError());
        return false;
    }
    if (!makeCurrent())
        return false;
    PrintGLContextInfo();
    // A context can be current on one thread at a time; left bound here, it could not be taken by
    // the capture thread.
    doneCurrent();
    return true;
}

bool VideoFrameGLContext::makeCurrent()
{
    return isValid() && eglMakeCurrent(m_display, m_surface, m_surface, m_context);
}

void VideoFrameGLContext::doneCurrent()
{
    if (m_display != EGL_NO_DISPLAY)
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// Logs the addresses as decimal numbers. 0 means the name was not found, but another value alone
// does not prove that the driver supports the function.
void VideoFrameGLContext::PrintGLContextInfo()
{
    const auto address = [](const char *name) {
        return QString::number(reinterpret_cast<quintptr>(eglGetProcAddress(name)));
    };
    const QString text = QStringLiteral("[OpenGl Enviroment] buffers:%1 arb:%2 ext:%3 oes:%4")
                             .arg(address("glGenFramebuffers"), address("glGenFramebuffersARB"),
                                  address("glGenFramebuffersEXT"), address("glGenFramebuffersOES"));
    qDebug().noquote() << text;
    LOG_INFO("%s", text.toUtf8().constData());
}
