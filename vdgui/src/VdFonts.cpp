#include "VdFonts.h"

#include <QFileInfo>

#include <unistd.h>

namespace VdFonts {

QString programFontConfigPath()
{
    // The application object does not exist yet, so the program's folder
    // comes from the kernel's link to the executable.
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0)
        return QString();
    exe[n] = '\0';
    return QFileInfo(QString::fromLocal8Bit(exe)).absolutePath() + QStringLiteral("/fonts/fonts.conf");
}

void useProgramFontConfig()
{
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        return;
    const QString path = programFontConfigPath();
    if (!path.isEmpty() && QFileInfo::exists(path))
        qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
}

int &withProgramFontConfig(int &argc)
{
    useProgramFontConfig();
    return argc;
}

} // namespace VdFonts
