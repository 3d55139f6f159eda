#pragma once

#include "TestEnv.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QtGlobal>

#include <cstdio>
#include <functional>

// Runs the suite again as a copy inside a temporary program folder, so that
// what the client reads beside the program (Res/<theme>/) is the test's own.
// Returns -1 in the copy itself (the caller then runs the suite), else the
// copy's exit code. `prepare` writes the folder's files.
inline int runInProgramDir(int argc, char **argv, const std::function<void(const TempProgramDir &)> &prepare)
{
    if (qEnvironmentVariableIsSet("TOVREL_TEST_IN_PROGRAM_DIR"))
        return -1;
    TempProgramDir dir(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName());
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make the program folder\n");
        return 1;
    }
    prepare(dir);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TOVREL_TEST_IN_PROGRAM_DIR", "1");
    child.setProcessEnvironment(env);
    child.start(dir.program(), args);
    if (!child.waitForStarted(10000))
        return 1;
    child.waitForFinished(-1);
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

// An info.config whose window of dates holds now when `current`, else one
// that ended long ago.
inline QByteArray themeInfo(bool current)
{
    return current
        ? QByteArray(R"({"start_time": 0, "end_time": 4102444800000, "effect_version": "", "md5": ""})")
        : QByteArray(R"({"start_time": 0, "end_time": 1000, "effect_version": "", "md5": ""})");
}
