/*
 * Starts the suite a second time as a child in temporary folders and passes its exit code back,
 * with an environment variable telling the two processes apart.
 */
#include "SuiteLauncher.h"

#include "TestEnv.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace SuiteLauncher {

bool relaunch(int argc, char **argv, const char *childVariable, const char *programName, int *rc)
{
    // Being set is enough, whatever the value; this is what keeps the child from launching
    // another.
    if (qEnvironmentVariableIsSet(childVariable))
        return false;
    TempProgramDir dir(QString::fromUtf8(programName));
    QTemporaryDir config;
    if (!dir.isValid() || !config.isValid()) {
        *rc = 1;
        return true;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(childVariable, "1");
    env.insert("XDG_CONFIG_HOME", config.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    child.start(dir.program(), args);
    // There is no time limit here. A child that could not be started also ends up as 1.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit)
        *rc = 1;
    else
        *rc = child.exitCode();
    return true;
}

} // namespace SuiteLauncher
