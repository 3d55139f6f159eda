// Evaluation, preview, material and event operations: issues, evaluation tags
// and the student's evaluation, the teacher's qualification, the server
// triggers, the partner label, the lesson preview, analytics events, the
// course-material records and scores, the ten-minute game material and the
// in-class recording score.
#include "CKXObject.h"

#include "KXJson.h"
#include "KXQuery.h"

namespace kxHttp {

using namespace KXConstants;

namespace {
// Failure-text number of GetPreviewInfo, the only one of this file.
constexpr int kPreviewFailed = 8;

std::string withQuery(const std::string &path, const UrlQuery &query)
{
    return path + query.str();
}

// For requests whose only query parameters are the device ones; the callers below put their other
// data into the path or the body.
std::string deviceQuery(const std::string &path)
{
    return withQuery(path, UrlQuery().addDevice());
}

// A JSON text given by the caller, as a member of a body: an empty text, and
// one that is not JSON, go out as null.
Json::Value embeddedJson(const std::string &text)
{
    // Parsing first keeps the structure: the text [3,5] becomes an array of two numbers in the
    // body. Assigned directly as a string it would go out quoted, as "[3,5]". On failure a fresh
    // null is returned rather than this value, so nothing a failed parse left in it can be sent.
    Json::Value value;
    if (text.empty() || !ParseJson(text, value))
        return Json::Value();
    return value;
}

// Turns a missing id into 0, so the server cannot tell a null pointer from a pointer to 0.
long valueOf(const long *value)
{
    return value ? *value : 0;
}
} // namespace

int CKXObject::GetIssueList(const std::string &loginInfo, int courseType, std::string &result)
{
    const CallScope scope(*this);
    const UrlQuery query = UrlQuery().addDevice().addInt("courseType", courseType);
    return RequestGet(withQuery(kPathIssueList, query), &loginInfo, kNoTimeoutEntry, &result, kNoFailureText);
}

// The null result makes RunOperation read just the code and message of the reply, so the caller
// learns the outcome from the return value alone.
int CKXObject::AddIssue(const std::string &loginInfo, int userId, int courseType,
                        const std::string &classroomId, const std::string &role, const std::string &title,
                        const std::string &detail, const std::string &targets)
{
    const CallScope scope(*this);
    // The device is named inside the body, and the path goes out without a query. JsonCpp keeps
    // object members sorted by name, so the order of these assignments does not affect the text
    // sent.
    Json::Value body(Json::objectValue);
    body["classroomId"] = classroomId;
    body["courseType"] = courseType;
    body["detail"] = detail;
    body["device"] = "windows";
    body["role"] = role;
    body["targets"] = embeddedJson(targets);
    body["title"] = title;
    body["userId"] = userId;
    // The transfer holds a pointer to the text of CompactJson. That temporary lives until the full
    // call expression ends, which covers all attempts.
    return RequestPostJson(kPathIssueAdd, CompactJson(body), &loginInfo, kNoTimeoutEntry, nullptr,
                           kNoFailureText);
}

int CKXObject::GetEvaluationTags(const std::string &loginInfo, int64_t ts, int courseType,
                                 std::string &result)
{
    const CallScope scope(*this);
    const UrlQuery query = UrlQuery().addDevice().addInt("ts", ts).addInt("courseType", courseType);
    return RequestGet(withQuery(kPathEvaluationTags, query), &loginInfo, kNoTimeoutEntry, &result,
                      kNoFailureText);
}

int CKXObject::GetTeacherQualifyData(const std::string &loginInfo, const std::string &classroomId,
                                     std::string &result)
{
    const CallScope scope(*this);
    const UrlQuery query = UrlQuery().addDevice().addText("classroomId", classroomId);
    return RequestGet(withQuery(kPathTeacherQualifyData, query), &loginInfo, kNoTimeoutEntry, &result,
                      kNoFailureText);
}

// Reports only a code, as AddIssue does. The two tag texts are expected to be JSON and become null
// when empty or unreadable, while teacherComment is plain text and is escaped as a JSON string.
int CKXObject::SaveEvaluation(const std::string &loginInfo, int64_t ts, int courseType, int teacherScore,
                              const std::string &teacherTags, const std::string &teacherComment,
                              int networkScore, const std::string &networkTags)
{
    const CallScope scope(*this);
    Json::Value body(Json::objectValue);
    body["courseType"] = courseType;
    body["networkScore"] = networkScore;
    body["networkTags"] = embeddedJson(networkTags);
    body["teacherComment"] = teacherComment;
    body["teacherScore"] = teacherScore;
    body["teacherTags"] = embeddedJson(teacherTags);
    // Selects JsonCpp's 64-bit integer type, so a ts above 2147483647 keeps its full value.
    body["ts"] = Json::Int64(ts);
    return RequestPostJson(kPathSaveEvaluation, CompactJson(body), &loginInfo, kNoTimeoutEntry, nullptr,
                           kNoFailureText);
}

int CKXObject::GetTriggers(const std::string &loginInfo, std::string &result)
{
    const CallScope scope(*this);
    return RequestGet(deviceQuery(kPathTriggers), &loginInfo, kNoTimeoutEntry, &result, kNoFailureText);
}

// The label is saved by a GET with the value in the query, and no device parameters are added.
int CKXObject::SaveVipLabel(const std::string &loginInfo, int labelType, std::string &result)
{
    const CallScope scope(*this);
    const UrlQuery query = UrlQuery().addInt("labelType", labelType);
    return RequestGet(withQuery(kPathSaveVipLabel, query), &loginInfo, kNoTimeoutEntry, &result,
                      kNoFailureText);
}

int CKXObject::GetPreviewInfo(const std::string &loginInfo, const long *studentId,
                              const int64_t *classStartTime, unsigned int courseType, unsigned int level,
                              unsigned int unit, unsigned int lesson, std::string &result)
{
    const CallScope scope(*this);
    // Null pointers do not drop their parameters: studentId and classStartTime then go out as 0.
    // The second has its own null test because valueOf takes a pointer to long, not to int64_t.
    const UrlQuery query = UrlQuery()
                               .addDevice()
                               .addInt("studentId", valueOf(studentId))
                               .addInt("classStartTime", classStartTime ? *classStartTime : 0)
                               .addUInt("courseType", courseType)
                               .addUInt("level", level)
                               .addUInt("unit", unit)
                               .addUInt("lesson", lesson);
    return RequestGet(withQuery(kPathPreviewInfo, query), &loginInfo, kNoTimeoutEntry, &result,
                      kPreviewFailed);
}

int CKXObject::UploadPreviewScore(const std::string &loginInfo, const long *courseMapId,
                                  const std::string &voiceFilePath, std::string &result)
{
    const CallScope scope(*this);
    // The id is a path segment with a closing slash, in front of the query: a courseMapId of 42
    // adds "42/", a null one "0/".
    const std::string path
        = std::string(kPathPreviewScoreUpload) + std::to_string(valueOf(courseMapId)) + "/";
    // The empty FormParams leaves the recording as the only part of the form. Execute makes no
    // onRequestResult record for uploads, but still checks a successful reply for the
    // invalid-login code.
    return RequestUpload(deviceQuery(path), FormParams(), voiceFilePath, &loginInfo,
                         TimeoutEntry::ScoreUpload, &result, kNoFailureText);
}

// Fetches the score with a GET, although its path constant speaks of submitting. The preview
// course goes into the path and the student into the query, each as 0 when its pointer is null.
int CKXObject::GetPreviewScore(const std::string &loginInfo, const long *previewCourseId,
                               const long *studentId, std::string &result)
{
    const CallScope scope(*this);
    const std::string path
        = std::string(kPathPreviewScoreSubmit) + std::to_string(valueOf(previewCourseId)) + "/";
    const UrlQuery query = UrlQuery().addDevice().addInt("studentId", valueOf(studentId));
    return RequestGet(withQuery(path, query), &loginInfo, kNoTimeoutEntry, &result, kNoFailureText);
}

int CKXObject::AddEvent(const std::string &loginInfo, const std::string &event)
{
    const CallScope scope(*this);
    // Events of a signed-out client go to the unauthenticated path, without a
    // cookie.
    if (loginInfo.empty())
        return RequestPostJson(deviceQuery(kPathAddEventNonAuthentic), event, nullptr, kNoTimeoutEntry,
                               nullptr, kNoFailureText);
    // A login text that is present but fails the check ends the call with that code; the event is
    // not then sent to the unauthenticated path instead. The event text is the body as it stands,
    // with no parsing here.
    return RequestPostJson(deviceQuery(kPathAddEvent), event, &loginInfo, kNoTimeoutEntry, nullptr,
                           kNoFailureText);
}

int CKXObject::GenerateMaterialRecord(const std::string &loginInfo, const std::string &classroomId,
                                      int materialId, std::string &result)
{
    const CallScope scope(*this);
    // Text and number fields are kept apart here, but addTextParts writes both as multipart text,
    // the strings first: materialId 12 is sent as the part "12".
    FormParams fields;
    fields.strings["classroomId"] = classroomId;
    fields.ints["materialId"] = materialId;
    return RequestPostForm(deviceQuery(kPathGenerateMaterialRecord), fields, &loginInfo, kNoTimeoutEntry,
                           &result, kNoFailureText);
}

int CKXObject::GenerateAiMaterialRecord(const std::string &loginInfo, int materialId, int level, int unit,
                                        int lesson, int courseType, std::string &result)
{
    const CallScope scope(*this);
    FormParams fields;
    // The device is a form field in this request, so the path is used without the device query
    // that GenerateMaterialRecord adds.
    fields.strings["device"] = "windows";
    fields.ints["courseType"] = courseType;
    fields.ints["lesson"] = lesson;
    fields.ints["level"] = level;
    fields.ints["materialId"] = materialId;
    fields.ints["unit"] = unit;
    return RequestPostForm(kPathGenerateAiMaterialRecord, fields, &loginInfo, kNoTimeoutEntry, &result,
                           kNoFailureText);
}

int CKXObject::QueryMaterial(const std::string &loginInfo, const std::string &classroomId,
                             std::string &result)
{
    const CallScope scope(*this);
    const UrlQuery query = UrlQuery().addDevice().addText("classroomId", classroomId);
    return RequestGet(withQuery(kPathQueryMaterial, query), &loginInfo, kNoTimeoutEntry, &result,
                      kNoFailureText);
}

// Counterpart of QueryMaterial for a lesson without a classroom id: level, unit, lesson and course
// type take its place.
int CKXObject::QueryAiMaterial(const std::string &loginInfo, int level, int unit, int lesson,
                               unsigned int courseType, std::string &result)
{
    const CallScope scope(*this);
    const UrlQuery query = UrlQuery().addLessonPlace(level, unit, lesson, courseType).addDevice();
    return RequestGet(withQuery(kPathQueryAiMaterial, query), &loginInfo, kNoTimeoutEntry, &result,
                      kNoFailureText);
}

// The record is sent unchanged as the JSON body. It does not pass through embeddedJson, so an
// empty or malformed text is not replaced by null.
int CKXObject::UpdateMaterialRecord(const std::string &loginInfo, const std::string &record,
                                    std::string &result)
{
    const CallScope scope(*this);
    return RequestPostJson(deviceQuery(kPathUpdateMaterialRecord), record, &loginInfo, kNoTimeoutEntry,
                           &result, kNoFailureText);
}

int CKXObject::ScoreMaterial(const std::string &loginInfo, const ReviewScoreParams &params,
                             std::string &result)
{
    const CallScope scope(*this);
    FormParams fields;
    fields.strings["answerId"] = params.answerId;
    fields.strings["deviceType"] = params.deviceType;
    fields.strings["questionId"] = params.questionId;
    fields.strings["recordId"] = params.recordId;
    // TransferOnce puts the file part, named "file", before these four fields. libcurl reads the
    // file during the transfer and each retry builds the form again, so the file has to stay in
    // place until the call returns.
    return RequestUpload(deviceQuery(kPathScoreMaterial), fields, params.filePath, &loginInfo,
                         TimeoutEntry::ScoreUpload, &result, kNoFailureText);
}

int CKXObject::ChooseGameMaterial(const std::string &loginInfo, const std::string &classroomId,
                                  std::string &result)
{
    const CallScope scope(*this);
    const UrlQuery query = UrlQuery().addDevice().addText("classroomId", classroomId);
    return RequestGet(withQuery(kPathChooseGameMaterial, query), &loginInfo, kNoTimeoutEntry, &result,
                      kNoFailureText);
}

int CKXObject::UploadClassScore(const std::string &loginInfo, const std::string &classroomId,
                                const std::string &filePath, const std::string &content, int type, int id,
                                std::string &result)
{
    const CallScope scope(*this);
    FormParams fields;
    fields.strings["classroomId"] = classroomId;
    fields.strings["content"] = content;
    // Both numbers are converted here and stored with the strings; the ints map would have
    // produced the same digits, so id 7 is the text "7" either way.
    fields.strings["id"] = std::to_string(id);
    fields.strings["type"] = std::to_string(type);
    // Sends no device information in the query or the form, and uses ClassScoreUpload for its
    // time-outs rather than the ScoreUpload entry of the other two uploads.
    return RequestUpload(kPathClassScore, fields, filePath, &loginInfo, TimeoutEntry::ClassScoreUpload,
                         &result, kNoFailureText);
}

} // namespace kxHttp
