#pragma once

#include <QByteArray>
#include <QString>

// Update packages are signed offline (tools/sign-update): an Ed25519
// signature over the package's SHA-256. The public key (32 bytes, hex) is a
// build setting.
namespace UpdateSignature {
QByteArray publicKeyHex();
// The package at `path` against `signatureBase64` and the public key (hex).
bool verifyFile(const QString &path, const QByteArray &signatureBase64,
                const QByteArray &publicKeyHex = UpdateSignature::publicKeyHex());
} // namespace UpdateSignature
