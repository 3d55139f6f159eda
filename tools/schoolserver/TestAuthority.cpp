/*
 * Builds a throwaway certificate chain and writes it out as PEM files for a TLS server. create()
 * makes two RSA keys, then an authority certificate signed with its own key, then a server
 * certificate signed by that authority, so the order of the two makeCert calls is fixed. Smart
 * pointers own the keys and certificates and free them on each return path; what outlives the call
 * is the files, their paths and the error text.
 */
#include "TestAuthority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace {
using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

KeyPtr makeKey()
{
    return KeyPtr(EVP_RSA_gen(2048), &EVP_PKEY_free);
}

void addExt(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context gives the extension code both certificates: "hash" reads the key of the subject,
    // "keyid:always" reads the key identifier of the issuer.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext) {
        // X509_add_ext stores a copy, so the extension made here still has to be freed.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
}

CertPtr makeCert(EVP_PKEY *key, const char *cn, X509 *issuer, EVP_PKEY *issuerKey, long serial, bool ca)
{
    CertPtr cert(X509_new(), &X509_free);
    // The version field counts from zero, so 2 means X.509 version 3, the first that allows
    // extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Starting an hour in the past keeps a client whose clock runs slightly behind from rejecting
    // the certificate as not yet valid; it ends 30 days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 30);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("School test"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(cn), -1, -1,
                               0);
    // Without an issuer the certificate names itself as issuer. This has to follow the subject
    // entries above, since that name is copied from them.
    X509 *signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (ca) {
        addExt(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExt(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        // Derived from the public key, so the key must be set by now. The server certificate's
        // authority key identifier is later taken from this extension.
        addExt(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        addExt(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExt(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        addExt(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExt(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    }
    // The signature covers the fields and extensions set above, so signing comes last; a change
    // after it would make the certificate fail verification.
    X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256());
    return cert;
}

bool writeCert(const std::string &path, X509 *cert)
{
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    const bool ok = PEM_write_X509(f, cert) == 1;
    std::fclose(f);
    return ok;
}

bool writeKey(const std::string &path, EVP_PKEY *key)
{
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    const bool ok = PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(f);
    return ok;
}
} // namespace

bool TestAuthority::create(const std::string &dir, const std::string &caOut)
{
    KeyPtr caKey = makeKey();
    KeyPtr serverKey = makeKey();
    if (!caKey || !serverKey) {
        error = "key generation failed";
        return false;
    }
    CertPtr caCert = makeCert(caKey.get(), "School test authority", nullptr, nullptr, 1, true);
    CertPtr serverCert = makeCert(serverKey.get(), "127.0.0.1", caCert.get(), caKey.get(), 2, false);
    // The paths are set before the files are written, so only a true result tells that the files
    // exist.
    caCertPath = dir + "/ca.pem";
    serverCertPath = dir + "/server.pem";
    serverKeyPath = dir + "/server.key";
    if (!writeCert(caCertPath, caCert.get()) || !writeCert(serverCertPath, serverCert.get())
        || !writeKey(serverKeyPath, serverKey.get()) || (!caOut.empty() && !writeCert(caOut, caCert.get()))) {
        error = "cannot write certificate files";
        return false;
    }
    return true;
}
