/*
 * Checks an update package in three steps: hash the file with SHA-256, load the raw Ed25519 public
 * key into OpenSSL, and verify the signature over the 32 digest bytes rather than over the file.
 * An unreadable file, a malformed key or signature and an OpenSSL error all give the same false as
 * a wrong signature.
 */
#include "UpdateSignature.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/evp.h>

#include <memory>

QByteArray UpdateSignature::publicKeyHex()
{
    return QByteArrayLiteral(TOVREL_UPDATE_PUBLIC_KEY);
}

bool UpdateSignature::verifyFile(const QString &path, const QByteArray &signatureBase64,
                                 const QByteArray &keyHex)
{
    const QByteArray key = QByteArray::fromHex(keyHex);
    const QByteArray signature
        = QByteArray::fromBase64(signatureBase64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // A raw Ed25519 key is 32 bytes and its signature 64. Bad base64 decodes to an empty array, so
    // it ends here too.
    if (key.size() != 32 || signature.size() != 64)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return false;
    const QByteArray digest = hash.result();

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(key.constData()),
                                    size_t(key.size())),
        &EVP_PKEY_free);
    if (!pkey)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 does its own hashing inside and OpenSSL
    // refuses a separate one.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // Only 1 means a match; 0 and negative values are mismatch and error.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(digest.constData()),
                            size_t(digest.size()))
        == 1;
}
