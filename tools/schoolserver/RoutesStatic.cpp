// The school's static file host: GET /static/<name> serves <data>/static/<name>
// (the booking QR picture and other small files the client shows).
#include "Routes.h"
#include "ServerState.h"

namespace {

std::string contentTypeOf(const std::string &name)
{
    auto endsWith = [&name](const char *suffix) {
        const std::string s(suffix);
        return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    if (endsWith(".png"))
        return "image/png";
    if (endsWith(".json"))
        return "application/json";
    return "application/octet-stream";
}

RouteGroup staticHost("static", [](ServerState &state) {
    state.get(R"(/static/(.+))", [&state](const httplib::Request &req, httplib::Response &res) {
        const std::string name = req.matches[1];
        // readData refuses "..": nothing outside the static folder is served.
        const std::string body = state.readData("static/" + name);
        if (body.empty()) {
            res.status = 404;
            return;
        }
        res.set_content(body, contentTypeOf(name));
    });
});
} // namespace
