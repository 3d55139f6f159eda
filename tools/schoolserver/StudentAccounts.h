#pragma once

#include <httplib.h>
#include <json/json.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

class ServerState;

// The students the server knows and their sign-ins, in memory: seeded from
// students.json, changed by registration, password reset and profile updates.
// With the server's state file the students and the sign-ins are read from it
// over the seed at start and written to it whole after every change.
// A sign-in issues a random token; operations that need the login present it
// as the cookie "userId=<id>;<token key>=<token>;". Thread-safe.
class StudentAccounts
{
public:
    struct Student
    {
        int userId = 0;
        std::string phone;
        std::string areaCode;
        std::string areaName;
        std::string password;
        std::string nickName;
    };

    // The one instance of the server, seeded on first use.
    static StudentAccounts &instance(const ServerState &state);

    // The SMS code every phone receives.
    std::string smsCode() const;

    bool findByPhone(const std::string &phone, Student &out) const;
    bool findById(int userId, Student &out) const;
    // A new student with the next free user id.
    Student add(const std::string &phone, const std::string &password, const std::string &areaCode,
                const std::string &areaName);
    bool setPassword(const std::string &phone, const std::string &password);
    bool setNickName(int userId, const std::string &name);

    // Issues a new token for the user: `token` when not empty, else a random one.
    std::string signIn(int userId, const std::string &token = std::string());
    bool isSignedIn(int userId, const std::string &token) const;
    void signOut(int userId, const std::string &token);

    // The user id of the request's login cookie when it names a live sign-in.
    bool cookieUser(const httplib::Request &req, int &userId, std::string *token = nullptr) const;

    // A handler that answers the invalid-login failure unless the cookie names
    // a live sign-in; `handler` gets the signed-in user's id.
    using SignedInHandler = std::function<void(const httplib::Request &, httplib::Response &, int userId)>;
    std::function<void(const httplib::Request &, httplib::Response &)> requireLogin(SignedInHandler handler);

    static void replyInvalidLogin(httplib::Response &res);
    // A random token of 32 hexadecimal digits.
    static std::string newToken();

private:
    explicit StudentAccounts(const ServerState &state);
    void loadKept();
    // Writes the students and the sign-ins to the state file; m_mutex held.
    void keepLocked() const;

    mutable std::mutex m_mutex;
    std::string m_stateFile;
    std::string m_smsCode;
    std::map<int, Student> m_students;
    std::multimap<int, std::string> m_tokens;
};
