/*
 * Chooses how OpenGL is rendered before Qt starts, then sets up the QML creator, the skin and the
 * image provider. The choice has to precede the QApplication base, so the constructor runs it
 * while evaluating the base's arguments and its results live in file-level variables.
 * prepareGLContextPolicy() may probe the driver over a separate X connection, passes the findings
 * to VdRenderPolicy and turns the decision into a Qt attribute and environment variables.
 * Afterwards initVdGui() connects skin changes to the image provider, which serves the "tileimage"
 * URLs.
 */
#include "VdApplication.h"

#include "VdBaseWindow.h"
#include "VdCreator5.h"
#include "VdFlashPlayer.h"
#include "VdFonts.h"
#include "VdRenderPolicy.h"
#include "VdSkin.h"
#include "VdWindowShape.h"
#include "vdImageProvider.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QQmlEngine>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <time.h>

namespace {
bool sSupportAlphaChannel = true;
// This starting value is not meant to be read directly: isXpSystem() replaces it on its first
// call.
bool sIsXp = true;
bool sVersionKnown = false;
// Stays at 1.0 until testDesktopGL() has parsed a version, so a failed probe counts as very old
// OpenGL.
double sOpenGLVersion = 1.0;
// Set by prepareGLContextPolicy(), so that the constructor does not repeat a policy the program
// has already run.
bool sIsPrePared = false;
bool sDBGClearCache = true;
// Stays false on Linux: the probe has no structured exceptions to catch.
bool sGLTestException = false;
// Filled by the probe and read by the blacklist check. An empty driverName means that nothing has
// been detected yet.
VdApplication::GpuDescription sGpuInfo;

// Milliseconds from a clock that does not jump when the system time is changed. 12 s and 345678901
// ns give 12345. The cast comes before the multiplication so that it is done in 64 bits.
quint64 tickCount()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return quint64(ts.tv_sec) * 1000 + quint64(ts.tv_nsec) / 1000000;
}

// Trimmed because sysfs values end in a newline. An unreadable file and an empty one both give an
// empty array.
QByteArray readSysFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll().trimmed();
}

quint32 readHex(const QString &path)
{
    // Base 16 accepts the "0x" prefix that sysfs writes, so "0x8086" gives 32902. Missing or
    // malformed text gives 0.
    return readSysFile(path).toUInt(nullptr, 16);
}

} // namespace

VdApplication::VdApplication(int &argc, char **argv)
    : QApplication(prepareBeforeBase(argc), argv)
{
    initVdGui();
    // Closing or hiding the last window does not end the program; it has to quit explicitly.
    setQuitOnLastWindowClosed(false);
}

VdApplication::~VdApplication()
{
    // Only the reference is dropped, because the QML engine took ownership of the provider in
    // addImageProvider().
    m_imageProvider.clear();
    delete m_vdSkin;
    m_vdSkin = nullptr;
}

// Runs before the base class is constructed, so it must not touch members of the object. It
// returns the caller's own argc, since QApplication keeps a reference to it.
int &VdApplication::prepareBeforeBase(int &argc)
{
    VdFonts::useProgramFontConfig();
    // Qt takes the render attributes only before the application object
    // exists; a program that ran the policy itself keeps its decision.
    if (!sIsPrePared)
        prepareGLContextPolicy(0, 0);
    return argc;
}

VdApplication *VdApplication::instance()
{
    // Null when there is no application object or when it is of another class.
    return qobject_cast<VdApplication *>(QCoreApplication::instance());
}

// The creator, the skin and the provider are each built only if missing, so a repeated call does
// not duplicate them. The creator comes first because its engine has to receive the provider.
void VdApplication::initVdGui()
{
    if (!m_vdCreator)
        m_vdCreator = new VdCreator5(this);
    if (!m_vdSkin) {
        m_vdSkin = new VdSkin;
        // Done before the connections below, so this first setting does not call the slots while
        // there is no provider yet.
        m_vdSkin->setDefaultSkin(QStringLiteral("default"), QString(), applicationDirPath());
        connect(m_vdSkin, &VdSkin::skinNameChanged, this, &VdApplication::onSkinResUrlChanged);
        connect(m_vdSkin, &VdSkin::defaultSkinChanged, this, &VdApplication::onDefaultResUrlChanged);
    }
    if (m_imageProvider.isNull()) {
        m_imageProvider = new vdImageProvider(applicationDirPath());
        // The name must match the one in imageProtocal(), or the engine will not route those URLs
        // to this provider.
        m_vdCreator->vdGlobalEngine()->addImageProvider(QStringLiteral("tileimage"), m_imageProvider.data());
    }
    qmlRegisterType<VdFlashPlayer>("VdComponent", 1, 0, "VdFlashPlayer");
}

void VdApplication::uninitVdGui()
{
    // Window resources are released while the creator still exists. Its pointer is cleared
    // afterwards, so initVdGui() can build a new one.
    VdBaseWindow::clearBaseWindowRes();
    delete m_vdCreator;
    m_vdCreator = nullptr;
}

QString VdApplication::imageProtocal()
{
    return QStringLiteral("image://tileimage/");
}

bool VdApplication::isSupportAlphaChannel()
{
    return sSupportAlphaChannel;
}

void VdApplication::setIsSupportAlphaChannel(bool support)
{
    sSupportAlphaChannel = support;
}

bool VdApplication::supportAlpha() const
{
    return sSupportAlphaChannel;
}

void VdApplication::DBG_setClearCacheAfterWindowClosed(bool clear)
{
    sDBGClearCache = clear;
}

bool VdApplication::clearCacheAfterWindowClosed()
{
    return sDBGClearCache;
}

void VdApplication::onSkinResUrlChanged()
{
    // The provider takes both URLs in one call, so a change of either skin sends the pair again.
    // That is why onDefaultResUrlChanged() only forwards here.
    const QString defaultUrl = m_vdSkin->getDefaultSkinResUrl();
    const QString skinUrl = m_vdSkin->getSkinResUrl();
    if (m_imageProvider)
        m_imageProvider->setResUrl(skinUrl, defaultUrl);
}

void VdApplication::onDefaultResUrlChanged()
{
    onSkinResUrlChanged();
}

bool VdApplication::isXpSystem()
{
    if (!sVersionKnown) {
        sVersionKnown = true;
        sIsXp = false;
        qDebug() << "isXpSystem() return " << sIsXp;
    }
    return sIsXp;
}

// Describes the first graphics card from sysfs. Without a vendor file the description keeps its
// initial values; single missing files only leave their own fields at zero or empty.
VdApplication::GpuDescription VdApplication::GpuDetect()
{
    GpuDescription gpu;
    const QString device = QStringLiteral("/sys/class/drm/card0/device");
    if (!QFileInfo::exists(device + QStringLiteral("/vendor"))) {
        qDebug() << "d3d9.dll not found";
        return gpu;
    }
    gpu.vendorId = readHex(device + QStringLiteral("/vendor"));
    gpu.deviceId = readHex(device + QStringLiteral("/device"));
    gpu.revision = readHex(device + QStringLiteral("/revision"));
    // Packs both ids into one number with the device in the upper half: device 0x1234 and vendor
    // 0x1028 give 0x12341028.
    gpu.subSysId = (readHex(device + QStringLiteral("/subsystem_device")) << 16)
        | readHex(device + QStringLiteral("/subsystem_vendor"));
    // The driver entry is a symbolic link whose last path component is the driver's name, for
    // example "i915".
    const QString driver
        = QFileInfo(QFileInfo(device + QStringLiteral("/driver")).symLinkTarget()).fileName();
    gpu.driverName = driver.toUtf8();
    // "535.129.03" fills the first three fields with 535, 129 and 3 and leaves the fourth alone.
    // Many kernel drivers have no version file, in which case the first field becomes 0.
    const QList<QByteArray> words
        = readSysFile(QStringLiteral("/sys/module/") + driver + QStringLiteral("/version")).split('.');
    for (int i = 0; i < 4 && i < words.size(); ++i)
        gpu.driverVersion[i] = words.at(i).toInt();
    gpu.description = readSysFile(device + QStringLiteral("/label"));
    if (gpu.description.isEmpty())
        gpu.description = gpu.driverName;
    return gpu;
}

VdApplication::PolicyType VdApplication::useBlackListPolicy()
{
    // Detects again only if the probe recorded no driver. The version passed below also comes from
    // the probe, so testDesktopGL() has to run first.
    if (sGpuInfo.driverName.isEmpty())
        sGpuInfo = GpuDetect();
    return PolicyType(VdRenderPolicy::blackListPolicy(sGpuInfo, isXpSystem(), sOpenGLVersion, tickCount()));
}

// Creates a throwaway GLX context to see what the driver offers. It opens its own X connection
// because it can run before Qt has one. Besides its result it leaves the version in sOpenGLVersion
// and the card in sGpuInfo.
bool VdApplication::testDesktopGL()
{
    bool result = false;
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        qDebug() << "Failed to load opengl32.dll";
        qDebug() << "testDesktopGL() return " << result << "exception" << 0;
        return result;
    }
    XVisualInfo *visual = nullptr;
    Window window = 0;
    Colormap colormap = 0;
    GLXContext context = nullptr;
    // A loop that runs once: each break leads to the shared cleanup, which tests what has been
    // created so far.
    do {
        int attributes[] = { GLX_RGBA, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1, None };
        visual = glXChooseVisual(display, DefaultScreen(display), attributes);
        if (!visual)
            break;
        const Window root = RootWindow(display, visual->screen);
        // The chosen visual may differ from the root window's. X then requires a matching colormap
        // and an explicit border pixel, or it rejects the window with BadMatch.
        colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        XSetWindowAttributes wa = {};
        wa.colormap = colormap;
        wa.border_pixel = 0;
        // Never mapped: the probe window is not shown.
        window = XCreateWindow(display, root, 0, 0, 640, 480, 0, visual->depth, InputOutput, visual->visual,
                               CWColormap | CWBorderPixel, &wa);
        if (!window)
            break;
        XStoreName(display, window, "qtopenglproxytest");
        context = glXCreateContext(display, visual, nullptr, True);
        // The context must be current before the strings are read, as glGetString() gives no
        // usable answer without one.
        if (!context || !glXMakeCurrent(display, window, context))
            break;

        int major = 0;
        int minor = 0;
        const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
        if (VdRenderPolicy::parseGLVersion(version, &major, &minor)) {
            qDebug().noquote()
                << QStringLiteral("Basic wglCreateContext gives version %1.%2").arg(major).arg(minor);
            if (major == 1)
                qDebug() << "OpenGL version too low";
            // Version 4.6 is stored as 4 + 6 / 10.0 = 4.6. If the text cannot be parsed, the
            // earlier value stays.
            sOpenGLVersion = major + minor / 10.0;
        }
        const char *vendor = reinterpret_cast<const char *>(glGetString(GL_VENDOR));
        const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
        const GpuDescription gpu = GpuDetect();
        if (gpu.vendorId == 0)
            qDebug() << "not found vendor id";
        qDebug().noquote() << "[GpuInfo]"
                           << "vendor:" << (vendor ? vendor : "unknown");
        qDebug().noquote() << "[GpuInfo]"
                           << "render:" << (renderer ? renderer : "unknown");
        qDebug().noquote() << "[GpuInfo]"
                           << "deviceId: 0x" + QString::number(gpu.deviceId, 16);
        qDebug().noquote() << "[GpuInfo]"
                           << "vendorId: 0x" + QString::number(gpu.vendorId, 16);
        qDebug().noquote() << "[GpuInfo]"
                           << "revision: 0x" + QString::number(gpu.revision, 16);
        qDebug().noquote() << "[GpuInfo]"
                           << "subSysId: 0x" + QString::number(gpu.subSysId, 16);
        qDebug().noquote() << "[GpuInfo]"
                           << "driverName:" << gpu.driverName;
        qDebug().noquote() << "[GpuInfo]"
                           << "description:" << gpu.description;
        qDebug().noquote() << "[GpuInfo]"
                           << "driverVersion" << gpu.driverVersion[0] << gpu.driverVersion[1]
                           << gpu.driverVersion[2] << gpu.driverVersion[3];
        // Kept for useBlackListPolicy(), which then need not read sysfs again.
        sGpuInfo = gpu;

        if (glXGetProcAddress(reinterpret_cast<const GLubyte *>("glCreateShader"))) {
            result = true;
            qDebug() << "OpenGL 2.0 entry points available";
        } else {
            qDebug() << "OpenGL 2.0 entry points not found";
        }
    } while (false);

    // Released first, because GLX puts off destroying a context for as long as it is current.
    glXMakeCurrent(display, None, nullptr);
    qDebug() << "MakeCurrent";
    if (context) {
        glXDestroyContext(display, context);
        qDebug() << "DeleteContext";
    }
    if (visual) {
        XFree(visual);
        qDebug() << "ReleaseDC";
    }
    if (window) {
        XDestroyWindow(display, window);
        qDebug() << "DestroyWindow";
        XFreeColormap(display, colormap);
        qDebug() << "UnregisterClass";
    }
    XCloseDisplay(display);
    qDebug() << "testDesktopGL() return " << result << "exception" << 0;
    return result;
}

// Must run before the application object exists. The mode affects only alpha support, while the
// type steers the choice of backend.
void VdApplication::prepareGLContextPolicy(int type, int mode)
{
    const bool isXp = isXpSystem();
    // Other modes leave alpha support as it was. The screen is asked about compositing only for
    // mode 0, since the && stops early otherwise.
    if (mode >= 0 && mode <= 2)
        sSupportAlphaChannel = VdRenderPolicy::alphaForMode(
            mode, isXp, mode == 0 && VdWindowShape::screenComposites(), sSupportAlphaChannel);
    bool probeOk = false;
    int blackList = 0;
    // Types 0 and 6 run the probe, but only type 0 goes on to consult the blacklist. The remaining
    // types pass on false and 0, so no X connection is opened for them here.
    if (type == 0 || type == 6)
        probeOk = testDesktopGL();
    if (type == 0 && !sGLTestException && probeOk) {
        blackList = useBlackListPolicy();
        qDebug() << "RenderPolicy: " << blackList;
    }
    const VdRenderPolicy::Decision decision
        = VdRenderPolicy::decide(type, sGLTestException, probeOk, blackList);

    // Remains in place for a backend that is neither desktop nor software OpenGL.
    Qt::ApplicationAttribute attribute = Qt::AA_UseOpenGLES;
    if (decision.backend == VdRenderPolicy::Backend::DesktopOpenGL)
        attribute = Qt::AA_UseDesktopOpenGL;
    else if (decision.backend == VdRenderPolicy::Backend::SoftwareOpenGL)
        attribute = Qt::AA_UseSoftwareOpenGL;
    // The ANGLE variables are kept for what reads them; they mean nothing here.
    if (!decision.anglePlatform.isEmpty())
        qputenv("QT_ANGLE_PLATFORM", decision.anglePlatform);
    if (attribute == Qt::AA_UseOpenGLES && !isXp)
        qputenv("QT_D3DCOMPILER_DLL", "d3dcompiler_47.dll");

    // From here on the constructor skips its own call with type 0 and mode 0.
    sIsPrePared = true;
    // Qt renders with desktop OpenGL through GLX whatever the decision;
    // software OpenGL is Mesa's llvmpipe.
    if (attribute == Qt::AA_UseSoftwareOpenGL) {
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
        QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL, true);
    } else {
        QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL, true);
    }
    qDebug() << "VdApplication::prepareGLContextPolicy"
             << "type:" << type << "mode=" << mode << "alpha support:" << sSupportAlphaChannel;
    const QMetaEnum attributes = QMetaEnum::fromType<Qt::ApplicationAttribute>();
    // Logs the attribute that was decided, which can be AA_UseOpenGLES even though
    // AA_UseDesktopOpenGL was set above.
    qDebug() << "renderMode=" << attributes.valueToKey(attribute);
}
