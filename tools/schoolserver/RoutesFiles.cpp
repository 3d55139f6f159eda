// File downloads: GET /files/<name> serves <files folder>/<name> with
// Content-Length always sent. Range requests are answered 206 (or 416 past the
// end) unless the test asks otherwise. Per-request options come from the query
// or from a scenario's "options": ignoreRange (answer 200 with the whole file),
// rate (bytes per second), cutAfter (drop the connection after this many body
// bytes of this answer), rangeStart (answer a range request 206 from this byte
// instead of the one asked for, as a broken server or cache would).
#include "Routes.h"
#include "ServerState.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace {

struct FileOptions
{
    bool ignoreRange = false;
    long long rate = 0;
    long long cutAfter = -1;
    long long rangeStart = -1;
};

FileOptions optionsFor(const httplib::Request &req, const Json::Value &scenario)
{
    FileOptions o;
    auto num = [&](const char *key, long long dflt) -> long long {
        if (scenario.isMember(key) && scenario[key].isNumeric())
            return scenario[key].asInt64();
        if (req.has_param(key))
            return std::atoll(req.get_param_value(key).c_str());
        return dflt;
    };
    o.ignoreRange = num("ignoreRange", 0) != 0
        || (scenario.isMember("ignoreRange") && scenario["ignoreRange"].isBool()
            && scenario["ignoreRange"].asBool());
    o.rate = num("rate", 0);
    o.cutAfter = num("cutAfter", -1);
    o.rangeStart = num("rangeStart", -1);
    return o;
}

RouteGroup files("files", [](ServerState &state) {
    state.get(R"(/files/(.+))", [&state](const httplib::Request &req, httplib::Response &res) {
        // The route answers ranges itself (or ignores them, as a careless
        // server would); httplib must not slice any answer, error pages
        // included, a second time.
        const httplib::Ranges ranges = req.ranges;
        const_cast<httplib::Request &>(req).ranges.clear();
        const std::string name = req.matches[1];
        if (name.find("..") != std::string::npos) {
            res.status = 404;
            return;
        }
        const std::string path = state.filesDir() + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            ServerState::replyJson(res, ServerState::failEnvelope(404, "no such file"), 404);
            return;
        }
        const long long size = st.st_size;
        const FileOptions o = optionsFor(req, ServerState::scenarioOptions(req));

        long long start = 0;
        long long end = size - 1;
        if (!ranges.empty() && !o.ignoreRange) {
            const auto &r = ranges.front();
            start = r.first < 0 ? (r.second < 0 ? 0 : size - r.second) : r.first;
            end = r.first >= 0 && r.second >= 0 ? std::min<long long>(r.second, size - 1) : size - 1;
            if (o.rangeStart >= 0 && o.rangeStart < size) {
                start = o.rangeStart;
                end = size - 1;
            }
            if (start >= size || start > end) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(size));
                res.set_content("", "text/plain");
                return;
            }
            res.status = 206;
            res.set_header("Content-Range",
                           "bytes " + std::to_string(start) + "-" + std::to_string(end) + "/"
                               + std::to_string(size));
        } else {
            res.status = 200;
        }
        res.set_header("Accept-Ranges", "bytes");
        const long long length = end - start + 1;
        auto file = std::shared_ptr<FILE>(std::fopen(path.c_str(), "rb"), [](FILE *f) {
            if (f)
                std::fclose(f);
        });
        if (!file) {
            res.status = 500;
            return;
        }
        const auto began = std::chrono::steady_clock::now();
        res.set_content_provider(
            static_cast<size_t>(length), "application/octet-stream",
            [file, start, o, began](size_t offset, size_t, httplib::DataSink &sink) {
                if (o.cutAfter >= 0 && static_cast<long long>(offset) >= o.cutAfter)
                    return false;
                char buf[64 * 1024];
                size_t want = sizeof(buf);
                if (o.rate > 0)
                    want = std::min<size_t>(want, std::max<long long>(o.rate / 10, 1));
                if (o.cutAfter >= 0)
                    want = std::min<size_t>(want,
                                            static_cast<size_t>(o.cutAfter - static_cast<long long>(offset)));
                if (std::fseek(file.get(), start + static_cast<long long>(offset), SEEK_SET) != 0)
                    return false;
                const size_t n = std::fread(buf, 1, want, file.get());
                if (n == 0)
                    return false;
                if (o.rate > 0) {
                    // Pace the stream: never ahead of rate bytes per second.
                    const auto due = began + std::chrono::microseconds((offset + n) * 1000000ull / o.rate);
                    std::this_thread::sleep_until(due);
                }
                return sink.write(buf, n);
            });
    });
});

} // namespace
