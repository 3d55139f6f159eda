/*
 * Gives the report sender a private place to run in and reads back what a run left on disk or on
 * the test server. The temporary folders are made along with the object; environment() hands three
 * of them to the child as variables, and run() and start() both use it with the program folder as
 * working directory. Uploads asks the server for its records, so arrival can be checked apart from
 * the child's exit code. Check isValid() first: neither run() nor start() looks at whether the
 * folders could be made.
 */
#include "CourierRig.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>

CourierRig::CourierRig() = default;

bool CourierRig::isValid() const
{
    return m_program.isValid() && m_cache.isValid() && m_tmp.isValid() && m_runtime.isValid();
}

QString CourierRig::reportsDir(const QString &role) const
{
    return cacheDir() + QLatin1Char('/') + role + QStringLiteral("/reports");
}

bool CourierRig::writeFile(const QString &relative, const QByteArray &content) const
{
    return m_program.writeFile(relative, content);
}

QMap<QString, QByteArray> CourierRig::filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // A file that cannot be opened is missing from the map, so a before/after comparison shows
        // it as gone.
        if (f.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path), f.readAll());
    }
    return files;
}

QStringList CourierRig::waitingArchives(const QString &role) const
{
    // Hidden matters: an archive made from an empty name is called ".zip". A missing folder gives
    // an empty list too.
    return QDir(reportsDir(role)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList CourierRig::arguments(const QString &host, const QString &name, const QString &role)
{
    // Keep -dns last; one test replaces it through args.last().
    return { QStringLiteral("-role=") + role,
             QStringLiteral("-host=") + host,
             QStringLiteral("-ua=TovrelStudent/1.0 (Linux)"),
             QStringLiteral("-xdev=os=Debian 12;cpu=x86_64"),
             QStringLiteral("-name=") + name,
             QStringLiteral("-dns=") };
}

QProcessEnvironment CourierRig::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmpDir());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheDir());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    // Removed, not just left unset, so a value from the caller's own shell cannot reach the child.
    if (m_caFile.isEmpty())
        env.remove(QStringLiteral("CURL_CA_BUNDLE"));
    else
        env.insert(QStringLiteral("CURL_CA_BUNDLE"), m_caFile);
    return env;
}

std::unique_ptr<QProcess> CourierRig::start(const QStringList &args) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setWorkingDirectory(appDir());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(m_program.program(), args);
    // Nobody has waited for the child yet, and destroying the QProcess while it runs kills it.
    return process;
}

int CourierRig::run(const QStringList &args, const QStringList &prefix, QString *errors) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(appDir());
    process.setProcessChannelMode(errors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    // With { "sh", "-c", script } the command becomes sh -c script program args, so the script
    // sees the program as $0 and the arguments as $@.
    if (prefix.isEmpty())
        process.start(m_program.program(), args);
    else
        process.start(prefix.first(), prefix.mid(1) + QStringList { m_program.program() } + args);
    // Also false when the program could not be started, which therefore ends as -1 as well.
    const bool ended = process.waitForFinished(120000);
    if (errors)
        *errors = QString::fromUtf8(process.readAllStandardError());
    if (!ended) {
        TestEnv::stopProcess(process);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QByteArray noise(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(size);
    for (char &c : bytes)
        c = char(gen.bounded(256));
    return bytes;
}

namespace Uploads {
QJsonArray all(SchoolServer &server)
{
    return QJsonDocument::fromJson(server.request("GET", QStringLiteral("/__logupload"))).array();
}

QByteArray fileBytes(SchoolServer &server, int index)
{
    return server.request("GET", QStringLiteral("/__logupload/file?index=%1").arg(index));
}

bool reset(SchoolServer &server)
{
    // Tests for a null reply, not an empty one, so an empty body passes. The server's own reset is
    // skipped when the first request fails.
    return !server.request("POST", QStringLiteral("/__logupload/reset")).isNull() && server.reset();
}
} // namespace Uploads
