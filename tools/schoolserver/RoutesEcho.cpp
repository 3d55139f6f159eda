// The echo route: answers the envelope with what it received, for the
// request-framing tests.
#include "Routes.h"
#include "ServerState.h"

namespace {
RouteGroup echo("echo", [](ServerState &state) {
    auto answer = [](const httplib::Request &req, httplib::Response &res) {
        ServerState::replyJson(res, ServerState::okEnvelope(ServerState::requestToJson(req)));
    };
    state.get(R"(/echo(/.*)?)", answer);
    state.post(R"(/echo(/.*)?)", answer);
    state.put(R"(/echo(/.*)?)", answer);
    state.del(R"(/echo(/.*)?)", answer);
});
} // namespace
