/*
 * Replaces checksums and signatures in a JSON answer with values taken from the package files on
 * disk. withPackageSums works on its own copy of the answer and runs fill() once for each of two
 * URL fields. fill() turns the URL into a file path, hashes that file and reads the signature
 * beside it. The helpers report failure as an empty string, and fill() then leaves the matching
 * field as it came.
 */
#include "UpdatePackages.h"

#include "ServerState.h"

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace {

const std::string kFilesUpdate = "/files/update/";

// The served file a package URL names, or "" when it names none.
std::string servedPath(const ServerState &state, const std::string &url)
{
    // The prefix may stand anywhere in the URL, so the host does not matter.
    // "/files/update/a.zip?v=2" gives "a.zip"; without a query or fragment the whole rest is the
    // name.
    const size_t at = url.find(kFilesUpdate);
    if (at == std::string::npos)
        return std::string();
    std::string name = url.substr(at + kFilesUpdate.size());
    name = name.substr(0, name.find_first_of("?#"));
    // A name with ".." could lead out of the update folder, so it counts as not served, even in a
    // form like "a..b".
    if (name.empty() || name.find("..") != std::string::npos)
        return std::string();
    const std::string path = state.filesDir() + "/update/" + name;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : std::string();
}

std::string md5Hex(const std::string &path)
{
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return std::string();
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX *)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        return std::string();
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0)
        EVP_DigestUpdate(ctx.get(), buffer, n);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // fread returns 0 at the end of the file and on an error alike; without the ferror check a
    // half-read file would get a checksum.
    if (std::ferror(file.get()) || EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1)
        return std::string();
    static const char hex[] = "0123456789abcdef";
    std::string text;
    // Each byte gives two digits, high half first: 0xa7 becomes "a7". The 16 bytes of an MD5 make
    // 32 characters.
    for (unsigned int i = 0; i < size; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

// The signature text of <path>.sig without surrounding white space; "" when none.
std::string signatureOf(const std::string &path)
{
    std::ifstream in(path + ".sig", std::ios::binary);
    if (!in)
        return std::string();
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const size_t begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return std::string();
    // For "\nabc=\n" the first kept position is 1 and the last is 4, so 4 - 1 + 1 = 4 characters
    // remain.
    return s.substr(begin, s.find_last_not_of(" \t\r\n") - begin + 1);
}

void fill(const ServerState &state, Json::Value &answer, const char *urlKey, const char *md5Key,
          const char *signatureKey)
{
    if (!answer[urlKey].isString())
        return;
    const std::string path = servedPath(state, answer[urlKey].asString());
    if (path.empty())
        return;
    // Checksum and signature are replaced independently: a package without a ".sig" file still
    // gets its checksum.
    const std::string md5 = md5Hex(path);
    if (!md5.empty())
        answer[md5Key] = md5;
    const std::string signature = signatureOf(path);
    if (!signature.empty())
        answer[signatureKey] = signature;
}

} // namespace

namespace UpdatePackages {

Json::Value withPackageSums(const ServerState &state, Json::Value answer)
{
    // fill() looks members up by name, which jsoncpp does not allow on arrays, strings or numbers.
    if (!answer.isObject())
        return answer;
    fill(state, answer, "downloadUrl", "md5", "signature");
    fill(state, answer, "incDownloadUrl", "incMd5", "incSignature");
    return answer;
}

} // namespace UpdatePackages
