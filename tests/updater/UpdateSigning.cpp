/*
 * Signs update packages by running the source tree's sign-update script through sh, and makes new
 * ed25519 keys with openssl.
 */
#include "UpdateSigning.h"

#include <QFile>
#include <QProcess>

QString UpdateSigning::devKey()
{
    return QStringLiteral(TOVREL_BUILD_DIR "/update-keys/dev-private.pem");
}

QString UpdateSigning::signTool()
{
    return QStringLiteral(TOVREL_SOURCE_DIR "/tools/sign-update");
}

// The tool's result is read from beside the package, under its name plus ".sig". Empty when the
// tool fails or that file cannot be opened.
QByteArray UpdateSigning::sign(const QString &package, const QString &key)
{
    QProcess p;
    p.start(QStringLiteral("sh"), { signTool(), key, package });
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QByteArray();
    QFile sig(package + QStringLiteral(".sig"));
    return sig.open(QIODevice::ReadOnly) ? sig.readAll().trimmed() : QByteArray();
}

bool UpdateSigning::makeKey(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), { "genpkey", "-algorithm", "ed25519", "-out", path });
    return p.waitForFinished(30000) && p.exitCode() == 0;
}
