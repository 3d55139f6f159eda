#pragma once

#include <QByteArray>
#include <QString>

// Protects small secrets (the stored account record) for the current user,
// the Linux counterpart of the Windows user's data protection: AES-256-GCM
// with a random key of this user kept in a file of mode 0600 under the user's
// data folder. Only this user (and root) can read the key, so a copied
// settings file is useless elsewhere.
//
// A protected text is the marker "tvdp1:" followed by the Base64 of
// nonce (12 bytes) | cipher text | tag (16 bytes); anything else is plain.
//
// Threads: an object is used by one thread at a time (the settings store
// calls it under its own lock).
class CUserDataProtector
{
public:
    // keyFile empty: defaultKeyFile().
    explicit CUserDataProtector(const QString &keyFile = QString());

    // <generic data location>/Tovrel/TovrelStudent.key
    static QString defaultKeyFile();

    static bool isProtected(const QString &text);

    // Seals plain into the protected text form; creates the key file on first
    // use. False (and empty output) when no key could be had.
    bool protect(const QString &plain, QString &sealed);
    // Opens a protected text. False when the text is not protected, was
    // changed, or was sealed with another key.
    bool unprotect(const QString &sealed, QString &plain);

    QString keyFile() const { return m_keyFile; }

private:
    bool loadKey();
    bool createKey();

    QString m_keyFile;
    QByteArray m_key;
};
