/*
 * Turns seed files into payloads and gives the routes their shared parameter checks. load works in
 * a fixed order: it reads the text, puts the addresses in place of the placeholders, parses, and
 * then moves the times. The shift is worked out on the first call of timeShift and the plain base
 * is kept behind a mutex, so both are shared by all requests. forEachCourse walks a timetable of
 * any nesting, and findCourse is built on it.
 */
#include "SeedData.h"

#include "ServerState.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace SeedData {

namespace {
constexpr const char *kPlaceholder = "{{server}}";
constexpr const char *kHttpPlaceholder = "{{http}}";
constexpr int64_t kMinuteMs = 60 * 1000;

// The members of the seed payloads that hold times in milliseconds.
bool isTimeMember(const std::string &name)
{
    // Names must match exactly: a time member not listed here keeps the seed's date while the
    // others move.
    return name == "current_timestamp" || name == "class_start_time" || name == "class_end_time"
        || name == "unlock_time";
}

void shiftTimes(Json::Value &value, int64_t shift)
{
    if (value.isObject()) {
        // getMemberNames returns a copy of the names, so members can be changed during the loop.
        for (const std::string &name : value.getMemberNames()) {
            Json::Value &member = value[name];
            // Going through double accepts whole and fractional numbers. Present-day milliseconds,
            // about 1.7e12, lie far below 2^53, so nothing is lost.
            if (isTimeMember(name) && member.isNumeric())
                member = Json::Int64(static_cast<int64_t>(member.asDouble()) + shift);
            else
                shiftTimes(member, shift);
        }
    } else if (value.isArray()) {
        for (Json::Value &element : value)
            shiftTimes(element, shift);
    }
}

bool parse(const std::string &text, Json::Value &out)
{
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &out, &errors);
}

std::mutex &plainBaseMutex()
{
    // Created on first use, so it is ready even if another file's global objects call in before
    // main.
    static std::mutex mutex;
    return mutex;
}

std::string &plainBase()
{
    static std::string base;
    return base;
}

void replaceAll(std::string &text, const std::string &from, const std::string &to)
{
    // The search goes on behind the inserted text, so a replacement that contains the placeholder
    // cannot loop. The text searched for must not be empty, as that would match without end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
} // namespace

std::string selfUrl(const httplib::Request &req)
{
    return std::string(req.ssl ? "https://" : "http://") + req.local_addr + ":"
        + std::to_string(req.local_port);
}

void setPlainHttpBase(const std::string &base)
{
    std::lock_guard<std::mutex> lock(plainBaseMutex());
    plainBase() = base;
}

std::string plainHttpBase(const httplib::Request &req)
{
    {
        // The string is copied while the lock is held; the block then releases it before selfUrl
        // runs.
        std::lock_guard<std::mutex> lock(plainBaseMutex());
        if (!plainBase().empty())
            return plainBase();
    }
    return selfUrl(req);
}

int64_t timeShift(const ServerState &state)
{
    static std::once_flag once;
    static int64_t shift = 0;
    // Threads that arrive during the first call wait for it, and later calls get the same shift
    // whatever state they pass.
    std::call_once(once, [&state] {
        Json::Value timetable;
        // Without a usable timestamp the shift stays 0 for good, since call_once does not run
        // again after a normal return.
        if (!parse(state.readData("timetable.json"), timetable)
            || !timetable["current_timestamp"].isNumeric())
            return;
        const int64_t seedNow = static_cast<int64_t>(timetable["current_timestamp"].asDouble());
        const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        // Division drops the part below a minute: a gap of 150500 ms gives 120000. Seed times thus
        // keep their seconds within the minute.
        shift = (now - seedNow) / kMinuteMs * kMinuteMs;
    });
    return shift;
}

Json::Value load(const ServerState &state, const std::string &relative, const httplib::Request &req)
{
    std::string text = state.readData(relative);
    if (text.empty())
        return Json::Value();
    // Done on the raw text, so a placeholder also works inside a longer string. The addresses go
    // in unescaped and must not hold quotes or backslashes.
    replaceAll(text, kPlaceholder, selfUrl(req));
    replaceAll(text, kHttpPlaceholder, plainHttpBase(req));
    Json::Value value;
    if (!parse(text, value))
        return Json::Value();
    shiftTimes(value, timeShift(state));
    return value;
}

void forEachCourse(const Json::Value &timetable, const std::function<void(const Json::Value &)> &visit)
{
    if (timetable.isObject()) {
        // A lesson is not searched for further lessons inside it.
        if (timetable.isMember("course_id")) {
            visit(timetable);
            return;
        }
        // jsoncpp sorts members by name, so objects are walked in name order and arrays in file
        // order.
        for (const std::string &name : timetable.getMemberNames())
            forEachCourse(timetable[name], visit);
    } else if (timetable.isArray()) {
        for (const Json::Value &element : timetable)
            forEachCourse(element, visit);
    }
}

Json::Value findCourse(const Json::Value &timetable, const std::function<bool(const Json::Value &)> &match)
{
    Json::Value found;
    forEachCourse(timetable, [&](const Json::Value &course) {
        // The walk cannot stop early, but after a hit match is no longer called. The result is a
        // copy and does not depend on the timetable.
        if (found.isNull() && match(course))
            found = course;
    });
    return found;
}

bool requireParams(const httplib::Request &req, httplib::Response &res,
                   const std::vector<const char *> &names)
{
    for (const char *name : names) {
        // An empty value counts as present. The reply names the first missing parameter.
        if (!req.has_param(name) && !req.has_file(name)) {
            ServerState::replyJson(
                res,
                ServerState::failEnvelope(10001,
                                          std::string("缺少参数 ") + name + "|Missing parameter " + name));
            return false;
        }
    }
    return true;
}

void replyUnknownCourse(httplib::Response &res)
{
    ServerState::replyJson(res, ServerState::failEnvelope(30001, "课程不存在|The lesson does not exist"));
}

std::string param(const httplib::Request &req, const char *name)
{
    // The query wins when a form part has the same name.
    if (req.has_param(name))
        return req.get_param_value(name);
    if (req.has_file(name))
        return req.get_file_value(name).content;
    return std::string();
}

long long paramInt(const httplib::Request &req, const char *name, long long fallback)
{
    if (!req.has_param(name) && !req.has_file(name))
        return fallback;
    const std::string text = param(req, name);
    char *end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be a number: "12" gives 12, while "12a" and empty text give the
    // fallback. Numbers out of range come back as the nearest long long limit.
    return end && end != text.c_str() && *end == '\0' ? value : fallback;
}

} // namespace SeedData
