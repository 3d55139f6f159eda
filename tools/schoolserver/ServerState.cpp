/*
 * Puts one wrapper around the routes of a test HTTP server: a request is recorded, matched against
 * the canned scenarios and, unless a scenario answers it, passed to the route's handler.
 * RouteGroup objects enlist their functions, and registerAllRouteGroups runs them so that they can
 * bind routes. Routes are bound only on servers already in m_servers, so addServer has to come
 * first. handle() is the common path, which postForm enters after reading the body itself. m_mutex
 * guards scenarios, captures and connections; matched options and form part names are thread-local
 * and belong to the request being handled.
 */
#include "ServerState.h"
#include "Routes.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {
// A local static exists from the first call on, so RouteGroup objects built during static
// initialization can use the list whatever order the source files are initialized in.
std::vector<std::pair<const char *, RouteGroupFn>> &groups()
{
    static std::vector<std::pair<const char *, RouteGroupFn>> g;
    return g;
}

// Handlers run synchronously on the pool thread that matched the scenario.
thread_local Json::Value t_scenarioOptions;
// Part names of the form being handled on this thread, in the order sent.
thread_local std::vector<std::string> t_formPartOrder;

// A string shorter than the prefix compares unequal, and an empty prefix matches everything: a
// scenario without pathPrefix fits any path, and captured("") returns the whole capture.
bool startsWith(const std::string &s, const std::string &prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}
} // namespace

RouteGroup::RouteGroup(const char *name, RouteGroupFn fn)
{
    // Only the name's pointer is stored, so the text must live as long as the list; a string
    // literal does.
    groups().emplace_back(name, fn);
}

void registerAllRouteGroups(ServerState &state)
{
    // Groups run in the order they were constructed. Across source files that order is not fixed,
    // so a group must not rely on another having run before it.
    for (auto &g : groups())
        g.second(state);
}

// The two folders are built from m_dataDir because dataDir has been moved from by then. This needs
// m_dataDir to stay declared before them in the class.
ServerState::ServerState(std::string dataDir)
    : m_dataDir(std::move(dataDir))
    , m_filesDir(m_dataDir + "/files")
    , m_pagesDir(m_dataDir + "/pages")
{
}

const Json::Value &ServerState::scenarioOptions(const httplib::Request &)
{
    // The reference is to this thread's variable, which the next request on the thread overwrites.
    // Copy the value to use it later or on another thread.
    return t_scenarioOptions;
}

void ServerState::get(const std::string &pattern, Handler handler)
{
    registerRoute("GET", pattern, std::move(handler));
}
void ServerState::post(const std::string &pattern, Handler handler)
{
    registerRoute("POST", pattern, std::move(handler));
}
void ServerState::put(const std::string &pattern, Handler handler)
{
    registerRoute("PUT", pattern, std::move(handler));
}
void ServerState::del(const std::string &pattern, Handler handler)
{
    registerRoute("DELETE", pattern, std::move(handler));
}

void ServerState::postForm(const std::string &pattern, Handler handler, Handler observer)
{
    // The lambda holds this, so the ServerState must outlive the servers it registers on.
    auto wrapped = [this, handler, observer](const httplib::Request &req, httplib::Response &res,
                                             const httplib::ContentReader &reader) {
        // req is const and arrives with its body unread, so the body or the parts are gathered in
        // a copy, which then stands in for the request.
        httplib::Request full = req;
        // Pool threads are reused: without this the names of an earlier form would still be
        // listed.
        t_formPartOrder.clear();
        if (req.is_multipart_form_data()) {
            httplib::MultipartFormDataMap::iterator current = full.files.end();
            reader(
                [&](const httplib::MultipartFormData &part) {
                    // A repeated part name is listed twice here and also gets two entries in
                    // files, each with its own content.
                    t_formPartOrder.push_back(part.name);
                    current = full.files.emplace(part.name, part);
                    return true;
                },
                [&](const char *data, size_t length) {
                    // Content may arrive in several pieces; each goes to the part whose header
                    // came last.
                    if (current != full.files.end())
                        current->second.content.append(data, length);
                    return true;
                });
        } else {
            reader([&](const char *data, size_t length) {
                full.body.append(data, length);
                return true;
            });
        }
        // Called ahead of handle(), hence before the capture and before any scenario delay.
        if (observer)
            observer(full, res);
        handle(full, res, handler);
    };
    for (auto *server : m_servers)
        server->Post(pattern, wrapped);
}

const std::vector<std::string> &ServerState::formPartOrder()
{
    return t_formPartOrder;
}

// Binds one shared wrapper on each known server. A method other than the four named here binds
// nothing.
void ServerState::registerRoute(const std::string &method, const std::string &pattern, Handler handler)
{
    auto wrapped
        = [this, handler](const httplib::Request &req, httplib::Response &res) { handle(req, res, handler); };
    for (auto *server : m_servers) {
        if (method == "GET")
            server->Get(pattern, wrapped);
        else if (method == "POST")
            server->Post(pattern, wrapped);
        else if (method == "PUT")
            server->Put(pattern, wrapped);
        else if (method == "DELETE")
            server->Delete(pattern, wrapped);
    }
}

void ServerState::handle(const httplib::Request &req, httplib::Response &res, const Handler &handler)
{
    // Paths under "/__" are neither captured nor matched, so a control call cannot use up a
    // scenario meant for a route. Their connections still count.
    const bool control = startsWith(req.path, "/__");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Address and port stand for one TCP connection: three requests kept alive on the same
        // client port leave a single entry in the set.
        m_connections.insert(req.remote_addr + ":" + std::to_string(req.remote_port));
        if (!control)
            m_captured.append(requestToJson(req));
    }
    Scenario s;
    // Reset for control requests too, so that options from this thread's previous request never
    // reach a handler.
    t_scenarioOptions = Json::Value();
    if (!control && takeScenario(req, s)) {
        t_scenarioOptions = s.options;
        // The wait happens without m_mutex held, so requests on other threads are not delayed with
        // it.
        if (s.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(s.delayMs));
        // A delay, options or location alone do not answer; the route's handler still runs. A
        // status alone answers with an empty body.
        const bool answers = s.status || s.hasBody || s.hasCode || s.cut;
        if (answers) {
            // A code wins over a given body, and filler is used only for a cut with neither. The
            // filler is longer than what gets sent: cutAfter 100 gives max(200, 1024) = 1024
            // bytes, cutAfter 2000 gives 4000.
            std::string body;
            std::string type = s.contentType;
            if (s.hasCode)
                body = toJson(failEnvelope(s.code, s.tipsMessage));
            else if (s.hasBody)
                body = s.body;
            else if (s.cut)
                body = std::string(std::max<size_t>(s.cutAfter * 2, 1024), 'x');
            res.status = s.status ? s.status : 200;
            if (!s.location.empty())
                res.set_header("Location", s.location);
            if (s.cut) {
                const size_t total = body.size();
                const size_t cutAfter = s.cutAfter;
                // httplib calls the provider after handle() has returned, so it owns a copy of the
                // body. The full size is announced: with 1024 announced and 100 sent, the client
                // sees a reply that ends too early.
                res.set_content_provider(total, type,
                                         [body, cutAfter](size_t offset, size_t, httplib::DataSink &sink) {
                                             if (offset < cutAfter)
                                                 sink.write(body.data() + offset, cutAfter - offset);
                                             return false; // the connection is dropped here
                                         });
            } else {
                res.set_content(body, type.c_str());
            }
            return;
        }
    }
    handler(req, res);
}

// The first match in the order added wins, so an older scenario hides a newer one for the same
// requests until it is used up or cleared.
bool ServerState::takeScenario(const httplib::Request &req, Scenario &out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_scenarios.begin(); it != m_scenarios.end(); ++it) {
        if (!it->method.empty() && it->method != req.method)
            continue;
        if (!startsWith(req.path, it->pathPrefix))
            continue;
        // Copied before the count changes, since erase() destroys the entry. With times = 2 the
        // first match leaves 1 and the second removes it; zero or a negative count is never used
        // up.
        out = *it;
        if (it->times > 0 && --it->times == 0)
            m_scenarios.erase(it);
        return true;
    }
    return false;
}

void ServerState::addScenario(const Scenario &s)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scenarios.push_back(s);
}

void ServerState::clearScenarios()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scenarios.clear();
}

Json::Value ServerState::captured(const std::string &pathPrefix) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Json::Value out = Json::arrayValue;
    for (const auto &r : m_captured)
        if (startsWith(r["path"].asString(), pathPrefix))
            out.append(r);
    return out;
}

// Connections are forgotten along with the requests, so one that is still open counts again at its
// next request.
void ServerState::clearCaptured()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_captured = Json::arrayValue;
    m_connections.clear();
}

size_t ServerState::connectionCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections.size();
}

std::string ServerState::readData(const std::string &relative) const
{
    // Any name containing ".." gives the same empty result as a missing file, even when the dots
    // are part of a longer name.
    if (relative.find("..") != std::string::npos)
        return {};
    std::ifstream in(m_dataDir + "/" + relative, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Json::Value ServerState::requestToJson(const httplib::Request &req)
{
    Json::Value r;
    r["method"] = req.method;
    r["path"] = req.path;
    // The query is kept raw, as sent after the first '?', while params below holds the parsed
    // values.
    const auto q = req.target.find('?');
    r["query"] = q == std::string::npos ? std::string() : req.target.substr(q + 1);
    r["target"] = req.target;
    Json::Value headers(Json::objectValue);
    for (const auto &h : req.headers) {
        // Header names are case-insensitive: the capture keys them in lower case.
        std::string name = h.first;
        for (auto &c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (headers.isMember(name))
            headers[name] = headers[name].asString() + ", " + h.second;
        else
            headers[name] = h.second;
    }
    r["headers"] = headers;
    r["cookie"] = req.get_header_value("Cookie");
    r["contentType"] = req.get_header_value("Content-Type");
    Json::Value params(Json::objectValue);
    // A repeated parameter keeps only its last value here; the raw query still shows them all.
    for (const auto &p : req.params)
        params[p.first] = p.second;
    r["params"] = params;
    Json::Value parts(Json::objectValue);
    for (const auto &f : req.files) {
        Json::Value part;
        part["filename"] = f.second.filename;
        part["contentType"] = f.second.content_type;
        part["size"] = Json::UInt64(f.second.content.size());
        // Parts with a file name are recorded by size only, which keeps uploads out of the
        // capture; plain fields keep their value.
        if (f.second.filename.empty())
            part["value"] = f.second.content;
        parts[f.first] = part;
    }
    r["parts"] = parts;
    if (!req.is_multipart_form_data()) {
        r["body"] = req.body;
        Json::Value json;
        Json::CharReaderBuilder b;
        std::string errs;
        std::istringstream in(req.body);
        // The parsed form is added only for a JSON content type and a body that parses, so a
        // missing "json" key beside "body" tells a test that one of the two failed.
        if (req.get_header_value("Content-Type").find("json") != std::string::npos
            && Json::parseFromStream(b, in, &json, &errs))
            r["json"] = json;
    }
    return r;
}

std::string ServerState::toJson(const Json::Value &v)
{
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    w["emitUTF8"] = true;
    return Json::writeString(w, v);
}

void ServerState::replyJson(httplib::Response &res, const Json::Value &v, int status)
{
    res.status = status;
    res.set_content(toJson(v), "application/json;charset=UTF-8");
}

Json::Value ServerState::okEnvelope(const Json::Value &result)
{
    Json::Value v;
    v["code"] = 0;
    v["result"] = result;
    return v;
}

Json::Value ServerState::failEnvelope(int code, const std::string &tips)
{
    Json::Value v;
    v["code"] = code;
    // Typed as an object so that without tips the result is {} and not null.
    Json::Value result(Json::objectValue);
    if (!tips.empty())
        result["tips_message"] = tips;
    v["result"] = result;
    return v;
}
