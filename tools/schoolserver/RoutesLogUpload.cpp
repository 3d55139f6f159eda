// The log and crash report upload: POST /corvale/log/upload (a double slash in
// front is the same route: a host given with a trailing "/") answers
// {"code":0} unless a scenario says otherwise. Every upload is recorded for
// the tests at the control routes:
//   GET  /__logupload              the records: path, headers (lower-case
//                                  names), part names in order, values of the
//                                  parts without a file name, the file part's
//                                  file name and size, whether its bytes are kept
//   GET  /__logupload/file?index=N the file part's bytes of record N
//   POST /__logupload/reset        forgets the records
#include "Routes.h"
#include "ServerState.h"

#include <cctype>
#include <mutex>
#include <vector>

namespace {
// Bytes of larger files are not kept: a benchmark's archive would only fill memory.
constexpr size_t kKeptBytesLimit = 64 * 1024 * 1024;

struct Upload
{
    Json::Value record;
    std::string bytes;
};

std::mutex g_mutex;
std::vector<Upload> g_uploads;

Upload recordOf(const httplib::Request &req)
{
    Upload upload;
    Json::Value &r = upload.record;
    r["path"] = req.path;
    Json::Value headers(Json::objectValue);
    for (const auto &h : req.headers) {
        std::string name = h.first;
        for (auto &c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        headers[name] = headers.isMember(name) ? headers[name].asString() + ", " + h.second : h.second;
    }
    r["headers"] = headers;
    Json::Value parts(Json::arrayValue);
    for (const std::string &name : ServerState::formPartOrder())
        parts.append(name);
    r["parts"] = parts;
    Json::Value values(Json::objectValue);
    r["filename"] = Json::Value();
    r["size"] = 0;
    r["bytesKept"] = false;
    for (const auto &f : req.files) {
        if (f.second.filename.empty()) {
            values[f.first] = f.second.content;
            continue;
        }
        if (f.first != "file")
            continue;
        r["filename"] = f.second.filename;
        r["size"] = Json::UInt64(f.second.content.size());
        if (f.second.content.size() <= kKeptBytesLimit) {
            upload.bytes = f.second.content;
            r["bytesKept"] = true;
        }
    }
    r["values"] = values;
    return upload;
}

RouteGroup logUpload("logupload", [](ServerState &state) {
    state.postForm(R"(/+corvale/log/upload)",
                   [](const httplib::Request &, httplib::Response &res) {
                       res.set_content(R"({"code":0})", "application/json;charset=UTF-8");
                   },
                   [](const httplib::Request &req, httplib::Response &) {
                       Upload upload = recordOf(req);
                       std::lock_guard<std::mutex> lock(g_mutex);
                       g_uploads.push_back(std::move(upload));
                   });
    state.get("/__logupload", [](const httplib::Request &, httplib::Response &res) {
        Json::Value all(Json::arrayValue);
        std::lock_guard<std::mutex> lock(g_mutex);
        for (const Upload &u : g_uploads)
            all.append(u.record);
        ServerState::replyJson(res, all);
    });
    state.get("/__logupload/file", [](const httplib::Request &req, httplib::Response &res) {
        const size_t index = std::strtoul(req.get_param_value("index").c_str(), nullptr, 10);
        std::lock_guard<std::mutex> lock(g_mutex);
        if (index >= g_uploads.size()) {
            res.status = 404;
            return;
        }
        res.set_content(g_uploads[index].bytes, "application/zip");
    });
    state.post("/__logupload/reset", [](const httplib::Request &, httplib::Response &res) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_uploads.clear();
        ServerState::replyJson(res, ServerState::okEnvelope(Json::objectValue));
    });
});
} // namespace
