#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace TestEnv {
// Prepares the test process. Every suite of tovrel_add_qtest runs it before
// main and before any static object of the suite (TestEnvInit.cpp); a later
// call does nothing.
// - The browser engine refuses to start as root with its sandbox on: it is
//   turned off then, and only then.
// - Suites run in parallel, and the client's settings, locks, caches and
//   temporary files are per user: the process gets XDG_CONFIG_HOME,
//   XDG_CACHE_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR (0700) and TMPDIR of its
//   own, in one temporary folder that is removed when the process exits.
//   The programs it starts inherit them, so a second copy of a program, or
//   the suite started again as a child, shares its folders; a process whose
//   environment already names such a folder keeps it.
void prepareProcess();

// The folder that holds the process's own XDG and temporary folders.
QString processFolder();

// Folder of the built programs and libraries.
QString binDir();

// Hexadecimal MD5 of a file's content; empty when it cannot be read.
QByteArray fileMd5(const QString &path);

// Ends a server process a test started: terminate, then kill if it lingers.
void stopProcess(QProcess &process);
} // namespace TestEnv

// A temporary program folder: a copy of one built program with links to the
// built libraries beside it, so a test can put files "beside the program"
// (config/, settings) without touching the build tree.
class TempProgramDir
{
public:
    explicit TempProgramDir(const QString &programName);
    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    QString program() const;
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }
    // Writes a file below the folder, creating its parent folders.
    bool writeFile(const QString &relative, const QByteArray &content) const;
    // Starts the program in `process` from this folder, with its own
    // XDG_CONFIG_HOME, Qt offscreen and its error output forwarded.
    void start(QProcess &process, const QString &configHome, const QStringList &arguments = {}) const;

private:
    QTemporaryDir m_dir;
    QString m_programName;
    bool m_valid = false;
};
