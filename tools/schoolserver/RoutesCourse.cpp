// Course, courseware and classroom routes: the latest version, adverts, the
// courseware script, the server configuration, courseware resources, course
// information and lists, the timetable, the intensive status and stage tests,
// the classroom and AI-course information, and the classroom token and state.
// Lessons are looked up in the seed timetable.
#include "Routes.h"
#include "SeedData.h"
#include "ServerState.h"
#include "StudentAccounts.h"
#include "UpdatePackages.h"

#include <chrono>

namespace {
using SeedData::param;
using SeedData::paramInt;

// Answers course and classroom requests from seed JSON files, with nearly all routes behind the
// login check. A handler stops when requireParams returns false, looks up the lesson where one is
// needed, sends replyUnknownCourse if the lookup gives null, and otherwise answers through
// replyOk. The timetable is loaded anew for each lookup, and changes are made to local copies.
// Scenario options can alter the classroom information, the token and the class state.
constexpr int kAiCourseType = 15;

// Keeps the result an object whatever the seed gave: null, an array or a text is replaced by {},
// so a missing seed entry still produces a success answer.
void replyOk(httplib::Response &res, const Json::Value &result)
{
    ServerState::replyJson(
        res, ServerState::okEnvelope(result.isObject() ? result : Json::Value(Json::objectValue)));
}

// A time that is absent or stored as text counts as 0. Reading through double accepts whole and
// fractional numbers alike, and whole numbers up to 2^53 come through exactly.
int64_t timeOf(const Json::Value &course, const char *name)
{
    return course[name].isNumeric() ? static_cast<int64_t>(course[name].asDouble()) : 0;
}

Json::Value timetable(const ServerState &state, const httplib::Request &req)
{
    return SeedData::load(state, "timetable.json", req);
}

Json::Value courseById(const ServerState &state, const httplib::Request &req, const std::string &courseId)
{
    // An empty id must stop here: a lesson without course_id reads as an empty text and would
    // otherwise match. Callers treat the null value as an unknown lesson.
    if (courseId.empty())
        return Json::Value();
    // asString makes a numeric id comparable too, so a course_id of 123 matches the parameter
    // "123".
    return SeedData::findCourse(timetable(state, req),
                                [&](const Json::Value &c) { return c["course_id"].asString() == courseId; });
}

// An AI lesson is named by level, unit (the real unit), lesson and type.
Json::Value aiCourse(const ServerState &state, const httplib::Request &req)
{
    // The fallback is -1 and not 0 because asInt gives 0 for a field the lesson lacks, which a
    // fallback of 0 would match.
    const long long level = paramInt(req, "level", -1);
    const long long unit = paramInt(req, "unit", -1);
    const long long lesson = paramInt(req, "lesson", -1);
    const long long type = paramInt(req, "courseType", -1);
    // Only ai_list is searched, and all four values must agree. The loaded timetable is a
    // temporary that lives until the end of this statement, so its ai_list stays valid during the
    // search.
    return SeedData::findCourse(timetable(state, req)["ai_list"], [&](const Json::Value &c) {
        return c["level"].asInt() == level && c["real_unit"].asInt() == unit && c["lesson"].asInt() == lesson
            && c["course_type"].asInt() == type;
    });
}

// The classroom information of a lesson: the lesson itself under `classroom`
// and the courseware of the seed (one demo package serves every lesson).
Json::Value classroomInfo(const ServerState &state, const httplib::Request &req, const Json::Value &course)
{
    Json::Value info = SeedData::load(state, "classroom/info.json", req);
    // Replaces any classroom entry of the seed file; the other fields stay as loaded.
    info["classroom"] = course;
    return info;
}

Json::Value classToken(const ServerState &state, const httplib::Request &req, int userId,
                       const std::string &role)
{
    // The seed supplies the remaining fields; these four are overwritten on each call, with a
    // token newly asked of newToken. The classroomId is the request's own text, not checked here.
    Json::Value token = SeedData::load(state, "course/classtoken.json", req);
    token["id"] = userId;
    token["role"] = role;
    token["token"] = StudentAccounts::newToken();
    token["classroomId"] = param(req, "classroomId");
    return token;
}

// The class state as a scenario's options change it: "stageOpen" (bool),
// "teacherOnline" (bool), "teacher" false (no teacher at all),
// "wordCorrection" (an object or a text, sent as its JSON text).
Json::Value classStatusWithOptions(Json::Value status, const Json::Value &options)
{
    // Without options the seed state goes out unchanged. The status is a copy, so the edits below
    // affect this answer only.
    if (!options.isObject())
        return status;
    if (options.isMember("stageOpen"))
        status["classroom"]["stageState"]["value"]["open"] = options["stageOpen"].asBool();
    if (options.isMember("teacherOnline"))
        status["teacher"]["online"] = options["teacherOnline"].asBool();
    // Must come after teacherOnline, whose assignment would create the teacher object again. With
    // both options given, the removal therefore wins. Only an explicit false removes the teacher;
    // true changes nothing.
    if (options.isMember("teacher") && options["teacher"].isBool() && !options["teacher"].asBool())
        status.removeMember("teacher");
    if (options.isMember("wordCorrection")) {
        const Json::Value &words = options["wordCorrection"];
        // A text is passed on unchanged even if it is not valid JSON; an object such as {"a":1} is
        // turned into its text first.
        status["wordCorrection"] = words.isString() ? words.asString() : ServerState::toJson(words);
    }
    return status;
}

// The handlers hold the state by reference, so it must outlive the registered routes. Each handler
// wrapped in signedIn receives the user id as its third argument, left unnamed where the answer
// does not depend on it.
RouteGroup course("course", [](ServerState &state) {
    StudentAccounts &accounts = StudentAccounts::instance(state);
    auto signedIn
        = [&accounts](StudentAccounts::SignedInHandler handler) { return accounts.requireLogin(handler); };

    state.get("/corvale-web/un/client/installation/package/latest/version",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  if (!SeedData::requireParams(req, res, { "role" }))
                      return;
                  const Json::Value versions = SeedData::load(state, "course/version.json", req);
                  // Any non-zero test value picks the "test" entry and zero picks "production".
                  // The package sums are added before the envelope is built.
                  replyOk(res,
                          UpdatePackages::withPackageSums(
                              state, versions[paramInt(req, "test") != 0 ? "test" : "production"]));
              }));
    state.get("/corvale-web/uc/ad/config/get",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  replyOk(res, SeedData::load(state, "course/adconfig.json", req));
              }));
    // The one route of this group registered without signedIn, so it answers without a login.
    state.get("/corvale/courseware/js", [&state](const httplib::Request &req, httplib::Response &res) {
        if (!SeedData::requireParams(req, res, { "role" }))
            return;
        replyOk(res, SeedData::load(state, "course/coursewarejs.json", req));
    });
    // One handler serves both configuration paths, so a change here reaches the two of them.
    auto serverConfig = signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
        replyOk(res, SeedData::load(state, "course/serverconfig.json", req));
    });
    state.get("/api/course/server/config", serverConfig);
    state.get("/api/client/course/server/config", serverConfig);

    state.get("/mservice/courseware-service/resource/download",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  if (!SeedData::requireParams(req, res, { "courseId" }))
                      return;
                  // The lookup only proves that the lesson exists; its data is not passed on to
                  // the resource answer.
                  if (courseById(state, req, param(req, "courseId")).isNull()) {
                      SeedData::replyUnknownCourse(res);
                      return;
                  }
                  replyOk(res, SeedData::load(state, "courseware/resource.json", req));
              }));
    state.get("/api/client/course/info",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  if (!SeedData::requireParams(req, res, { "classroomId" }))
                      return;
                  // The classroomId of a request is compared with the lesson's course_id: the two
                  // name the same thing here.
                  const Json::Value course = courseById(state, req, param(req, "classroomId"));
                  if (course.isNull()) {
                      SeedData::replyUnknownCourse(res);
                      return;
                  }
                  replyOk(res, course);
              }));
    state.get("/api/course/info/list",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  if (!SeedData::requireParams(req, res, { "start_time", "end_time" }))
                      return;
                  const long long from = paramInt(req, "start_time");
                  const long long to = paramInt(req, "end_time");
                  Json::Value result(Json::objectValue);
                  // Set before the search so that a range without lessons answers an empty array
                  // and not a missing field.
                  result["courses"] = Json::Value(Json::arrayValue);
                  SeedData::forEachCourse(timetable(state, req), [&](const Json::Value &c) {
                      // The range includes its start and excludes its end: with 1000 to 2000, a
                      // lesson at 1000 is listed and one at 2000 is not. Adjoining ranges thus
                      // never list a lesson twice.
                      if (timeOf(c, "class_start_time") >= from && timeOf(c, "class_start_time") < to)
                          result["courses"].append(c);
                  });
                  replyOk(res, result);
              }));
    state.get("/standby/teacher/permission",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  if (SeedData::requireParams(req, res, { "teacherId" }))
                      replyOk(res, SeedData::load(state, "course/teacherpermission.json", req));
              }));

    state.get("/corvale-web/course/info/version2/get/student/course/info/list",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  if (!SeedData::requireParams(req, res, { "type" }))
                      return;
                  // The type must be present but does not filter the list here.
                  Json::Value list = timetable(state, req);
                  // The server clock of the moment, for the client's clock difference.
                  list["current_timestamp"]
                      = Json::Int64(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
                  replyOk(res, list);
              }));
    state.get(
        "/corvale-web/course/info/version2/get/student/intensive/phase/status",
        signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
            if (!SeedData::requireParams(req, res, { "level", "phase_id" }))
                return;
            // A stage of its own answer by phase id, else the common one.
            const Json::Value byPhase
                = SeedData::load(state, "course/intensivestatus-phases.json", req)[param(req, "phase_id")];
            // A phase without an entry gives null, and only then is the common file loaded. The
            // level is required but plays no part in this choice.
            replyOk(res,
                    byPhase.isObject() ? byPhase : SeedData::load(state, "course/intensivestatus.json", req));
        }));
    state.get("/corvale-web/uc/stage/test/get/info",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  replyOk(res, SeedData::load(state, "stagetests.json", req));
              }));

    state.get("/mservice/courseware-service/classroom/info",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  if (!SeedData::requireParams(req, res, { "startTime", "courseType" }))
                      return;
                  const long long start = paramInt(req, "startTime");
                  const long long type = paramInt(req, "courseType", -1);
                  // A scenario may give the seed lesson at that start another
                  // course type ("courseType"), e.g. 0 for the in-class rating.
                  const Json::Value &options = ServerState::scenarioOptions(req);
                  // Only a whole-number option counts. It loosens the search below to the start
                  // time alone, since the seed lesson still carries its old type.
                  const bool retyped = options["courseType"].isInt();
                  Json::Value course = SeedData::findCourse(timetable(state, req), [&](const Json::Value &c) {
                      return timeOf(c, "class_start_time") == start
                          && (retyped || c["course_type"].asInt() == type);
                  });
                  // The request must still ask for the scenario's type. With option 0,
                  // courseType=0 finds the lesson at that start, while courseType=1 is answered as
                  // unknown.
                  if (retyped && options["courseType"].asInt() != type)
                      course = Json::Value();
                  // Written into the local copy after the checks, so the client sees the type it
                  // asked for and the seed keeps its own.
                  if (!course.isNull() && retyped)
                      course["course_type"] = Json::Int(type);
                  if (course.isNull()) {
                      SeedData::replyUnknownCourse(res);
                      return;
                  }
                  replyOk(res, classroomInfo(state, req, course));
              }));
    state.get("/mservice/courseware-service/classroom/aiCoursewareInfo",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  if (!SeedData::requireParams(req, res, { "level", "unit", "lesson", "courseType" }))
                      return;
                  const Json::Value course = aiCourse(state, req);
                  // A lesson found in ai_list is still refused here unless its type is 15; the
                  // aiCourseInfo route below has no such limit.
                  if (course.isNull() || course["course_type"].asInt() != kAiCourseType) {
                      SeedData::replyUnknownCourse(res);
                      return;
                  }
                  replyOk(res, classroomInfo(state, req, course));
              }));
    state.get("/mservice/courseware-service/config/coursewareCheckInfo",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  if (SeedData::requireParams(req, res, { "classroomId", "codeVersion", "version" }))
                      replyOk(res, SeedData::load(state, "courseware/checkinfo.json", req));
              }));
    state.post("/corvale-web/uc/ai/course/aiCourseInfo",
               signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                   if (!SeedData::requireParams(req, res, { "level", "unit", "lesson", "courseType" }))
                       return;
                   const Json::Value course = aiCourse(state, req);
                   if (course.isNull()) {
                       SeedData::replyUnknownCourse(res);
                       return;
                   }
                   replyOk(res, course);
               }));

    state.get(
        "/client/classroom/token/v2",
        signedIn([&state](const httplib::Request &req, httplib::Response &res, int userId) {
            if (!SeedData::requireParams(req, res, { "classroomId", "courseType" }))
                return;
            if (courseById(state, req, param(req, "classroomId")).isNull()) {
                SeedData::replyUnknownCourse(res);
                return;
            }
            // A scenario's options may name another role ("role") or id ("id").
            const Json::Value &options = ServerState::scenarioOptions(req);
            // Options {"role":"teacher","id":7} give a teacher token with id 7. Values of another
            // kind, such as "7" for the id, are ignored, leaving "student" and the signed-in user.
            // The override changes only this answer, not the login.
            const std::string role = options["role"].isString() ? options["role"].asString() : "student";
            replyOk(res,
                    classToken(state, req, options["id"].isInt() ? options["id"].asInt() : userId, role));
        }));
    state.get("/client/classroom/support/token",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int userId) {
                  // Here the role is fixed to "observer". No lesson is looked up and no scenario
                  // option is read, so an unknown classroomId is simply echoed in the token.
                  if (SeedData::requireParams(req, res, { "classroomId", "svt" }))
                      replyOk(res, classToken(state, req, userId, "observer"));
              }));
    // Builds a handler for a given list of required parameters. The list is copied into the inner
    // handler because it is used long after this call has returned.
    auto classStatus = [&state](std::vector<const char *> names) {
        return [&state, names](const httplib::Request &req, httplib::Response &res, int) {
            if (SeedData::requireParams(req, res, names))
                replyOk(res,
                        classStatusWithOptions(SeedData::load(state, "course/classstatus.json", req),
                                               ServerState::scenarioOptions(req)));
        };
    };
    // The two status paths differ only in the second parameter they require; both build the same
    // answer and take the same scenario options.
    state.get("/client/classroom/status/v2", signedIn(classStatus({ "classroomId", "courseType" })));
    state.get("/client/classroom/support/status", signedIn(classStatus({ "classroomId", "svt" })));
});
} // namespace
