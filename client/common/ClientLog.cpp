#include "common/ClientLog.h"

#include "XLog.h"

#include <cstdarg>

namespace {

xlog::Record record(int level, const char *file, const char *function, int line)
{
    xlog::Record r;
    r.level = level;
    r.file = file;
    r.function = function;
    r.line = line;
    return r;
}

} // namespace

bool ClientLog::isEnabled(int level)
{
    return xlog::isEnabledFor(level);
}

void ClientLog::write(int level, const char *file, const char *function, int line, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    xlog::vprintf(record(level, file, function, line), format, args);
    va_end(args);
}

void ClientLog::write(int level, const char *file, const char *function, int line, const QString &text)
{
    xlog::write(record(level, file, function, line), text.toUtf8().constData());
}

void ClientLog::write(int level, const char *file, const char *function, int line, const std::string &text)
{
    xlog::write(record(level, file, function, line), text.c_str());
}
