/*
 * Reads the dump switch, opens and closes dump files, and works out how long the process has been
 * running. Nothing is kept between calls: a stream from open() belongs to the caller until it
 * passes the pointer to close(), which accepts null and sets the pointer to null.
 */
#include "NoiseDump.h"

#include "ModulePath.h"
#include "PrivateProfile.h"

#include <QDir>
#include <QFile>

#include <fstream>
#include <string>
#include <time.h>
#include <unistd.h>

namespace NoiseDump {

bool enabled()
{
    return winapi::GetPrivateProfileInt("Noise", "compare", 0, winapi::GetInterfaceIniPath()) != 0;
}

long long processClockMs()
{
    // The process's start, in clock ticks since boot, is field 22 of its
    // stat record (after the command name in parentheses).
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    timespec now {};
    if (close == std::string::npos || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0;
    // Two characters past the parenthesis field 3 begins; 19 steps from there end at the blank
    // before field 22.
    std::string rest = line.substr(close + 2);
    unsigned long long start = 0;
    size_t pos = 0;
    for (int field = 3; field < 22 && pos != std::string::npos; ++field)
        pos = rest.find(' ', pos + 1);
    if (pos == std::string::npos)
        return 0;
    start = std::stoull(rest.substr(pos + 1));
    const long ticks = sysconf(_SC_CLK_TCK);
    const long long nowMs = static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    // At 100 ticks per second a start of 12345 becomes 123450 ms; without a tick rate the result
    // is 0.
    const long long startMs = ticks > 0 ? static_cast<long long>(start * 1000 / ticks) : nowMs;
    return nowMs > startMs ? nowMs - startMs : 0;
}

FILE *open(const QString &name)
{
    const QString path = QDir(QString::fromStdString(winapi::GetProgramDirectory())).filePath(name);
    return std::fopen(QFile::encodeName(path).constData(), "wb+");
}

void close(FILE *&file)
{
    if (file)
        std::fclose(file);
    file = nullptr;
}

} // namespace NoiseDump
