#pragma once

#include "TestEnv.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

// Runs the whole suite from a temporary copy of its own program, so that the
// files it puts "beside the program" (config/interface.ini, logs/, sound/)
// land in a temporary folder. Call first in main:
//   if (int rc; ProgramCopy::relaunch(argc, argv, &rc)) return rc;
// In the copy, ProgramCopy::folder() is the program folder.
namespace ProgramCopy {

inline const char *marker()
{
    return "TOVREL_IN_PROGRAM_COPY";
}

// True when this process started the copy and waited for it (*rc its exit code).
inline bool relaunch(int argc, char **argv, int *rc)
{
    if (qEnvironmentVariableIsSet(marker()))
        return false;
    TempProgramDir dir(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName());
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot copy the program into a temporary folder\n");
        *rc = 1;
        return true;
    }
    qputenv(marker(), "1");
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(dir.program(), arguments);
    if (!child.waitForStarted(30000)) {
        *rc = 1;
        return true;
    }
    child.waitForFinished(-1);
    *rc = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
    return true;
}

inline QString folder()
{
    return QCoreApplication::applicationDirPath();
}

} // namespace ProgramCopy
