// Evaluation, preview and material routes: issues, evaluation tags and
// the student's evaluation, the teacher's certificate, the server triggers,
// the partner label, the lesson preview, the review
// materials with their records and scores, the ten-minute game material and
// the in-class recording score.
#include "Routes.h"
#include "SeedData.h"
#include "ServerState.h"
#include "StudentAccounts.h"
#include "VoiceUploads.h"

#include <atomic>

namespace {
using SeedData::param;

// SeedData::requireParams fails with the same number, so an absent body member and an absent query
// parameter give the client one code.
constexpr int kBadParameter = 10001;

// Null, an array or a plain value goes out as {}. A seed file that is missing or not JSON loads as
// null, so its route still answers the ok envelope, with an empty object inside.
void replyOk(httplib::Response &res, const Json::Value &result = Json::Value(Json::objectValue))
{
    ServerState::replyJson(
        res, ServerState::okEnvelope(result.isObject() ? result : Json::Value(Json::objectValue)));
}

void replyBadParameter(httplib::Response &res, const std::string &name)
{
    // The name stands in both halves of the message, Chinese before the bar and English after it,
    // as in SeedData::requireParams.
    ServerState::replyJson(
        res, ServerState::failEnvelope(kBadParameter, "参数错误 " + name + "|Invalid parameter " + name));
}

Json::Value parsedBody(const httplib::Request &req)
{
    Json::Value body;
    Json::CharReaderBuilder builder;
    std::string errors;
    // newCharReader hands over a raw pointer that the caller must delete, hence the unique_ptr.
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // A failed parse can leave body partly filled, so a fresh null goes back instead, which
    // requireBody rejects as not an object.
    if (!reader->parse(req.body.data(), req.body.data() + req.body.size(), &body, &errors))
        return Json::Value();
    return body;
}

// A JSON body that must be an object holding the named members.
bool requireBody(const httplib::Request &req, httplib::Response &res,
                 const std::vector<const char *> &members, Json::Value &body)
{
    // When this returns false the reply is already written, so a handler must not answer again.
    // The body is filled in either case, but is meant for use after true.
    body = parsedBody(req);
    if (!body.isObject()) {
        replyBadParameter(res, "body");
        return false;
    }
    for (const char *name : members) {
        // Presence is what counts: a member given as null passes, and types are not checked. The
        // first absent name, in list order, ends the check.
        if (!body.isMember(name)) {
            replyBadParameter(res, name);
            return false;
        }
    }
    return true;
}

// An upload must carry a non-empty part "file".
bool requireFile(const httplib::Request &req, httplib::Response &res)
{
    // A part that is there but empty fails just like an absent one, with the same reply.
    if (!req.has_file("file") || req.get_file_value("file").content.empty()) {
        replyBadParameter(res, "file");
        return false;
    }
    return true;
}

// Review record ids are numbers, as the school's server gives them.
Json::Int64 newRecordId()
{
    // Both record routes draw from this one counter, so their ids never collide while the server
    // runs: the first is 3001, the next 3002. It is atomic because requests are handled on several
    // threads.
    static std::atomic<int> next { 1 };
    return 3000 + next++;
}

// The score of a scoring request: the scenario's option "score" when a test
// gives one, else the seed's value.
Json::Value scoreReply(const httplib::Request &req, int seedScore)
{
    // The isObject test must come before the lookup, since jsoncpp does not allow a member name on
    // an array or a plain value. asInt cuts fractions off: a scenario score of 87.5 gives 87 here.
    const Json::Value &options = ServerState::scenarioOptions(req);
    Json::Value result(Json::objectValue);
    result["score"]
        = options.isObject() && options["score"].isNumeric() ? options["score"].asInt() : seedScore;
    return result;
}

// The answer to an in-class recording: the score as scoreReply gives it (a
// scenario's "score" as it stands, fractions too) and the question's "id" as
// text, from the request or the scenario's "id" (null: no "id" at all).
Json::Value classScoreReply(const httplib::Request &req, int seedScore)
{
    Json::Value result = scoreReply(req, seedScore);
    const Json::Value &options = ServerState::scenarioOptions(req);
    // Undoes the cut to a whole number in scoreReply: for 87.5 that gave 87, and the scenario's
    // own value now replaces it.
    if (options.isObject() && options["score"].isNumeric())
        result["score"] = options["score"];
    // isMember tells an "id" of null from no "id" at all: null leaves the member out of the reply,
    // while a scenario without "id" falls to the request's value below. A scenario's id keeps its
    // JSON type, so 7 stays a number.
    if (options.isObject() && options.isMember("id")) {
        if (!options["id"].isNull())
            result["id"] = options["id"];
    } else {
        result["id"] = param(req, "id");
    }
    return result;
}

// The answer to a saved review record: its stars and duration, how often this
// student saved a review since the server started ("count") and the same as
// the review count ("reviewNum").
Json::Value savedReviewReply(const Json::Value &body)
{
    // One counter serves the whole process, whichever student is signed in.
    static std::atomic<int> saved { 0 };
    // The new value is read once, so "count" and "reviewNum" agree even when two saves overlap.
    const int count = ++saved;
    Json::Value result(Json::objectValue);
    // The body must be an object here, as requireBody has made sure. A missing or non-numeric
    // member counts as 0, and 2.9 stars become 2.
    result["stars"] = body["stars"].isNumeric() ? body["stars"].asInt() : 0;
    result["duration"]
        = body["duration"].isNumeric() ? Json::Int64(body["duration"].asInt64()) : Json::Int64(0);
    result["count"] = count;
    result["reviewNum"] = count;
    return result;
}

RouteGroup evaluation("evaluation", [](ServerState &state) {
    // The handlers below keep references to state and accounts, so both must live as long as
    // requests are served. Each handler is passed through requireLogin, and the result is what
    // gets registered. The handlers leave their int argument unnamed: no reply here depends on it.
    StudentAccounts &accounts = StudentAccounts::instance(state);
    auto signedIn
        = [&accounts](StudentAccounts::SignedInHandler handler) { return accounts.requireLogin(handler); };

    state.get("/corvale-web/un/client/issue/list",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  // When requireParams returns false it has already written the failure, so the
                  // handler just ends. The value of courseType is not looked at: each one gets the
                  // same issues.
                  if (SeedData::requireParams(req, res, { "courseType" }))
                      replyOk(res, SeedData::load(state, "evaluation/issues.json", req));
              }));
    // The members are checked and then dropped. Nothing is stored, so an added issue does not show
    // up in the issue list.
    state.post("/corvale/issue/add", signedIn([](const httplib::Request &req, httplib::Response &res, int) {
                   Json::Value body;
                   if (requireBody(req, res, { "classroomId", "title", "userId" }, body))
                       replyOk(res);
               }));
    state.get("/corvale-web/uc/client/evaluation/student/evaluation",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  // load returns a temporary, and "tags" is a reference into it. Both last until
                  // replyOk has returned, so the member needs no copy.
                  if (SeedData::requireParams(req, res, { "ts", "courseType" }))
                      replyOk(res, SeedData::load(state, "evaluation/evaluation.json", req)["tags"]);
              }));
    state.get("/corvale-web/uc/teacher/qualify/data",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  // The certificate shares its seed file with the evaluation tags above; changing
                  // that file affects both routes.
                  if (SeedData::requireParams(req, res, { "classroomId" }))
                      replyOk(res,
                              SeedData::load(state, "evaluation/evaluation.json", req)["teacherCertificate"]);
              }));
    // As with an added issue, the scores are checked for presence and not kept, so the evaluation
    // route answers the same afterwards.
    state.post("/corvale/save/student/evaluation",
               signedIn([](const httplib::Request &req, httplib::Response &res, int) {
                   Json::Value body;
                   if (requireBody(req, res, { "ts", "courseType", "teacherScore", "networkScore" }, body))
                       replyOk(res);
               }));
    state.get("/corvale-web/un/client/triggers",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  replyOk(res, SeedData::load(state, "triggers.json", req));
              }));
    state.get("/corvale-web/uc/client/label/save/vip",
              signedIn([](const httplib::Request &req, httplib::Response &res, int) {
                  if (!SeedData::requireParams(req, res, { "labelType" }))
                      return;
                  Json::Value result(Json::objectValue);
                  // Sends the label back as a number; text that is not a whole number becomes 0,
                  // the default fallback of paramInt.
                  result["labelType"] = static_cast<int>(SeedData::paramInt(req, "labelType"));
                  replyOk(res, result);
              }));

    state.get(
        "/previews/v1/info", signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
            if (SeedData::requireParams(
                    req, res, { "studentId", "classStartTime", "courseType", "level", "unit", "lesson" }))
                replyOk(res, SeedData::load(state, "evaluation/previews.json", req)["info"]);
        }));
    // The pattern wants digits and a closing slash: /previews/v1/score/submit/12/ fits, the same
    // path without the last slash does not. The captured number is not read.
    state.get(R"(/previews/v1/score/submit/(\d+)/)",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  if (SeedData::requireParams(req, res, { "studentId" }))
                      replyOk(res, SeedData::load(state, "evaluation/previews.json", req)["score"]);
              }));
    state.post(
        R"(/previews/v1/score/(\d+)/)",
        signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
            // Called before the checks, so an upload that is then refused for a missing or empty
            // file has been passed on too.
            VoiceUploads::record(req);
            if (requireFile(req, res))
                replyOk(
                    res,
                    scoreReply(req,
                               SeedData::load(state, "evaluation/previews.json", req)["voiceScore"].asInt()));
        }));

    // The analytics event paths are served by their own route group.

    auto recordReply = [](httplib::Response &res, long long materialId) {
        // The two routes below capture this lambda by value, because it is a local of the setup
        // function and is gone by the time requests arrive. A request with materialId=55 may get
        // recordId 3001 and materialId 55.
        Json::Value result(Json::objectValue);
        result["recordId"] = newRecordId();
        result["materialId"] = Json::Int64(materialId);
        replyOk(res, result);
    };
    state.post("/material/api/record/generateRecord",
               signedIn([recordReply](const httplib::Request &req, httplib::Response &res, int) {
                   if (SeedData::requireParams(req, res, { "classroomId", "materialId" }))
                       recordReply(res, SeedData::paramInt(req, "materialId"));
               }));
    state.post(
        "/material/api/record/aiGenerateRecord",
        signedIn([recordReply](const httplib::Request &req, httplib::Response &res, int) {
            if (SeedData::requireParams(req, res, { "materialId", "level", "unit", "lesson", "courseType" }))
                recordReply(res, SeedData::paramInt(req, "materialId"));
        }));
    state.get("/material/api/query",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  // Both query routes send the whole materials file, including the reviewScore and
                  // classScore members that the scoring routes below read when they are in the
                  // seed.
                  if (SeedData::requireParams(req, res, { "classroomId" }))
                      replyOk(res, SeedData::load(state, "evaluation/materials.json", req));
              }));
    state.get("/material/api/aiQuery",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  if (SeedData::requireParams(req, res, { "level", "unit", "lesson", "courseType" }))
                      replyOk(res, SeedData::load(state, "evaluation/materials.json", req));
              }));
    state.post("/material/api/record/update",
               signedIn([](const httplib::Request &req, httplib::Response &res, int) {
                   Json::Value body;
                   // The empty list asks for a JSON object and nothing more; savedReviewReply
                   // fills in zeros for what is absent.
                   if (requireBody(req, res, {}, body))
                       replyOk(res, savedReviewReply(body));
               }));
    state.post(
        "/material/api/score", signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
            VoiceUploads::record(req);
            // The file is checked first and && stops at the first failure, so one failure reply is
            // written at most. The ids may come in the query or as parts of the same form.
            if (requireFile(req, res)
                && SeedData::requireParams(req, res, { "recordId", "questionId", "answerId" }))
                replyOk(
                    res,
                    scoreReply(
                        req, SeedData::load(state, "evaluation/materials.json", req)["reviewScore"].asInt()));
        }));
    state.get("/wservice/courseware/practice/chooseGameMaterial",
              signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
                  if (SeedData::requireParams(req, res, { "classroomId" }))
                      replyOk(res, SeedData::load(state, "tenminutes.json", req));
              }));
    state.post(
        "/corvale/score", signedIn([&state](const httplib::Request &req, httplib::Response &res, int) {
            VoiceUploads::record(req);
            // "id" is required here even though a scenario may replace it, so classScoreReply has
            // a value from the request to fall back on. If the seed has no classScore, null reads
            // as 0.
            if (requireFile(req, res)
                && SeedData::requireParams(req, res, { "classroomId", "content", "type", "id" }))
                replyOk(
                    res,
                    classScoreReply(
                        req, SeedData::load(state, "evaluation/materials.json", req)["classScore"].asInt()));
        }));
});
} // namespace
