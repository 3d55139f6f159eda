#pragma once

// The render decision as pure functions of the probes' results, apart from
// the probes themselves (VdApplication), so that it can be checked alone.

#include "VdApplication.h"

#include <QByteArray>

namespace VdRenderPolicy {

enum class Backend { DesktopOpenGL, OpenGLES, SoftwareOpenGL };

struct Decision
{
    Backend backend = Backend::OpenGLES;
    // The ANGLE platform for QT_ANGLE_PLATFORM; empty leaves it untouched.
    QByteArray anglePlatform;
};

// Reads "major.minor..." from a GL_VERSION text: the leading digits of each
// number ("4.5 (Compatibility Profile) Mesa 22.3.6" is 4 and 5). False when
// the text holds no '.'.
bool parseGLVersion(const char *text, int *major, int *minor);
// The driver blacklist on a detected adapter.
int blackListPolicy(const VdApplication::GpuDescription &gpu, bool isXp, double glVersion, quint64 tickCount);
// The back end of a policy type. probeOk/blackList are used only by type 0.
Decision decide(int type, bool glException, bool probeOk, int blackList);
// The alpha setting of a mode; current for modes other than 0, 1, 2.
bool alphaForMode(int mode, bool isXp, bool compositionEnabled, bool current);
// Driver versions compare word by word, signed.
int compareDriverVersion(const qint32 a[4], const qint32 b[4]);

} // namespace VdRenderPolicy
