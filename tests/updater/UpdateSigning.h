#pragma once

#include <QByteArray>
#include <QString>

// Signing update packages as the release does (tools/sign-update), with the
// build tree's development key or a key of the test's own.
namespace UpdateSigning {
QString devKey();
QString signTool();
// Signs `package` with `key`; the Base64 signature, empty on failure.
QByteArray sign(const QString &package, const QString &key = devKey());
// A fresh Ed25519 private key at `path`.
bool makeKey(const QString &path);
} // namespace UpdateSigning
