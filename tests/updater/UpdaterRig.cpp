/*
 * Builds a throwaway world for the updater and drives the real program in it. The constructor
 * fills an install folder from the build's stage and replaces one program's content; arguments()
 * then makes a command line, start() launches the updater with environment(), and run() adds
 * polling until the process ends, a failure settles or time runs out. State lives on disk: each
 * start() deletes the old logs, so logText() and run() speak of the latest run. tree() turns a
 * folder into a map that can be compared before and after. Check isValid() before using a rig.
 */
#include "UpdaterRig.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

// Copies recursively and stops at the first failure, leaving what was copied so far. QFile::copy
// refuses an existing target, so `to` must not already hold files of the same names.
bool UpdaterRig::copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &info :
         QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(info.fileName());
        // isDir() follows links, so a link to a folder has to be kept out of the recursion here.
        if (info.isDir() && !info.isSymLink()) {
            if (!copyTree(info.filePath(), target))
                return false;
        } else if (!QFile::copy(info.filePath(), target)) {
            return false;
        }
    }
    return true;
}

bool UpdaterRig::resetInstallDir(const QString &from) const
{
    // The old folder goes first, since copyTree() fails on files that already exist.
    QDir(installDir()).removeRecursively();
    return copyTree(from, installDir());
}

UpdaterRig::UpdaterRig()
{
    if (!m_updater.isValid() || !m_root.isValid())
        return;
    // The install folder: the installed programs, one of them an older
    // build, local files (hidden ones too) and the stand-in client.
    if (!copyTree(installedFolder(), installDir()))
        return;
    QFile old(QDir(installDir()).filePath(QStringLiteral("faultcourier")));
    // Truncate keeps the mode of an existing file, so the program differs from the stage's in
    // content alone.
    if (!old.open(QIODevice::WriteOnly | QIODevice::Truncate) || old.write("an older build\n") <= 0)
        return;
    old.close();
    const QDir dir(installDir());
    QDir().mkpath(dir.filePath(QStringLiteral("local")));
    QFile local(dir.filePath(QStringLiteral("local/settings.ini")));
    local.open(QIODevice::WriteOnly);
    local.write("[a]\nb=1\n");
    local.close();
    QFile hidden(dir.filePath(QStringLiteral(".hidden")));
    hidden.open(QIODevice::WriteOnly);
    hidden.write("kept\n");
    hidden.close();
    QDir().mkpath(dir.filePath(QStringLiteral("old")));
    QFile victim(dir.filePath(QStringLiteral("old/victim.txt")));
    victim.open(QIODevice::WriteOnly);
    victim.write("to be deleted\n");
    victim.close();
    // The installed client makes way for the stand-in.
    const QString standin = dir.filePath(QStringLiteral("TovrelStudent"));
    // QFile::copy does not overwrite, so a client copied from the stage has to be removed first.
    QFile::remove(standin);
    if (!QFile::copy(QDir(TestEnv::binDir()).filePath(QStringLiteral("updater_standin")), standin))
        return;
    QFile::setPermissions(standin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Reached after every checked step has passed; an early return leaves the rig invalid.
    m_valid = true;
}

QString UpdaterRig::installedFolder()
{
    return QStringLiteral(TOVREL_BUILD_DIR "/update/stage");
}

QString UpdaterRig::builtPackage()
{
    return QStringLiteral(TOVREL_BUILD_DIR "/update/update.zip");
}

QStringList UpdaterRig::arguments(const QString &url, const QString &md5, const QByteArray &sig,
                                  const QString &type) const
{
    // An empty url, md5 or sig drops its whole option, which lets a test run the updater without
    // it. The other options are passed every time.
    QStringList args;
    if (!url.isEmpty())
        args << QStringLiteral("-url=") + url;
    if (!md5.isEmpty())
        args << QStringLiteral("-sum=") + md5;
    args << QStringLiteral("-path=") + packagePath() << QStringLiteral("-dir=") + installDir()
         << QStringLiteral("-exe=TovrelStudent") << QStringLiteral("-type=") + type
         << QStringLiteral("-ua=TovrelTest/1.0") << QStringLiteral("-xdev=version=1.0")
         << QStringLiteral("-host=api.tovrel.invalid") << QStringLiteral("-dns=");
    if (!sig.isEmpty())
        args << QStringLiteral("-sig=") + QString::fromLatin1(sig);
    return args;
}

void UpdaterRig::setAnalyticsHost(const QString &host) const
{
    // Both keys get the same host, as arg() replaces every %1.
    m_updater.writeFile(
        QStringLiteral("config/interface.ini"),
        QStringLiteral("[updater]\nanalytics_host=%1\nanalytics_staging_host=%1\n").arg(host).toUtf8());
}

QProcessEnvironment UpdaterRig::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No display and no OpenGL needed: the window renders in software.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    // Without setCaFile() a CURL_CA_BUNDLE from the surrounding environment passes through
    // unchanged.
    if (!m_caFile.isEmpty())
        env.insert(QStringLiteral("CURL_CA_BUNDLE"), m_caFile);
    env.insert(QStringLiteral("STANDIN_LOG"), standinLog());
    env.insert(QStringLiteral("STANDIN_LOCK"), QDir(updaterDir()).filePath(QStringLiteral("updater.lock")));
    return env;
}

std::unique_ptr<QProcess> UpdaterRig::start(const QStringList &args, const QStringList &prefix) const
{
    // Old logs would otherwise mix into logText() and give run() a failure code from an earlier
    // run.
    QDir(QDir(updaterDir()).filePath(QStringLiteral("logs"))).removeRecursively();
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(environment());
    p->setWorkingDirectory(installDir());
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    if (prefix.isEmpty()) {
        p->start(m_updater.program(), args);
    } else {
        // The prefix is a wrapper command: { "a", "b" } runs a with b, the updater's path and then
        // args.
        p->start(prefix.first(), prefix.mid(1) + QStringList { m_updater.program() } + args);
    }
    p->waitForStarted(10000);
    return p;
}

// Joins the logs in name order, and is empty while there are none. A running updater may still be
// writing, so the text can end in the middle of a line.
QString UpdaterRig::logText() const
{
    QString text;
    const QDir logs(QDir(updaterDir()).filePath(QStringLiteral("logs")));
    for (const QFileInfo &f :
         logs.entryInfoList({ QStringLiteral("*_Updater.txt") }, QDir::Files, QDir::Name)) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// Waits in steps of up to 200 ms for the process to end and rereads the log in between. `exited`
// stays false when the updater had to be stopped here or died by a signal.
UpdaterRig::Result UpdaterRig::run(const QStringList &args, const QStringList &prefix, int timeoutMs) const
{
    Result r;
    auto p = start(args, prefix);
    QElapsedTimer timer;
    timer.start();
    static const QRegularExpression failed(QStringLiteral("updater::intallFailed code:(\\d+)"));
    QString lastLog;
    qint64 quietSince = 0;
    while (timer.elapsed() < timeoutMs) {
        if (p->waitForFinished(200)) {
            r.exited = p->exitStatus() == QProcess::NormalExit;
            r.exitCode = p->exitCode();
            break;
        }
        const QString log = logText();
        if (log != lastLog) {
            lastLog = log;
            // Each change restarts the quiet time: a failed run whose log last changed at 5000 ms
            // is given up after 7500 ms.
            quietSince = timer.elapsed();
        }
        // After a failure the window waits for the user: once the log is
        // quiet (longer than a retry's sleep) the run is over.
        if (log.contains(QLatin1String("updater::intallFailed")) && timer.elapsed() - quietSince > 2500)
            break;
    }
    if (p->state() != QProcess::NotRunning)
        TestEnv::stopProcess(*p);
    r.log = logText();
    auto it = failed.globalMatch(r.log);
    // The last match wins: codes 2 and then 5 give 5.
    while (it.hasNext())
        r.failCode = it.next().captured(1).toInt();
    return r;
}

QMap<QString, QByteArray> UpdaterRig::tree(const QString &folder)
{
    QMap<QString, QByteArray> out;
    // System adds dangling links. Without FollowSymlinks a link to a folder is one entry and is
    // not descended into.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = base.relativeFilePath(path);
        if (rel == QLatin1String("logs") || rel.startsWith(QLatin1String("logs/")))
            continue;
        const QFileInfo info(path);
        // Tested before isDir(), which would follow the link. symLinkTarget() gives an absolute
        // path, so a relative link gets different values in two copies of a folder.
        if (info.isSymLink()) {
            out.insert(rel, "link:" + QFile::encodeName(info.symLinkTarget()));
        } else if (info.isDir()) {
            out.insert(rel, "dir");
        } else {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            // The permission bits follow the hash, so a lost execute bit counts as a difference
            // too.
            out.insert(rel,
                       QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()
                           + QByteArray::number(int(info.permissions())));
        }
    }
    return out;
}
