/*
 * Keeps the students and their sign-in tokens in memory, and in a state file when one is set. The
 * constructor loads the seed and then lays the kept state over it; later changes go through
 * methods that take m_mutex, alter the maps and call keepLocked() to rewrite the file before the
 * lock is released. A request is checked by requireLogin, which has cookieUser read the id and
 * token from the cookie and isSignedIn look them up. Helpers at the top convert students to and
 * from JSON and replace the file in one step.
 */
#include "StudentAccounts.h"

#include "ServerState.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kInvalidLogin = 400010010;

// Strips spaces and tabs at both ends; text of nothing else becomes empty. For " userId", first is
// 1 and last is 6, so six characters from index 1 remain.
std::string trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The engine is shared by all threads and drawing from it changes its state, hence the mutex of
// its own. Each digit takes the low four bits of a new draw: bits 1010 give index 10, 'a'.
std::string randomToken()
{
    static std::mutex mutex;
    static std::mt19937_64 engine { std::random_device {}() };
    static const char hex[] = "0123456789abcdef";
    std::lock_guard<std::mutex> lock(mutex);
    std::string token;
    for (int i = 0; i < 32; ++i)
        token.push_back(hex[engine() & 0x0F]);
    return token;
}

// The keys must match those studentFromJson reads, or a field is lost at the next start. The
// password is included because the state file is the only place a changed one survives a restart.
Json::Value studentToJson(const StudentAccounts::Student &student)
{
    Json::Value v(Json::objectValue);
    v["userId"] = student.userId;
    v["phone"] = student.phone;
    v["areaCode"] = student.areaCode;
    v["areaName"] = student.areaName;
    v["password"] = student.password;
    v["nickName"] = student.nickName;
    return v;
}

bool studentFromJson(const Json::Value &v, StudentAccounts::Student &out)
{
    // The object test comes first because looking up a key in a JSON array or string is an error.
    // An entry refused here leaves out untouched.
    if (!v.isObject() || !v["userId"].isInt() || v["userId"].asInt() <= 0)
        return false;
    out.userId = v["userId"].asInt();
    out.phone = v.get("phone", "").asString();
    out.areaCode = v.get("areaCode", "").asString();
    out.areaName = v.get("areaName", "").asString();
    out.password = v.get("password", "").asString();
    out.nickName = v.get("nickName", "").asString();
    return true;
}

// write() may take only part of the data: if 4096 of 10000 bytes go out, the next call starts at
// offset 4096 with 5904 left. An interrupted call is repeated, and other failures end the loop.
bool writeAll(int fd, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Replaces `path` by `data` in one step: a temporary file beside it (only the
// owner may read it: it holds tokens and passwords), flushed, then renamed.
bool replaceFile(const std::string &path, const std::string &data)
{
    // The temporary file shares the target's folder because rename() replaces a file in one step
    // only within one file system.
    std::string pattern = path + ".XXXXXX";
    // mkstemp overwrites the six X's in place, so it needs a writable buffer ending in a null
    // character.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    // Flushed before the rename; otherwise a crash could leave the new name pointing at data that
    // never reached the disk.
    const bool written = writeAll(fd, data) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // On a failure at any step the temporary file is removed and the previous state file stays as
    // it was.
    if (!written || !closed || std::rename(name.data(), path.c_str()) != 0) {
        ::unlink(name.data());
        return false;
    }
    return true;
}
} // namespace

// Only the first call uses its argument; later calls return the same object whatever state they
// pass. The state file must therefore be set before that first call.
StudentAccounts &StudentAccounts::instance(const ServerState &state)
{
    static StudentAccounts accounts(state);
    return accounts;
}

StudentAccounts::StudentAccounts(const ServerState &state)
    : m_stateFile(state.stateFile())
{
    Json::Value seed;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(state.readData("students.json"));
    // A missing or malformed seed is not fatal: the server starts with no seed students and an
    // empty SMS code. Entries without a positive integer id are skipped, and a later entry
    // replaces an earlier one with the same id.
    if (Json::parseFromStream(builder, in, &seed, &errors) && seed.isObject()) {
        m_smsCode = seed["smsCode"].asString();
        for (const Json::Value &s : seed["students"]) {
            Student student;
            if (studentFromJson(s, student))
                m_students[student.userId] = student;
        }
    }
    // Runs after the seed so that kept students overwrite seed students, not the reverse.
    loadKept();
}

// The kept students replace the seed's of the same id (seed students added
// since stay); the kept sign-ins hold again. A missing file is a first run;
// an unreadable one is said and the seed alone is used (and overwritten at
// the next change).
void StudentAccounts::loadKept()
{
    if (m_stateFile.empty())
        return;
    std::ifstream file(m_stateFile, std::ios::binary);
    if (!file)
        return;
    Json::Value kept;
    Json::CharReaderBuilder builder;
    std::string errors;
    // Both lists are checked before anything is taken over, so a file of the wrong shape changes
    // nothing in memory.
    if (!Json::parseFromStream(builder, file, &kept, &errors) || !kept.isObject()
        || !kept["students"].isArray() || !kept["signIns"].isArray()) {
        std::cerr << "schoolserver: the state file " << m_stateFile
                  << " is not a state this server wrote; starting from the seed data\n";
        return;
    }
    // Students come before sign-ins because the loop below drops a token whose user id is not yet
    // in m_students.
    for (const Json::Value &s : kept["students"]) {
        Student student;
        if (studentFromJson(s, student))
            m_students[student.userId] = student;
    }
    for (const Json::Value &s : kept["signIns"]) {
        if (s.isObject() && s["userId"].isInt() && s["token"].isString() && !s["token"].asString().empty()
            && m_students.count(s["userId"].asInt()))
            m_tokens.emplace(s["userId"].asInt(), s["token"].asString());
    }
}

// Must not lock m_mutex itself: callers hold it, and a std::mutex cannot be taken twice by one
// thread. The whole state is written each time, so the cost of a change grows with the number of
// students and sign-ins.
void StudentAccounts::keepLocked() const
{
    if (m_stateFile.empty())
        return;
    Json::Value kept(Json::objectValue);
    kept["students"] = Json::Value(Json::arrayValue);
    for (const auto &entry : m_students)
        kept["students"].append(studentToJson(entry.second));
    kept["signIns"] = Json::Value(Json::arrayValue);
    // A student with several live tokens yields several entries with the same userId.
    for (const auto &entry : m_tokens) {
        Json::Value signIn(Json::objectValue);
        signIn["userId"] = entry.first;
        signIn["token"] = entry.second;
        kept["signIns"].append(signIn);
    }
    // A failed write is only reported; the change stays in memory and the next successful write
    // includes it.
    if (!replaceFile(m_stateFile, ServerState::toJson(kept)))
        std::cerr << "schoolserver: cannot write the state file " << m_stateFile << ": "
                  << std::strerror(errno) << "\n";
}

std::string StudentAccounts::smsCode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_smsCode;
}

// Goes through the students in order of id, so if two share a phone the lower id is found. The
// result is a copy, usable after the lock is released, and out is unchanged when nothing matches.
bool StudentAccounts::findByPhone(const std::string &phone, Student &out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &entry : m_students) {
        if (entry.second.phone == phone) {
            out = entry.second;
            return true;
        }
    }
    return false;
}

bool StudentAccounts::findById(int userId, Student &out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_students.find(userId);
    if (it == m_students.end())
        return false;
    out = it->second;
    return true;
}

StudentAccounts::Student StudentAccounts::add(const std::string &phone, const std::string &password,
                                              const std::string &areaCode, const std::string &areaName)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Student student;
    // The map is sorted by id, so its last key is the highest: with 20001 and 20005 present the
    // new id is 20006. Gaps are not filled.
    student.userId = m_students.empty() ? 20001 : m_students.rbegin()->first + 1;
    student.phone = phone;
    student.password = password;
    student.areaCode = areaCode;
    student.areaName = areaName;
    m_students[student.userId] = student;
    keepLocked();
    return student;
}

// Changes the first student with this phone, the same one findByPhone returns. An unknown phone
// gives false and no write to the file.
bool StudentAccounts::setPassword(const std::string &phone, const std::string &password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &entry : m_students) {
        if (entry.second.phone == phone) {
            entry.second.password = password;
            keepLocked();
            return true;
        }
    }
    return false;
}

bool StudentAccounts::setNickName(int userId, const std::string &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_students.find(userId);
    if (it == m_students.end())
        return false;
    it->second.nickName = name;
    keepLocked();
    return true;
}

// Adds a token beside the user's earlier ones, so several sign-ins can be live at once. The id
// should be a known student's, since loadKept drops other sign-ins at the next start.
std::string StudentAccounts::signIn(int userId, const std::string &given)
{
    // Made before m_mutex is taken, so the token generator's own lock is never held inside it.
    const std::string token = given.empty() ? randomToken() : given;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tokens.emplace(userId, token);
    keepLocked();
    return token;
}

bool StudentAccounts::isSignedIn(int userId, const std::string &token) const
{
    // A cookie without a token arrives here as an empty string, which must never count as a
    // sign-in.
    if (token.empty())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto range = m_tokens.equal_range(userId);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == token)
            return true;
    }
    return false;
}

// Ends one sign-in and leaves the user's other tokens live. An unknown pair changes nothing and
// does not rewrite the file.
void StudentAccounts::signOut(int userId, const std::string &token)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto range = m_tokens.equal_range(userId);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == token) {
            m_tokens.erase(it);
            keepLocked();
            // erase() has made the iterator invalid, so the loop must be left here.
            return;
        }
    }
}

// Splits the header at ';' and each pair at its first '=', so a token containing '=' stays whole.
// From "userId=20001; passToken=ab12" come the id 20001 and the token ab12. If several of the
// accepted token names appear, the last one counts.
bool StudentAccounts::cookieUser(const httplib::Request &req, int &userId, std::string *tokenOut) const
{
    std::string idText;
    std::string token;
    std::istringstream cookie(req.get_header_value("Cookie"));
    std::string pair;
    while (std::getline(cookie, pair, ';')) {
        const size_t eq = pair.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string name = trimmed(pair.substr(0, eq));
        const std::string value = trimmed(pair.substr(eq + 1));
        if (name == "userId")
            idText = value;
        else if (name == "passToken" || name == "serviceToken" || name == "token")
            token = value;
    }
    // Digits only, and at most nine of them, keep std::stoi from throwing: 999999999 still fits a
    // 32-bit int. A missing userId ends here too.
    if (idText.empty() || idText.find_first_not_of("0123456789") != std::string::npos || idText.size() > 9)
        return false;
    const int id = std::stoi(idText);
    if (!isSignedIn(id, token))
        return false;
    // The outputs are set only on success, so a caller's values are unchanged after false.
    userId = id;
    if (tokenOut)
        *tokenOut = token;
    return true;
}

std::function<void(const httplib::Request &, httplib::Response &)>
StudentAccounts::requireLogin(SignedInHandler handler)
{
    // When this is registered as a ServerState route, a scenario is applied first and may answer
    // without the login check. The lambda's this stays valid because the one instance is a static
    // object.
    return [this, handler](const httplib::Request &req, httplib::Response &res) {
        int userId = 0;
        if (!cookieUser(req, userId)) {
            replyInvalidLogin(res);
            return;
        }
        // m_mutex is no longer held here, so the handler may call this class's locking methods.
        handler(req, res, userId);
    };
}

void StudentAccounts::replyInvalidLogin(httplib::Response &res)
{
    // The reply keeps replyJson's default HTTP status 200; clients learn of the failure from the
    // code in the body. The tip carries its Chinese and English texts separated by '|'.
    ServerState::replyJson(
        res,
        ServerState::failEnvelope(kInvalidLogin,
                                  "登录已失效，请重新登录|Your sign-in has expired, please sign in again"));
}

// The token is not recorded, so it opens nothing until it is passed to signIn.
std::string StudentAccounts::newToken()
{
    return randomToken();
}
