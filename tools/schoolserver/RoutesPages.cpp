// Web pages: GET /pages/<path> serves <pages folder>/<path> with the content
// type of its extension; a path without an extension is the HTML page
// <path>.html ("/pages/guide" is guide.html, "/pages/stagetest/1" is
// stagetest/1.html). A missing page is 404 with a small HTML body. Only files
// inside the pages folder are served.
#include "Routes.h"
#include "ServerState.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const char *contentTypeFor(const std::string &extension)
{
    static const std::pair<const char *, const char *> types[] = {
        { ".html", "text/html; charset=utf-8" },
        { ".htm", "text/html; charset=utf-8" },
        { ".js", "text/javascript; charset=utf-8" },
        { ".css", "text/css; charset=utf-8" },
        { ".json", "application/json" },
        { ".txt", "text/plain; charset=utf-8" },
        { ".svg", "image/svg+xml" },
        { ".png", "image/png" },
        { ".jpg", "image/jpeg" },
        { ".jpeg", "image/jpeg" },
        { ".gif", "image/gif" },
        { ".ico", "image/x-icon" },
        { ".mp3", "audio/mpeg" },
        { ".wav", "audio/wav" },
        { ".mp4", "video/mp4" },
        { ".webm", "video/webm" },
        { ".woff", "font/woff" },
        { ".woff2", "font/woff2" },
    };
    for (const auto &t : types) {
        if (extension == t.first)
            return t.second;
    }
    return "application/octet-stream";
}

void notFound(httplib::Response &res, const std::string &path)
{
    res.status = 404;
    std::string shown;
    for (char c : path) // no markup from the request in the page
        shown += (c == '<' || c == '>' || c == '&' || c == '"') ? '_' : c;
    res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Not found</title></head>"
                    "<body><h1>404 Not found</h1><p>/pages/"
                        + shown + "</p></body></html>",
                    "text/html; charset=utf-8");
}

RouteGroup pages("pages", [](ServerState &state) {
    state.get(R"(/pages/(.+))", [&state](const httplib::Request &req, httplib::Response &res) {
        namespace fs = std::filesystem;
        const std::string name = req.matches[1];
        fs::path relative(name);
        if (!relative.has_extension())
            relative += ".html";
        std::error_code ec;
        const fs::path root = fs::weakly_canonical(fs::path(state.pagesDir()), ec);
        const fs::path file = fs::weakly_canonical(fs::path(state.pagesDir()) / relative, ec);
        const std::string rootText = root.string() + "/";
        if (ec || file.string().compare(0, rootText.size(), rootText) != 0
            || !fs::is_regular_file(file, ec)) {
            notFound(res, name);
            return;
        }
        std::ifstream in(file, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        if (!in && !in.eof()) {
            res.status = 500;
            return;
        }
        res.status = 200;
        res.set_content(content.str(), contentTypeFor(relative.extension().string()));
    });
});

} // namespace
