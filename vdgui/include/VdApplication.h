#pragma once

#include "VdGlobal.h"

#include <QApplication>
#include <QByteArray>
#include <QPointer>

class VdCreator5;
class VdSkin;
class vdImageProvider;

// The application object of programs built on the GUI library. Before the
// QApplication base exists it sets the font rule and, unless the program ran
// prepareGLContextPolicy() itself, the automatic render policy (Qt reads the
// render attributes only before the application object is created). Then it
// creates the QML factory, the skin registry and the "tileimage" provider.
//
// On Linux the probes run on GLX and sysfs, and whatever back end the policy
// names, Qt Quick renders with desktop OpenGL through GLX; the software choice
// adds LIBGL_ALWAYS_SOFTWARE=1 (Mesa's llvmpipe). GUI thread only.
class VDGUI_EXPORT VdApplication : public QApplication
{
    Q_OBJECT
    Q_PROPERTY(bool supportAlpha READ supportAlpha NOTIFY supportAlphaChanged)
public:
    struct GpuDescription
    {
        quint32 vendorId = 0;
        quint32 deviceId = 0;
        quint32 revision = 0;
        quint32 subSysId = 0;
        // product, version, sub-version, build
        qint32 driverVersion[4] = { 0, 0, 0, 0 };
        QByteArray driverName;
        QByteArray description;
    };
    enum PolicyType { PolicyNone = 0, PolicySoftware = 1, PolicyDesktop = 2 };

    VdApplication(int &argc, char **argv);
    ~VdApplication() override;

    static VdApplication *instance();
    void initVdGui();
    // The last call into the library's services before the application goes.
    void uninitVdGui();

    VdCreator5 *vdCreator() const { return m_vdCreator; }
    VdSkin *vdSkin() const { return m_vdSkin; }
    QPointer<vdImageProvider> imageProvider() const { return m_imageProvider; }

    static QString imageProtocal();
    static bool isSupportAlphaChannel();
    static void setIsSupportAlphaChannel(bool support);
    bool supportAlpha() const;
    static void DBG_setClearCacheAfterWindowClosed(bool clear);
    static bool clearCacheAfterWindowClosed();

    // type: 0 automatic, 1 desktop OpenGL, 2 OpenGL ES, 3..5 ANGLE d3d9, d3d11,
    // warp, 6 software unless the probe raised; mode: 0 automatic alpha,
    // 1 none, 2 alpha, other values keep the setting.
    static void prepareGLContextPolicy(int type, int mode);
    static bool testDesktopGL();
    static PolicyType useBlackListPolicy();
    static GpuDescription GpuDetect();
    static bool isXpSystem();

signals:
    void supportAlphaChanged();

private slots:
    void onSkinResUrlChanged();
    void onDefaultResUrlChanged();

private:
    static int &prepareBeforeBase(int &argc);

    VdCreator5 *m_vdCreator = nullptr;
    VdSkin *m_vdSkin = nullptr;
    QPointer<vdImageProvider> m_imageProvider;
};
