// The worker's classroom, evaluation, preview and review calls.
#include "server/AsyncTask.h"

#include "DownloadManager/CoursewarePackage.h"
#include "DownloadManager/DownloadManager.h"
#include "DownloadManager/DownloadResource.h"
#include "KXLogMask.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Course type whose lessons are addressed by level, unit and lesson instead of by classroom.
// GetClassroomInfo, queryMaterial and generateRecord each branch on it, so a change in how such
// courses are handled concerns all three.
constexpr int kAiCourseType = 15;

// Turns a raw server reply into an object that can be nested in a larger result, so the receiver
// gets real JSON and not an escaped string.
QJsonObject objectOf(const std::string &text)
{
    return CommonFunc::jsonObjectFromString(QString::fromStdString(text));
}

// The first material's id of a review reply; false when the reply does not
// parse or lists no material.
bool firstMaterialId(const std::string &reply, int &materialId)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(reply), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    // toArray() gives an empty array when "materials" is missing or is not an array, so the one
    // isEmpty() test covers those cases as well as an empty list.
    const QJsonArray materials = doc.object().value(QLatin1String("materials")).toArray();
    if (materials.isEmpty())
        return false;
    // Later entries are ignored: for materials with the ids 7 and 9 the result is 7. An entry
    // without a numeric materialId yields 0, and the function still returns true.
    materialId = materials.first().toObject().value(QLatin1String("materialId")).toInt();
    return true;
}
} // namespace

// Puts the course's stickers into one download request with an entry for each, and hands it to the
// download manager. Nothing here waits for the result.
void AsyncTask::queueStickers(const ZorvanCourse &course)
{
    // Keeps a request without entries out of the download queue.
    if (course.pasters.isEmpty())
        return;
    DownloadResource request;
    request.resourceKey = QStringLiteral("paster");
    request.resourceType = ResourcePaster;
    request.needRecord = false;
    for (const ZorvanPaster &paster : course.pasters) {
        DownloadInfo info;
        // The archive path depends on the sticker's id, while all archives are unpacked into the
        // same directory.
        info.savePath = CommonFunc::getFuAssetsZipPath(paster.pasterId);
        info.extractPath = CommonFunc::getFuAssetsDir();
        info.source = paster.source;
        request.downloadInfos << info;
    }
    DownloadManager::instance()->downloadResource(request, DownloadPriorityNormal);
}

// Loads a classroom in two requests: first the classroom data, then the check data of its
// courseware. The results are written into the shared course object, so each holder of the pointer
// sees the changes. responseGetClassroomInfo follows on success and on failure, but not when
// m_request or the course is null.
void AsyncTask::GetClassroomInfo(QSharedPointer<ZorvanCourse> course, bool isHistory)
{
    if (!m_request || !course)
        return;
    CorvaleAppBase *app = CorvaleAppBase::instance();
    // Without an application object or data center `develop` ends up false, and the request asks
    // for the regular courseware.
    const QSharedPointer<ZorvanDataCenter> center
        = app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
    const bool develop = center && center->IsUseOnlineDevelopCourseware();

    LOG_INFO("[SNTAPI] Get_Classroom_Info %d-%d-%d-%d", course->courseType, course->level, course->realUnit,
             course->lesson);
    std::string reply;
    int code = 0;
    // The AI request finds its courseware by level, unit and lesson. The other request uses course
    // type and start time, and it alone passes on the develop and history flags.
    if (course->courseType == kAiCourseType)
        code = m_request->GetAiCoursewareInfo(m_loginInfo, course->level, course->realUnit, course->lesson,
                                              course->courseType, reply);
    else
        code = m_request->GetClassroomInfo(m_loginInfo, course->courseType, course->startTime, reply, develop,
                                           isHistory);
    LOG_INFO("[REVAPI] Get_Classroom_Info %d-%d-%d-%d retCode:%d,\n:%s", course->courseType, course->level,
             course->realUnit, course->lesson, code, masked(reply).c_str());
    const QString error = errorText(code);

    // Stays false when the classroom request fails, since the local courseware is not examined in
    // that case.
    bool prepared = false;
    if (code == 0) {
        // Has to come before the three values below are read: they are taken from the course after
        // the reply has been applied, and the check request must ask about that state.
        course->ReadClassroomInfo(text(reply));
        const std::string courseId = utf8(course->courseId);
        const std::string codeVersion = utf8(course->codeVersion);
        const std::string version = utf8(course->coursewareVersion);
        LOG_INFO("[SNTAPI] Get_Courseware_CheckInfo classroomID:%s codeVersion:%s pptVersion:%s",
                 courseId.c_str(), codeVersion.c_str(), version.c_str());
        std::string check;
        // Kept apart from `code` on purpose of the flow below: a failed check skips ReadCheckInfo,
        // yet the classroom is still reported with code 0.
        const int checkCode
            = m_request->GetCoursewareCheckInfo(m_loginInfo, courseId, codeVersion, version, check);
        LOG_INFO("[REVAPI] Get_Courseware_CheckInfo classroomID:%s codeVersion:%s pptVersion:%s",
                 courseId.c_str(), codeVersion.c_str(), version.c_str());
        // Emitted only after a successful classroom request, once the check request has returned
        // but before its data is applied. A receiver must not expect the check data in the course
        // yet; responseGetClassroomInfo marks that point.
        emit signalGetClassroomInfoEnd(0);
        if (checkCode == 0)
            course->ReadCheckInfo(text(check));
        // Follows ReadCheckInfo so that the test sees the course with the check data just
        // received.
        prepared = IsCoursewarePrepared(*course);
        queueStickers(*course);
    }
    emit responseGetClassroomInfo(code, error, prepared, course);
}

// Fills the shared course from the server's reply. After a non-zero code the course is left as it
// was, and the signal still carries it along with the error.
void AsyncTask::GetAiCourseInfo(QSharedPointer<ZorvanCourse> course)
{
    if (!m_request || !course)
        return;
    LOG_INFO("[SNTAPI] GetAiCourseInfo");
    std::string reply;
    const int code = m_request->GetAiCourseInfo(m_loginInfo, course->level, course->realUnit, course->lesson,
                                                course->courseType, utf8(course->codeVersion),
                                                utf8(course->coursewareVersion), reply);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] GetAiCourseInfo \nretCode:%d \ndata:%s", code, masked(reply).c_str());
    if (code == 0)
        course->fromJson(text(reply));
    emit responseGetAiCourseInfo(code, error, course);
}

void AsyncTask::GetUserClassRoomToken(QSharedPointer<ZorvanCourse> course)
{
    if (!m_request || !course)
        return;
    // The course's courseId is what the server calls take as the classroom id.
    const std::string classroomId = utf8(course->courseId);
    LOG_INFO("[SNTAPI] Get_Classroom_Token, classroomid:%s, courseType:%d", classroomId.c_str(),
             course->courseType);
    std::string reply;
    const int code = m_request->GetClassroomToken(m_loginInfo, classroomId, course->courseType, reply);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] Get_Classroom_Token, retCode:%d, \n%s", code, masked(reply).c_str());
    emit responseGetUserClassRoomToken(code, error, text(reply));
}

// Signal-emitting wrapper around GetUserClassRoomStatusImpl. bGet has no effect on the request; it
// returns in the signal so that the receiver can tell its requests apart.
void AsyncTask::GetUserClassRoomStatus(bool bGet, QString sClassroomId, int courseType)
{
    if (!m_request)
        return;
    int code = 0;
    std::string error;
    std::string result;
    GetUserClassRoomStatusImpl(utf8(sClassroomId), courseType, code, error, result);
    emit responseGetUserClassRoomStatus(bGet, code, text(error), text(result));
}

// Does the status request and returns everything through the reference parameters, without a
// signal, so that other code can use the result directly. Without m_request the three outputs are
// not written, so the caller must initialise them, as the wrapper does.
void AsyncTask::GetUserClassRoomStatusImpl(std::string sClassroomId, int courseType, int &code,
                                           std::string &error, std::string &result)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Get_Classroom_Status, classroom:%s, courseType:%d", sClassroomId.c_str(), courseType);
    std::string reply;
    code = m_request->GetClassroomStatus(m_loginInfo, sClassroomId, courseType, reply);
    // Takes the text straight from the request object because this output is a std::string,
    // whereas the signals use the QString from errorText.
    error = m_request->GetErrorMessage(code);
    LOG_INFO("[REVAPI] Get_Classroom_Status, retCode:%d \n%s", code, masked(reply).c_str());
    result = reply;
}

void AsyncTask::GetUserIssueList()
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Issue_Info");
    std::string reply;
    const int code = m_request->GetIssueList(m_loginInfo, 0, reply);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] Issue_Info \nretCode:%d \ndata:%s", code, masked(reply).c_str());
    emit responseGetUserIssueList(code, error, text(reply));
}

// Fetches the evaluation tags for the lesson given by course type and start time. inClass is not
// sent; it comes back in the signal to tell the receiver which context asked.
void AsyncTask::GetUserTagList(bool inClass, uint nCourseType, qlonglong nStart)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Get_Student_Evaluation \nuserinfo:%s \nstart_time:%lld \nnCourseType:%d",
             masked(m_loginInfo).c_str(), nStart, int(nCourseType));
    std::string reply;
    const int code = m_request->GetEvaluationTags(m_loginInfo, nStart, int(nCourseType), reply);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] Get_Student_Evaluation \nretCode:%d \ndata:%s", code, masked(reply).c_str());
    emit responseGetUserTagList(inClass, code, error, text(reply));
}

// Sends the teacher's rating and the network rating in a single request, so both are accepted or
// refused under one code. Scores and tags are forwarded without a local check.
void AsyncTask::UploadEvaluation(uint nCourseType, qlonglong nStart, int teacherScore, QString teacherTags,
                                 QString teacherComment, int netWorkScore, QString netWorkTags)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Upload_Student_Evaluation \nuserinfo:%s \nstart_time:%lld \nnCourseType:%d \t\t\t\t\n"
             "teacherScore:%d \nteacherTags:%s \nteacherComment:%s \nnetWorkScore:%d \nnetWorkTags:%s",
             masked(m_loginInfo).c_str(), nStart, int(nCourseType), teacherScore,
             teacherTags.toUtf8().constData(), teacherComment.toUtf8().constData(), netWorkScore,
             netWorkTags.toUtf8().constData());
    const int code
        = m_request->SaveEvaluation(m_loginInfo, nStart, int(nCourseType), teacherScore, utf8(teacherTags),
                                    utf8(teacherComment), netWorkScore, utf8(netWorkTags));
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] Upload_Student_Evaluation \nretCode:%d \ndata:%s", code, "");
    emit responseUploadEvaluation(code, error, QString());
}

// Looks up the teacher's qualification data by classroom and forwards the reply as raw text,
// leaving the parsing to the receiver.
void AsyncTask::GetTeacherCertificate(QString classroomId)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] GetTeacherCertificate \nuserinfo:%s \nclassroomId:%s", masked(m_loginInfo).c_str(),
             classroomId.toUtf8().constData());
    std::string reply;
    const int code = m_request->GetTeacherQualifyData(m_loginInfo, utf8(classroomId), reply);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] GetTeacherCertificate \nretCode:%d \ndata:%s", code, masked(reply).c_str());
    emit responseTeacherCertificate(code, error, text(reply));
}

// Fetches the review materials and returns the server's code. AI courses are looked up by level,
// unit and lesson and ignore classroomId; other courses use classroomId alone. m_request is not
// tested here, so callers have to do that first, as GetCourswareMaterials and GetReviewRecord do.
int AsyncTask::queryMaterial(uint courseType, uint level, uint unit, uint lesson,
                             const std::string &classroomId, std::string &reply)
{
    if (courseType == kAiCourseType)
        return m_request->QueryAiMaterial(m_loginInfo, int(level), int(unit), int(lesson), courseType, reply);
    return m_request->QueryMaterial(m_loginInfo, classroomId, reply);
}

// Asks the server for a review record of one material, with the same split and the same
// precondition as queryMaterial. materialId comes from that call's reply, which fixes the order of
// the two.
int AsyncTask::generateRecord(uint courseType, uint level, uint unit, uint lesson,
                              const std::string &classroomId, int materialId, std::string &reply)
{
    if (courseType == kAiCourseType)
        return m_request->GenerateAiMaterialRecord(m_loginInfo, materialId, int(level), int(unit),
                                                   int(lesson), int(courseType), reply);
    return m_request->GenerateMaterialRecord(m_loginInfo, classroomId, materialId, reply);
}

// Collects preview and review data for one lesson, depending on `type`, and emits them as one JSON
// result. Preview and review are separate requests, and a failure of the first does not prevent
// the second. The record step is different: it depends on a successful review reply.
void AsyncTask::GetCourswareMaterials(long studentId, qlonglong nStart, uint nCourseType, uint nLevel,
                                      uint nUnit, uint nLesson, QString sClassRoomId, QString sTopic,
                                      eOutlineType type)
{
    if (!m_request)
        return;
    const std::string classroomId = utf8(sClassRoomId);
    // -1 means that the request was not made. The preview and review codes go into the result,
    // where -1 tells a part nobody asked for from one that succeeded with 0.
    int previewCode = -1;
    int reviewCode = -1;
    int recordCode = -1;
    QString previewError;
    QString reviewError;
    QString recordError;
    std::string previewReply;
    std::string reviewReply;
    std::string recordReply;

    if (type == eOutlineType_All || type == eOutlineType_Preview) {
        LOG_INFO("[SNTAPI] GetPreviewsInfo,\nuserinfo:%s", masked(m_loginInfo).c_str());
        // The request takes the start time as a pointer to int64_t, so the value is copied into a
        // variable of exactly that type.
        const int64_t start = nStart;
        previewCode = m_request->GetPreviewInfo(m_loginInfo, &studentId, &start, nCourseType, nLevel, nUnit,
                                                nLesson, previewReply);
        previewError = errorText(previewCode);
        LOG_INFO("[REVAPI] GetPreviewsInfo, \nretCode:%d \ndata:%s", previewCode,
                 masked(previewReply).c_str());
    }
    if (type == eOutlineType_All || type == eOutlineType_Review) {
        LOG_INFO("[REVAPI] GetReviewInfo, \nuserinfo:%s \nclassRoomId:%s", masked(m_loginInfo).c_str(),
                 classroomId.c_str());
        reviewCode = queryMaterial(nCourseType, nLevel, nUnit, nLesson, classroomId, reviewReply);
        reviewError = errorText(reviewCode);
        LOG_INFO("[REVAPI] GetReviewInfo, \nretCode:%d \ndata:%s", reviewCode, masked(reviewReply).c_str());
    }
    // A record is generated only when the review alone was asked for. With eOutlineType_All the
    // materials are listed and no record is created.
    if (type == eOutlineType_Review && reviewCode == 0) {
        int materialId = 0;
        if (firstMaterialId(reviewReply, materialId)) {
            LOG_INFO("[SNTAPI] GetReviewRecordID, \nuserinfo:%s \nclassRoomId:%s",
                     masked(m_loginInfo).c_str(), classroomId.c_str());
            recordCode
                = generateRecord(nCourseType, nLevel, nUnit, nLesson, classroomId, materialId, recordReply);
            recordError = errorText(recordCode);
            LOG_INFO("[REVAPI] GetReviewRecordID, \nretCode:%d \ndata:%s", recordCode,
                     masked(recordReply).c_str());
        } else {
            // recordCode is still -1 at this point, so the selection below reports -1 together
            // with this text.
            recordError = QStringLiteral("数据解析失败");
        }
    }

    // Reduces up to three codes to the one in the signal. For All the preview decides alone: with
    // preview 0 and review 5 the signal says 0, and the 5 is found only as reviewCode in the
    // result. A receiver of All therefore has to check both codes there.
    int code = 0;
    QString error;
    if (type == eOutlineType_All || type == eOutlineType_Preview) {
        code = previewCode;
        error = previewError;
    } else if (type == eOutlineType_Review) {
        // The earlier step wins, because a failed review request means the record step did not run
        // and its -1 says nothing new.
        if (reviewCode != 0) {
            code = reviewCode;
            error = reviewError;
        } else if (recordCode != 0) {
            code = recordCode;
            error = recordError;
        }
    }

    // Built and sent even after failures, so that one usable part still arrives. The record's code
    // is not included; for a review it shows in the signal's code.
    QJsonObject result;
    result.insert(QStringLiteral("topic"), sTopic);
    result.insert(QStringLiteral("previewCode"), previewCode);
    result.insert(QStringLiteral("previewData"), objectOf(previewReply));
    result.insert(QStringLiteral("reviewCode"), reviewCode);
    result.insert(QStringLiteral("reviewData"), objectOf(reviewReply));
    result.insert(QStringLiteral("reviewRecord"), objectOf(recordReply));
    emit responseGetCourswareMaterials(code, error, type, CommonFunc::jsonObjectToString(result));
}

// Makes the same request as the preview part of GetCourswareMaterials, but emits the server's
// reply unwrapped, without topic or review fields.
void AsyncTask::GetPreviewRecord(long studentId, qlonglong nStart, uint nCourseType, uint nLevel, uint nUnit,
                                 uint nLesson)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] GetPreviewRecord,\nuserinfo:%s", masked(m_loginInfo).c_str());
    std::string reply;
    const int64_t start = nStart;
    const int code = m_request->GetPreviewInfo(m_loginInfo, &studentId, &start, nCourseType, nLevel, nUnit,
                                               nLesson, reply);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] GetPreviewRecord, \nretCode:%d \ndata:%s", code, masked(reply).c_str());
    emit responseGetPreviewRecord(code, error, text(reply));
}

// Uploads a voice recording for one preview item and forwards the server's scoring reply. The file
// name goes through filePath before it is handed to the request, as in ReviewScore.
void AsyncTask::SubmitPreviewVoice(long courseMapId, QString voiceFile)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] Get_PreviewsSubmit, \nuserinfo:%s \ncourserMapId:%ld, \nvoiceFile:%s ",
             masked(m_loginInfo).c_str(), courseMapId, voiceFile.toUtf8().constData());
    std::string reply;
    const int code = m_request->UploadPreviewScore(m_loginInfo, &courseMapId, filePath(voiceFile), reply);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] Get_PreviewsSubmit, \nretCode:%d \ndata:%s", code, masked(reply).c_str());
    emit responseSubmitPreviewVoice(code, error, text(reply));
}

// Reads back the score of a preview. Both ids are passed by pointer to the parameters, which
// remain valid until the blocking call returns.
void AsyncTask::GetPreviewScore(long studentId, long previewCourseId)
{
    if (!m_request)
        return;
    LOG_INFO("[REVAPI] Get_PreviewsScore, \nuserinfo:%s \npreviewCourseId:%ld,\nstudentId:%ld",
             masked(m_loginInfo).c_str(), previewCourseId, studentId);
    std::string reply;
    const int code = m_request->GetPreviewScore(m_loginInfo, &previewCourseId, &studentId, reply);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] Get_PreviewsScore, \nretCode:%d \ndata:%s", code, masked(reply).c_str());
    emit responseGetPreviewScore(code, error, text(reply));
}

// Gets the review materials and then a record for the first of them, stopping at the first failure
// with that step's code. Unlike GetCourswareMaterials it sends no partial data: the result is
// either complete or empty.
void AsyncTask::GetReviewRecord(uint nCourseType, uint nLevel, uint nUnit, uint nLesson, QString classRoomId)
{
    if (!m_request)
        return;
    const std::string classroomId = utf8(classRoomId);
    LOG_INFO("[SNTAPI] GetReviewInfo, \nuserinfo:%s \nclassRoomId:%s", masked(m_loginInfo).c_str(),
             classroomId.c_str());
    std::string reviewReply;
    int code = queryMaterial(nCourseType, nLevel, nUnit, nLesson, classroomId, reviewReply);
    QString error = errorText(code);
    LOG_INFO("[REVAPI] GetReviewInfo, \nretCode:%d \ndata:%s", code, masked(reviewReply).c_str());
    if (code != 0) {
        emit responseGetReviewRecord(code, error, QString());
        return;
    }
    int materialId = 0;
    // No usable material ends with code 0 and empty data, so a receiver must test the data as well
    // as the code before it reads a record. GetCourswareMaterials reports the same case as -1.
    if (!firstMaterialId(reviewReply, materialId)) {
        emit responseGetReviewRecord(0, errorText(0), QString());
        return;
    }
    LOG_INFO("[SNTAPI] GetReviewRecordID, \nuserinfo:%s \nclassRoomId:%s", masked(m_loginInfo).c_str(),
             classroomId.c_str());
    std::string recordReply;
    // Reuses `code` and `error`: the materials request has succeeded by now, so from here on they
    // describe the record step.
    code = generateRecord(nCourseType, nLevel, nUnit, nLesson, classroomId, materialId, recordReply);
    error = errorText(code);
    LOG_INFO("[REVAPI] GetReviewRecordID, \nretCode:%d \ndata:%s", code, masked(recordReply).c_str());
    if (code != 0) {
        emit responseGetReviewRecord(code, error, QString());
        return;
    }
    // Reached only when both requests returned 0, so the object holds the materials and the record
    // that belongs to the first of them.
    QJsonObject result;
    result.insert(QStringLiteral("reviewData"), objectOf(reviewReply));
    result.insert(QStringLiteral("reviewRecord"), objectOf(recordReply));
    emit responseGetReviewRecord(0, QString(), CommonFunc::jsonObjectToString(result));
}

// Submits one recorded answer of a review for scoring. reviewRecordId names an existing record, so
// a record has to be generated before answers can be scored.
void AsyncTask::ReviewScore(QString reviewRecordId, long questionId, long answerId, QString file)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] GetReviewScore, \nuserinfo:%s \nreviewRecordId:%s \nquestionId:%ld  \nanswerId:%ld "
             "\nfile:%s",
             masked(m_loginInfo).c_str(), reviewRecordId.toUtf8().constData(), questionId, answerId,
             file.toUtf8().constData());
    ReviewScoreParams params;
    params.recordId = utf8(reviewRecordId);
    // The parameter struct carries the ids as text, so question 12 is sent as "12".
    params.questionId = std::to_string(questionId);
    params.answerId = std::to_string(answerId);
    params.filePath = filePath(file);
    params.deviceType = "windows"; // a wire value of the server
    std::string reply;
    const int code = m_request->ScoreMaterial(m_loginInfo, params, reply);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] GetReviewScore, \nretCode:%d \ndata:%s", code, masked(reply).c_str());
    emit responseReviewScore(code, error, text(reply));
}

// Uploads a recording made for a classroom, with the content it belongs to, and forwards the
// scoring reply. type and id are passed through without being interpreted here.
void AsyncTask::GetClassRecordScore(QString classroomId, QString content, int type, int id, QString file)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] GetClassRecordScore, \nclassroomId:%s \nuserinfo:%s \ncontent:%s \ntype:%d \nfile:%s",
             classroomId.toUtf8().constData(), masked(m_loginInfo).c_str(), content.toUtf8().constData(),
             type, file.toUtf8().constData());
    std::string reply;
    const int code = m_request->UploadClassScore(m_loginInfo, utf8(classroomId), utf8(file), utf8(content),
                                                 type, id, reply);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] GetReviewScore, \nretCode:%d \ndata:%s", code, masked(reply).c_str());
    emit responseClassRecordScore(code, error, text(reply));
}

// Saves the review data on the server exactly as received; it is not parsed or checked first, so
// the caller is responsible for its format. For the log it goes through masked(), as the login and
// the reply do.
void AsyncTask::SaveReviewRecord(QString reviewData)
{
    if (!m_request)
        return;
    LOG_INFO("[SNTAPI] UploadReviewResult, \nuserinfo:%s \nreviewData:%s", masked(m_loginInfo).c_str(),
             masked(utf8(reviewData)).c_str());
    std::string reply;
    const int code = m_request->UpdateMaterialRecord(m_loginInfo, utf8(reviewData), reply);
    const QString error = errorText(code);
    LOG_INFO("[REVAPI] UploadReviewResult, \nretCode:%d \ndata:%s", code, masked(reply).c_str());
    emit responseSaveReviewRecord(code, error, text(reply));
}
