#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace TestEnv {
// Call first in every test's initTestCase (or before QApplication): the
// browser engine refuses to start as root with its sandbox on.
void prepareProcess();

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

private:
    QTemporaryDir m_dir;
    QString m_programName;
    bool m_valid = false;
};
