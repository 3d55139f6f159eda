/*
 * Seals a text with AES-256-GCM and opens it again, using a random key kept in a file. Both
 * directions first look for the key in memory, then in the file; protect alone creates it when
 * that fails. startCipher prepares the cipher for both, so they cannot drift apart in nonce length
 * or additional data. The key stays in the object after its first use, so a later change of the
 * file is not noticed by it.
 */
#include "common/CUserDataProtector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char kMarker[] = "tvdp1:";
const int kKeySize = 32;
const int kNonceSize = 12;
const int kTagSize = 16;
// Binds the cipher text to its purpose, so a sealed record cannot be passed
// off as another kind of secret sealed with the same key.
const char kAad[] = "TovrelStudent.userinfo";

// Frees the context on every return path. The allocation may yield null, which startCipher tests
// before use.
struct CipherCtx
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// Starts AES-256-GCM in `ctx` for sealing (encrypt) or opening, with the key,
// the nonce and kAad as additional data; sealing and opening differ only here.
bool startCipher(EVP_CIPHER_CTX *ctx, bool encrypt, const QByteArray &key, const QByteArray &nonce)
{
    const int enc = encrypt ? 1 : 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *iv = reinterpret_cast<const unsigned char *>(nonce.constData());
    const auto *aad = reinterpret_cast<const unsigned char *>(kAad);
    int len = 0;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce loaded, because the length has to be known by then. The last call, with no output
    // buffer, feeds kAad without its terminating zero.
    return ctx && EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, enc) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_CipherInit_ex(ctx, nullptr, nullptr, k, iv, enc) == 1
        && EVP_CipherUpdate(ctx, nullptr, &len, aad, int(sizeof kAad - 1)) == 1;
}

// write may accept fewer bytes than asked, so the loop goes on from the first unwritten byte. An
// interrupted call is repeated; any other error, or no progress, fails.
bool writeAll(int fd, const QByteArray &data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
} // namespace

CUserDataProtector::CUserDataProtector(const QString &keyFile)
    : m_keyFile(keyFile.isEmpty() ? defaultKeyFile() : keyFile)
{
}

QString CUserDataProtector::defaultKeyFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Tovrel/TovrelStudent.key");
}

bool CUserDataProtector::isProtected(const QString &text)
{
    return text.startsWith(QLatin1String(kMarker));
}

bool CUserDataProtector::loadKey()
{
    if (m_key.size() == kKeySize)
        return true;
    QFile file(m_keyFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte more than needed is requested so that a file that is too long shows up: it gives 33
    // bytes and is refused like a short one.
    const QByteArray key = file.read(kKeySize + 1);
    if (key.size() != kKeySize)
        return false;
    m_key = key;
    return true;
}

bool CUserDataProtector::createKey()
{
    const QFileInfo info(m_keyFile);
    const QString dir = info.absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    ::chmod(QFile::encodeName(dir).constData(), 0700);

    QByteArray key(kKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeySize) != 1)
        return false;

    // Written to a private temporary file first and then linked into place:
    // the key file never exists half written or with looser permissions, and
    // of two processes creating it at once, one wins and both use its key.
    const QByteArray target = QFile::encodeName(m_keyFile);
    // The temporary file lies beside the target because a hard link cannot cross file systems.
    // mkstemp replaces the X letters in place, so tmp then holds the real name.
    QByteArray tmp = target + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    // The bytes are flushed to disk before the key gets its final name.
    const bool written = writeAll(fd, key) && ::fsync(fd) == 0;
    ::close(fd);
    // link fails when the target exists, where a rename would replace it and make everything
    // sealed with the old key unreadable.
    const bool linked = written && ::link(tmp.constData(), target.constData()) == 0;
    ::unlink(tmp.constData());
    if (linked) {
        m_key = key;
        return true;
    }
    // Reached when another process was first, whose key is then used, or when writing failed. An
    // existing key file of the wrong size also ends here and is left as it is, so the result is
    // false.
    return loadKey();
}

bool CUserDataProtector::protect(const QString &plain, QString &sealed)
{
    sealed.clear();
    if (!loadKey() && !createKey())
        return false;

    const QByteArray input = plain.toUtf8();
    // A new nonce for every call: GCM loses its protection if one repeats under the same key.
    // Sealing the same text twice therefore gives different results.
    QByteArray nonce(kNonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceSize) != 1)
        return false;

    CipherCtx c;
    // GCM does not pad, so the cipher text is as long as the input and only the tag is added.
    QByteArray out(input.size() + kTagSize, '\0');
    int len = 0;
    int total = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (!startCipher(c.ctx, true, m_key, nonce)
        || EVP_EncryptUpdate(c.ctx, o, &len, reinterpret_cast<const unsigned char *>(input.constData()),
                             input.size())
            != 1)
        return false;
    total = len;
    if (EVP_EncryptFinal_ex(c.ctx, o + total, &len) != 1)
        return false;
    total += len;
    // The tag can be fetched only after the final step has completed it.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, o + total) != 1)
        return false;
    out.resize(total + kTagSize);

    // For 5 bytes of input the blob has 12 + 5 + 16 = 33 bytes, which is 44 Base64 characters, or
    // 50 with the marker.
    sealed = QLatin1String(kMarker) + QString::fromLatin1((nonce + out).toBase64());
    return true;
}

bool CUserDataProtector::unprotect(const QString &sealed, QString &plain)
{
    plain.clear();
    if (!isProtected(sealed) || !loadKey())
        return false;
    const QByteArray blob = QByteArray::fromBase64(sealed.mid(int(sizeof kMarker - 1)).toLatin1());
    // A sealed empty text has exactly 28 bytes and passes; anything shorter cannot hold both nonce
    // and tag.
    if (blob.size() < kNonceSize + kTagSize)
        return false;
    const QByteArray nonce = blob.left(kNonceSize);
    const QByteArray body = blob.mid(kNonceSize, blob.size() - kNonceSize - kTagSize);
    QByteArray tag = blob.right(kTagSize);

    CipherCtx c;
    QByteArray out(body.size() + 1, '\0');
    int len = 0;
    int total = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (!startCipher(c.ctx, false, m_key, nonce)
        || EVP_DecryptUpdate(c.ctx, o, &len, reinterpret_cast<const unsigned char *>(body.constData()),
                             body.size())
            != 1)
        return false;
    total = len;
    // The final step compares the tag, so it must be set before. Until that succeeds the bytes in
    // out are unverified, which is why plain is assigned only afterwards.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(c.ctx, o + total, &len) != 1)
        return false;
    total += len;
    plain = QString::fromUtf8(out.constData(), total);
    return true;
}
