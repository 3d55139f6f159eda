// The pages and pictures of the sign-in and account screens:
// GET /protocol.html (the registration agreement, pages/protocol.html) and
// GET /static/<path>, the static content host of the host data, served from
// the data folder's static/ (the course-purchase QR picture lies at
// static/mp/images/qr_buy_course.jpg). The self-test page is the pages
// route's /pages/selftest. Only files inside those folders are served.
#include "Routes.h"
#include "ServerState.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const char *contentTypeOf(const std::filesystem::path &file)
{
    const std::string ext = file.extension().string();
    if (ext == ".html")
        return "text/html; charset=utf-8";
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".svg")
        return "image/svg+xml";
    return "application/octet-stream";
}

// Serves `relative` below `root`, or 404.
void serveFile(const std::string &root, const std::string &relative, httplib::Response &res)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::path(root), ec);
    const fs::path file = fs::weakly_canonical(fs::path(root) / relative, ec);
    const std::string baseText = base.string() + "/";
    if (ec || file.string().compare(0, baseText.size(), baseText) != 0 || !fs::is_regular_file(file, ec)) {
        ServerState::replyJson(res, ServerState::failEnvelope(404, "not found"), 404);
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    res.status = 200;
    res.set_content(content.str(), contentTypeOf(file));
}

RouteGroup accountPages("accountpages", [](ServerState &state) {
    state.get("/protocol.html", [&state](const httplib::Request &, httplib::Response &res) {
        serveFile(state.pagesDir(), "protocol.html", res);
    });
    state.get(R"(/static/(.+))", [&state](const httplib::Request &req, httplib::Response &res) {
        serveFile(state.dataDir() + "/static", req.matches[1], res);
    });
});

} // namespace
