/*
 * Decides, without touching any graphics interface, which OpenGL backend and ANGLE platform suit a
 * machine. The verdict of blackListPolicy is the blackList argument that decide expects; version
 * parsing and comparison support such decisions.
 */
#include "VdRenderPolicy.h"

#include <cctype>

namespace VdRenderPolicy {

namespace {
// Stops at the first non-digit; gives 0 if there is no digit.
int leadingNumber(const char *p)
{
    int value = 0;
    while (*p && std::isdigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + (*p - '0');
        ++p;
    }
    return value;
}
} // namespace

// "4.6.0" gives 4 and 6. Without a dot it returns false and leaves the outputs unset.
bool parseGLVersion(const char *text, int *major, int *minor)
{
    if (!text)
        return false;
    const char *dot = nullptr;
    for (const char *p = text; *p; ++p) {
        if (*p == '.') {
            dot = p;
            break;
        }
    }
    if (!dot)
        return false;
    *major = leadingNumber(text);
    *minor = leadingNumber(dot + 1);
    return true;
}

int compareDriverVersion(const qint32 a[4], const qint32 b[4])
{
    for (int i = 0; i < 4; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

// Returns 0 for no objection, 1 for software rendering and 2 for desktop OpenGL.
int blackListPolicy(const VdApplication::GpuDescription &gpu, bool isXp, double glVersion, quint64 tickCount)
{
    if (gpu.driverName.isEmpty())
        return 0;
    if (gpu.driverName == "d3d10warp.dll")
        return 1;
    if (!isXp)
        return 0;
    if (gpu.driverName == "igxprd32.dll") {
        static const qint32 limit[4] = { 6, 14, 10, 5294 };
        // The limit itself is still blocked.
        return compareDriverVersion(gpu.driverVersion, limit) <= 0 ? 1 : 0;
    }
    if (gpu.driverName == "nv4_disp.dll") {
        static const qint32 limit[4] = { 6, 14, 13, 142 };
        if (compareDriverVersion(gpu.driverVersion, limit) <= 0)
            return 1;
        // Picks desktop OpenGL for tick counts divisible by five, such as 1000, but not 1001.
        return (glVersion >= 3.3 && tickCount % 5 == 0) ? 2 : 0;
    }
    return 0;
}

Decision decide(int type, bool glException, bool probeOk, int blackList)
{
    Decision d;
    switch (type) {
    case 0:
        // An earlier OpenGL exception outranks both the probe and the blacklist.
        if (glException) {
            d.anglePlatform = "d3d9";
        } else if (!probeOk) {
            d.backend = Backend::SoftwareOpenGL;
        } else if (blackList == 1) {
            d.backend = Backend::SoftwareOpenGL;
        } else if (blackList == 2) {
            d.backend = Backend::DesktopOpenGL;
        } else {
            d.anglePlatform = "d3d9";
        }
        break;
    case 1:
        d.backend = Backend::DesktopOpenGL;
        break;
    case 3:
        d.anglePlatform = "d3d9";
        break;
    case 4:
        d.anglePlatform = "d3d11";
        break;
    case 5:
        d.anglePlatform = "warp";
        break;
    case 6:
        if (!glException)
            d.backend = Backend::SoftwareOpenGL;
        break;
    default: // 2 and unknown types: OpenGL ES, platform untouched
        break;
    }
    return d;
}

// Modes 0 to 2 mean automatic, off and on; others keep the current setting.
bool alphaForMode(int mode, bool isXp, bool compositionEnabled, bool current)
{
    switch (mode) {
    case 0:
        return !isXp && compositionEnabled;
    case 1:
        return false;
    case 2:
        return true;
    default:
        return current;
    }
}

} // namespace VdRenderPolicy
