#include "TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

void TestEnv::prepareProcess()
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

QString TestEnv::binDir()
{
    return QStringLiteral(TOVREL_BIN_DIR);
}

QByteArray TestEnv::fileMd5(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
}

void TestEnv::stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

TempProgramDir::TempProgramDir(const QString &programName)
    : m_programName(programName)
{
    if (!m_dir.isValid())
        return;
    const QDir bin(TestEnv::binDir());
    if (!QFile::copy(bin.filePath(programName), program()))
        return;
    QFile::setPermissions(program(), QFile::permissions(bin.filePath(programName)));
    for (const QFileInfo &lib : bin.entryInfoList({ "*.so", "*.so.*" }, QDir::Files))
        QFile::link(lib.absoluteFilePath(), m_dir.filePath(lib.fileName()));
    m_valid = true;
}

QString TempProgramDir::program() const
{
    return m_dir.filePath(m_programName);
}

bool TempProgramDir::writeFile(const QString &relative, const QByteArray &content) const
{
    const QString full = m_dir.filePath(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}
