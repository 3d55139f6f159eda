/*
 * Gives a test process its own set of per-user folders through environment variables, and supplies
 * helpers for files, child processes and program copies. The folder's name is itself in the
 * environment, so a child finds it there and makes none. The process that made the folder removes
 * it at exit.
 */
#include "TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Names the folder in the environment, so that child processes keep it.
constexpr char kFolderVariable[] = "TOVREL_TEST_FOLDER";

// The folder this process made, removed at its exit. Plain data: it is set
// before main, ahead of the dynamic initialisation of this file's objects.
char g_ownFolder[4096] = {};
// Compared at exit, since a fork copies the exit handler along with the folder name.
pid_t g_ownerPid = 0;

void removeOwnFolder()
{
    // A forked child that exits must not take its parent's folder.
    if (!g_ownFolder[0] || getpid() != g_ownerPid)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(g_ownFolder, ignored);
}

// Uses exit(), so handlers registered by then still run.
[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "TestEnv: %s\n", what.c_str());
    std::exit(1);
}

void makeOwnFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    const std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tovrel-test-XXXXXX";
    // The copy below adds no terminator. At most 4095 characters are let through, so the last byte
    // of the zeroed buffer ends the string.
    if (pattern.size() >= sizeof g_ownFolder)
        fail("temporary folder name too long: " + pattern);
    pattern.copy(g_ownFolder, pattern.size());
    if (!mkdtemp(g_ownFolder)) { // mode 0700
        g_ownFolder[0] = '\0';
        fail("cannot create a folder under " + pattern);
    }
    const std::string root = g_ownFolder;
    g_ownerPid = getpid();
    // Registered before the subfolders are made, so a failure in the loop still removes the
    // folder.
    std::atexit(removeOwnFolder);

    const struct
    {
        const char *variable;
        const char *folder;
    } folders[] = { { "XDG_CONFIG_HOME", "config" },
                    { "XDG_CACHE_HOME", "cache" },
                    { "XDG_DATA_HOME", "data" },
                    { "XDG_RUNTIME_DIR", "runtime" },
                    { "TMPDIR", "tmp" } };
    // TMPDIR is replaced only after its former value has decided where the root lies.
    for (const auto &f : folders) {
        const std::string path = root + '/' + f.folder;
        if (::mkdir(path.c_str(), 0700) != 0)
            fail("cannot create " + path);
        qputenv(f.variable, QByteArray::fromStdString(path));
    }
    qputenv(kFolderVariable, QByteArray::fromStdString(root));
}
} // namespace

void TestEnv::prepareProcess()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // A name whose folder is gone does not count, and a new folder is made. An inherited folder
    // gets no exit handler here; it belongs to the process that made it.
    const QByteArray inherited = qgetenv(kFolderVariable);
    struct stat info;
    if (!inherited.isEmpty() && ::stat(inherited.constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return;
    makeOwnFolder();
}

QString TestEnv::processFolder()
{
    return qEnvironmentVariable(kFolderVariable);
}

QString TestEnv::binDir()
{
    return QStringLiteral(TOVREL_BIN_DIR);
}

// An empty file still has a digest of 32 digits, so an empty result means failure.
QByteArray TestEnv::fileMd5(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
}

// Can block for about 10 s, 5 s after each signal. A process that was never started is left alone.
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

// The program is copied, not linked, because a linked one would resolve its own location to the
// build folder. The object is valid only once that copy succeeded.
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

// Returns without waiting for the program to start. The other variables, TMPDIR among them, are
// inherited from the test.
void TempProgramDir::start(QProcess &process, const QString &configHome, const QStringList &arguments) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", configHome);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(path());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program(), arguments);
}
