#include "TestEnv.h"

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
