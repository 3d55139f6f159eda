// Analytics routes: the signed-in and the unauthenticated event paths. Every
// event the server accepts is kept in arrival order, for tests to read at
// GET /__analytics/events (cleared by POST /__analytics/clear). Failures on
// request come from scenarios on "/track", which answer before the route.
#include "Routes.h"
#include "ServerState.h"
#include "StudentAccounts.h"

#include <chrono>
#include <mutex>
#include <sstream>

namespace {
constexpr int kBadEvent = 10001;

std::mutex &eventsMutex()
{
    static std::mutex m;
    return m;
}

Json::Value &events()
{
    static Json::Value v(Json::arrayValue);
    return v;
}

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Stores the event of the request body (a JSON object naming its event) and
// answers success; anything else is refused with the parameter failure.
void accept(const httplib::Request &req, httplib::Response &res, int userId)
{
    Json::Value event;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(req.body);
    if (!Json::parseFromStream(builder, in, &event, &errors) || !event.isObject()
        || !event["eventName"].isString()) {
        ServerState::replyJson(res, ServerState::failEnvelope(kBadEvent, "事件无效|Invalid event"));
        return;
    }
    Json::Value stored(Json::objectValue);
    stored["path"] = req.path;
    stored["userId"] = userId;
    stored["cookie"] = req.get_header_value("Cookie");
    stored["receivedAt"] = Json::Int64(nowMs());
    stored["event"] = event;
    {
        std::lock_guard<std::mutex> lock(eventsMutex());
        events().append(stored);
    }
    ServerState::replyJson(res, ServerState::okEnvelope(Json::Value(Json::objectValue)));
}

RouteGroup analytics("analytics", [](ServerState &state) {
    StudentAccounts &accounts = StudentAccounts::instance(state);
    state.post("/track/addEvent",
               accounts.requireLogin([](const httplib::Request &req, httplib::Response &res, int userId) {
                   accept(req, res, userId);
               }));
    state.post("/track/nonAuthentic/addEvent",
               [](const httplib::Request &req, httplib::Response &res) { accept(req, res, 0); });

    state.get("/__analytics/events", [](const httplib::Request &, httplib::Response &res) {
        std::lock_guard<std::mutex> lock(eventsMutex());
        ServerState::replyJson(res, events());
    });
    state.post("/__analytics/clear", [](const httplib::Request &, httplib::Response &res) {
        {
            std::lock_guard<std::mutex> lock(eventsMutex());
            events() = Json::Value(Json::arrayValue);
        }
        ServerState::replyJson(res, ServerState::okEnvelope(Json::Value(Json::objectValue)));
    });
});
} // namespace
