// Control routes for tests: scenarios, the capture of received requests and
// the count of connections. They live under "/__" and are never captured.
#include "Routes.h"
#include "ServerState.h"

#include <sstream>

namespace {
// Turns JSON posted by a test into scenarios on the shared ServerState, and gives back or clears
// what that state has gathered. A posted body goes through parseJson, then scenarioFrom for each
// object, then addScenario in array order. Nothing is stored here: each route works on the state
// passed in at registration.
bool parseJson(const std::string &text, Json::Value &out)
{
    Json::CharReaderBuilder b;
    std::string errs;
    std::istringstream in(text);
    return Json::parseFromStream(b, in, &out, &errs);
}

Scenario scenarioFrom(const Json::Value &v)
{
    Scenario s;
    s.method = v.get("method", "").asString();
    s.pathPrefix = v.get("path", "/").asString();
    s.times = v.get("times", -1).asInt();
    s.delayMs = v.get("delayMs", 0).asInt();
    s.status = v.get("status", 0).asInt();
    // hasBody keeps a body that was given but is empty apart from no body at all. A text body is
    // taken as it stands, so "abc" gets no quotes, while other values become their JSON text.
    if (v.isMember("body")) {
        s.hasBody = true;
        s.body = v["body"].isString() ? v["body"].asString() : ServerState::toJson(v["body"]);
    }
    s.contentType = v.get("contentType", "application/json").asString();
    // A code of 0 can be asked for, so hasCode records its presence; tips_message is read only
    // together with a code.
    if (v.isMember("code")) {
        s.hasCode = true;
        s.code = v["code"].asInt();
        s.tipsMessage = v.get("tips_message", "").asString();
    }
    s.cut = v.get("cut", false).asBool();
    s.cutAfter = v.get("cutAfter", 0).asUInt64();
    s.location = v.get("location", "").asString();
    s.options = v.get("options", Json::Value());
    return s;
}

RouteGroup control("control", [](ServerState &state) {
    // Body: one scenario object or an array of them.
    state.post("/__scenario", [&state](const httplib::Request &req, httplib::Response &res) {
        Json::Value v;
        // Text that does not parse gets a bare 400 and adds no scenario.
        if (!parseJson(req.body, v)) {
            res.status = 400;
            return;
        }
        if (v.isArray()) {
            for (const auto &one : v)
                state.addScenario(scenarioFrom(one));
        } else {
            state.addScenario(scenarioFrom(v));
        }
        ServerState::replyJson(res, ServerState::okEnvelope(Json::objectValue));
    });
    state.post("/__reset", [&state](const httplib::Request &, httplib::Response &res) {
        state.clearScenarios();
        state.clearCaptured();
        ServerState::replyJson(res, ServerState::okEnvelope(Json::objectValue));
    });
    state.get("/__captured", [&state](const httplib::Request &req, httplib::Response &res) {
        ServerState::replyJson(res, state.captured(req.get_param_value("path")));
    });
    state.get("/__connections", [&state](const httplib::Request &, httplib::Response &res) {
        Json::Value v;
        v["connections"] = Json::UInt64(state.connectionCount());
        ServerState::replyJson(res, v);
    });
});
} // namespace
