#pragma once

#include <httplib.h>
#include <json/json.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// A canned answer a test asks for: it applies to the next `times` requests whose
// path starts with `pathPrefix` (and whose method matches, when one is given).
struct Scenario
{
    std::string method; // empty: any
    std::string pathPrefix;
    int times = -1; // -1: every matching request
    int delayMs = 0; // wait before answering (then the route answers unless more is set)
    int status = 0; // 0: keep the route's status
    bool hasBody = false; // replace the body with `body` / `contentType`
    std::string body;
    std::string contentType = "application/json";
    bool hasCode = false; // answer {"code": code, "result": {"tips_message": tips}}
    int code = 0;
    std::string tipsMessage;
    bool cut = false; // announce the body, send `cutAfter` bytes, then drop the connection
    size_t cutAfter = 0;
    std::string location; // sent as the Location header (with a 3xx `status`, a redirect)
    Json::Value options; // handed to the route (see scenarioOptions) when nothing above answers
};

// What every route shares: the seed folder, scenarios, the capture of every
// request and the count of TCP connections seen. Thread-safe: httplib runs
// handlers on its pool threads.
class ServerState
{
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    explicit ServerState(std::string dataDir);

    const std::string &dataDir() const { return m_dataDir; }
    // Folder served under /files/ (default: <data>/files).
    const std::string &filesDir() const { return m_filesDir; }
    void setFilesDir(const std::string &dir) { m_filesDir = dir; }
    // Folder served under /pages/ (default: <data>/pages).
    const std::string &pagesDir() const { return m_pagesDir; }
    void setPagesDir(const std::string &dir) { m_pagesDir = dir; }
    // File in which the sign-ins and the changed students are kept across
    // runs (empty: kept in memory only). Before the route groups register.
    const std::string &stateFile() const { return m_stateFile; }
    void setStateFile(const std::string &file) { m_stateFile = file; }

    // Options of the scenario that matched the request being handled on this
    // thread; null when none did.
    static const Json::Value &scenarioOptions(const httplib::Request &req);

    // Registers a route on every server (plain and TLS). The wrapper captures the
    // request and applies any scenario before calling the handler.
    void get(const std::string &pattern, Handler handler);
    void post(const std::string &pattern, Handler handler);
    void put(const std::string &pattern, Handler handler);
    void del(const std::string &pattern, Handler handler);
    // A POST route whose multipart form is read part by part before the
    // wrapper runs: the handler finds the parts in req.files as usual and their
    // names in the order sent through formPartOrder(). `observer` (optional)
    // sees every request of the route, also those a scenario answers.
    void postForm(const std::string &pattern, Handler handler, Handler observer = nullptr);
    static const std::vector<std::string> &formPartOrder();

    // Replies go out without Nagle's delay: a reply's head and body are
    // separate writes, and clients on loopback would otherwise wait for the
    // delayed acknowledgement of the head (about 40 ms per request).
    void addServer(httplib::Server *server)
    {
        server->set_tcp_nodelay(true);
        m_servers.push_back(server);
    }

    void addScenario(const Scenario &s);
    void clearScenarios();
    Json::Value captured(const std::string &pathPrefix) const;
    void clearCaptured();
    size_t connectionCount() const;

    // Reads a file of the seed folder; empty when missing.
    std::string readData(const std::string &relative) const;

    // Per-route JSON state that route groups keep (users, events, ...).
    std::mutex &dataMutex() { return m_dataMutex; }

    static Json::Value requestToJson(const httplib::Request &req);
    static std::string toJson(const Json::Value &v);
    static void replyJson(httplib::Response &res, const Json::Value &v, int status = 200);
    static Json::Value okEnvelope(const Json::Value &result);
    static Json::Value failEnvelope(int code, const std::string &tips);

private:
    void registerRoute(const std::string &method, const std::string &pattern, Handler handler);
    void handle(const httplib::Request &req, httplib::Response &res, const Handler &handler);
    bool takeScenario(const httplib::Request &req, Scenario &out);

    std::string m_dataDir;
    std::string m_filesDir;
    std::string m_pagesDir;
    std::string m_stateFile;
    std::vector<httplib::Server *> m_servers;
    mutable std::mutex m_mutex;
    std::vector<Scenario> m_scenarios;
    Json::Value m_captured = Json::arrayValue;
    std::set<std::string> m_connections;
    std::mutex m_dataMutex;
};
