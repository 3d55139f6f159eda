#include "StudentAccounts.h"

#include "ServerState.h"

#include <memory>
#include <random>
#include <sstream>

namespace {
constexpr int kInvalidLogin = 400010010;

std::string trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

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
} // namespace

StudentAccounts &StudentAccounts::instance(const ServerState &state)
{
    static StudentAccounts accounts(state);
    return accounts;
}

StudentAccounts::StudentAccounts(const ServerState &state)
{
    Json::Value seed;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(state.readData("students.json"));
    if (!Json::parseFromStream(builder, in, &seed, &errors) || !seed.isObject())
        return;
    m_smsCode = seed["smsCode"].asString();
    for (const Json::Value &s : seed["students"]) {
        Student student;
        student.userId = s["userId"].asInt();
        student.phone = s["phone"].asString();
        student.areaCode = s["areaCode"].asString();
        student.areaName = s["areaName"].asString();
        student.password = s["password"].asString();
        student.nickName = s["nickName"].asString();
        m_students[student.userId] = student;
    }
}

std::string StudentAccounts::smsCode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_smsCode;
}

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
    student.userId = m_students.empty() ? 20001 : m_students.rbegin()->first + 1;
    student.phone = phone;
    student.password = password;
    student.areaCode = areaCode;
    student.areaName = areaName;
    m_students[student.userId] = student;
    return student;
}

bool StudentAccounts::setPassword(const std::string &phone, const std::string &password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &entry : m_students) {
        if (entry.second.phone == phone) {
            entry.second.password = password;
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
    return true;
}

std::string StudentAccounts::signIn(int userId, const std::string &given)
{
    const std::string token = given.empty() ? randomToken() : given;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tokens.emplace(userId, token);
    return token;
}

bool StudentAccounts::isSignedIn(int userId, const std::string &token) const
{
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

void StudentAccounts::signOut(int userId, const std::string &token)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto range = m_tokens.equal_range(userId);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == token) {
            m_tokens.erase(it);
            return;
        }
    }
}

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
    if (idText.empty() || idText.find_first_not_of("0123456789") != std::string::npos || idText.size() > 9)
        return false;
    const int id = std::stoi(idText);
    if (!isSignedIn(id, token))
        return false;
    userId = id;
    if (tokenOut)
        *tokenOut = token;
    return true;
}

std::function<void(const httplib::Request &, httplib::Response &)>
StudentAccounts::requireLogin(SignedInHandler handler)
{
    return [this, handler](const httplib::Request &req, httplib::Response &res) {
        int userId = 0;
        if (!cookieUser(req, userId)) {
            replyInvalidLogin(res);
            return;
        }
        handler(req, res, userId);
    };
}

void StudentAccounts::replyInvalidLogin(httplib::Response &res)
{
    ServerState::replyJson(
        res,
        ServerState::failEnvelope(kInvalidLogin,
                                  "登录已失效，请重新登录|Your sign-in has expired, please sign in again"));
}

std::string StudentAccounts::newToken()
{
    return randomToken();
}
