#pragma once

#include "SchoolServer.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// One run's world for the report sender: a temporary program folder with a
// copy of faultcourier (logs/ and crash_dump/ go beside it) and private
// TMPDIR, XDG_CACHE_HOME and XDG_RUNTIME_DIR folders for the child.
class CourierRig
{
public:
    CourierRig();
    bool isValid() const;

    QString appDir() const { return m_program.path(); }
    QString cacheDir() const { return m_cache.path(); }
    QString tmpDir() const { return m_tmp.path(); }
    QString runtimeDir() const { return m_runtime.path(); }
    QString reportsDir(const QString &role = QStringLiteral("TovrelStudent")) const;
    // Files beside the program (relative paths such as "logs/a.txt").
    bool writeFile(const QString &relative, const QByteArray &content) const;
    // Every regular file below the folder: relative path -> content.
    static QMap<QString, QByteArray> filesBelow(const QString &folder);
    // Archives waiting in the reports folder (file names).
    QStringList waitingArchives(const QString &role = QStringLiteral("TovrelStudent")) const;

    // The client's six arguments against `host`.
    static QStringList arguments(const QString &host, const QString &name = defaultName(),
                                 const QString &role = QStringLiteral("TovrelStudent"));
    static QString defaultName() { return QStringLiteral("QUJDRA==_2026_12_27_02_00_00_000_Student"); }

    // Runs the program with `prefix` in front (e.g. a prlimit line); the exit
    // code, or -1 when it did not end normally within 120 s. With `errors` its
    // error output is kept there instead of passed on.
    int run(const QStringList &args, const QStringList &prefix = {}, QString *errors = nullptr) const;
    // Starts the program and returns the running process.
    std::unique_ptr<QProcess> start(const QStringList &args) const;

    QProcessEnvironment environment() const;
    void setCaFile(const QString &file) { m_caFile = file; }

private:
    TempProgramDir m_program { QStringLiteral("faultcourier") };
    QTemporaryDir m_cache;
    QTemporaryDir m_tmp;
    QTemporaryDir m_runtime;
    QString m_caFile;
};

// `size` bytes that do not compress, the same for the same size.
QByteArray noise(int size);

// The log upload route's records on the school server.
namespace Uploads {
QJsonArray all(SchoolServer &server);
QByteArray fileBytes(SchoolServer &server, int index);
bool reset(SchoolServer &server);
} // namespace Uploads
