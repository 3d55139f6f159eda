#pragma once

#include "SchoolServer.h"
#include "TestEnv.h"
#include "UpdateSigning.h"

#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// One updater world: a copy of the updater (its logs, lock and interface.ini
// beside it), an install folder made from the build's installed program
// folder plus local files and a stand-in client, and a private package folder.
class UpdaterRig
{
public:
    UpdaterRig();
    bool isValid() const { return m_valid; }

    QString updaterDir() const { return m_updater.path(); }
    QString installDir() const { return m_root.filePath(QStringLiteral("program")); }
    QString packagePath() const { return m_root.filePath(QStringLiteral("pkg/update.zip")); }
    QString standinLog() const { return m_root.filePath(QStringLiteral("standin.log")); }
    QString root() const { return m_root.path(); }

    // The build's installed program folder and its signed package.
    static QString installedFolder();
    static QString builtPackage();

    // The client's arguments for a run.
    QStringList arguments(const QString &url, const QString &md5, const QByteArray &sig,
                          const QString &type = QStringLiteral("all")) const;

    struct Result
    {
        bool exited = false; // ended by itself
        int exitCode = -1;
        int failCode = -1; // the last "intallFailed" code, -1 for none
        QString log;
    };
    // Runs the updater until it ends, or until it reports a failure (then it
    // is ended), at most `timeoutMs`.
    Result run(const QStringList &args, const QStringList &prefix = {}, int timeoutMs = 120000) const;
    std::unique_ptr<QProcess> start(const QStringList &args, const QStringList &prefix = {}) const;
    QString logText() const;

    void setCaFile(const QString &ca) { m_caFile = ca; }
    void setAnalyticsHost(const QString &host) const;

    // Replaces the install folder with a copy of `from`.
    bool resetInstallDir(const QString &from) const;
    static bool copyTree(const QString &from, const QString &to);

    // relative path -> content hash of every entry below `folder` (links by
    // target, folders by name); logs/ left out.
    static QMap<QString, QByteArray> tree(const QString &folder);

private:
    QProcessEnvironment environment() const;

    TempProgramDir m_updater { QStringLiteral("updater") };
    QTemporaryDir m_root;
    QString m_caFile;
    bool m_valid = false;
};
