#pragma once

#include <httplib.h>
#include <json/json.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ServerState;

// Reading the seed payloads of the data folder as the routes hand them out:
// the placeholder {{server}} becomes this server's base address ({{http}} its
// plain-HTTP address), and the
// lesson times are moved by one fixed shift (taken when the server starts) so
// that the demo timetable lies around the present.
namespace SeedData {

// "http://127.0.0.1:<port>" (or https) as the request came in.
std::string selfUrl(const httplib::Request &req);

// The plain-HTTP base address ("http://<host>:<port>"), named by the
// placeholder {{http}} whatever scheme a request came in by: pictures, sounds
// and pages that carry no token, which Qt's own network, GStreamer and the
// browser engine load without the test authority. Set once by main after
// the plain server is bound; until then {{http}} falls back to selfUrl.
void setPlainHttpBase(const std::string &base);
std::string plainHttpBase(const httplib::Request &req);

// The shift applied to every time of the seed data: now minus the seed's
// current_timestamp, in whole minutes; fixed for the life of the server.
int64_t timeShift(const ServerState &state);

// A JSON file of the data folder, with the placeholder and times applied; null
// when the file is missing or not JSON.
Json::Value load(const ServerState &state, const std::string &relative, const httplib::Request &req);

// Every lesson object (one holding `course_id`) of a timetable, in order.
void forEachCourse(const Json::Value &timetable, const std::function<void(const Json::Value &)> &visit);
// The first lesson that `match` accepts; null when none.
Json::Value findCourse(const Json::Value &timetable, const std::function<bool(const Json::Value &)> &match);

// Parameter checks shared by the routes: true when every name is present
// (query or form field); otherwise the reply is the parameter failure.
bool requireParams(const httplib::Request &req, httplib::Response &res,
                   const std::vector<const char *> &names);

// The reply of a lesson that the server does not know.
void replyUnknownCourse(httplib::Response &res);

// A query parameter, or else a form field (multipart forms arrive as parts);
// empty when neither is there.
std::string param(const httplib::Request &req, const char *name);

// Integer value of a query or form parameter; `fallback` when absent or not a
// number.
long long paramInt(const httplib::Request &req, const char *name, long long fallback = 0);

} // namespace SeedData
