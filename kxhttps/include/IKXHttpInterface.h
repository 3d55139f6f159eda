#pragma once

#include "IKXHttpCallback.h"
#include "KXHttpTypes.h"

#include <cstdint>
#include <string>

namespace kxHttp {

// The request object handed out by kxHttp::CreateObject: one blocking call per
// REST operation of the school's servers. The library and its users must
// declare the operations in this same order.
//
// Conventions: texts are UTF-8 (the download folder and file name are wide
// texts); inputs are constant references; an argument named `result` receives
// the reply's `result` object as compact JSON text when the operation returns
// 0 and is left untouched otherwise; `loginInfo` is the login information
// JSON text {userId, token key of the role}; integers "by reference" are
// pointers to values the library only reads. Every REST operation returns a
// result code (0 success; see GetErrorMessage for its text).
//
// One object is used by one thread at a time. Objects are released only with
// kxHttp::FreeObject.
class IKXHttpInterface
{
public:
    virtual std::string GetErrorMessage(int code) = 0;
    // Read from the process-wide discovery state at call time.
    virtual std::string GetHostData() = 0;
    virtual std::string GetApiHost() = 0;
    virtual std::string GetDeviceConfig() = 0;
    virtual bool IsAutoLogin() = 0;
    virtual std::string GetStaticHost() = 0;
    virtual std::string GetServerIp() = 0;

    // Account and device operations.
    virtual int GetAreaCodes(std::string &result) = 0;
    virtual int RegisterPhone(const std::string &phone, const std::string &password, const std::string &code,
                              const std::string &areaCode, const std::string &extra, int mode)
        = 0;
    virtual int IdRegisterPhone(const std::string &phone, const std::string &password,
                                const std::string &code, const std::string &name)
        = 0;
    virtual int GetRegisterCode(const std::string &phone, const std::string &areaCode,
                                const std::string &extra)
        = 0;
    virtual int IdGetRegisterCode(const std::string &phone, const std::string &icode) = 0;
    virtual int Login(const std::string &account, const std::string &secret, const std::string &areaCode,
                      const std::string &areaName, std::string &result, int loginWay, int mode)
        = 0;
    virtual int GetLoginCode(const std::string &phone, const std::string &areaCode,
                             const std::string &areaName, std::string &result, int mode)
        = 0;
    virtual int ResetPassword(const std::string &phone, const std::string &password, const std::string &code,
                              const std::string &areaCode, const std::string &areaName, int mode)
        = 0;
    virtual int GetResetPasswordCode(const std::string &phone, const std::string &areaCode,
                                     const std::string &extra, int mode)
        = 0;
    virtual int Logout(const std::string &loginInfo) = 0;
    virtual int CheckLogin(int userId, const std::string &token) = 0;
    virtual int GetUserInfo(const std::string &loginInfo, std::string &result) = 0;
    virtual int UpdateStudentInfo(const std::string &loginInfo, const std::string &name, int64_t birthday)
        = 0;
    virtual int CheckPhone(const std::string &phone) = 0;
    virtual int GenerateToken(const std::string &loginInfo, const std::string &name, const int *userId,
                              const int *expire, std::string &result)
        = 0;
    virtual int AddFacility(const std::string &loginInfo, const std::string &system,
                            const std::string &network, int camera, int loudspeaker, int microphone)
        = 0;

    // Course, courseware and classroom operations.
    virtual int GetLatestVersion(const std::string &loginInfo, std::string &result) = 0;
    virtual int GetAdConfig(const std::string &loginInfo, std::string &result) = 0;
    virtual int GetCoursewareJs(std::string &result) = 0;
    virtual int GetServerConfig(const std::string &loginInfo, std::string &result) = 0;
    virtual int GetCoursewareResource(const std::string &loginInfo, const std::string &courseId,
                                      std::string &result, bool develop, bool isRecord, int courseType)
        = 0;
    virtual int GetCourseInfo(const std::string &loginInfo, const std::string &classroomId,
                              std::string &result)
        = 0;
    virtual int GetCourseInfoList(const std::string &loginInfo, int64_t startTime, int64_t endTime,
                                  std::string &result)
        = 0;
    virtual int GetTeacherPermission(const std::string &loginInfo, const std::string &teacherId,
                                     std::string &result)
        = 0;

    // Resumable file download into folder/fileName; blocks until done.
    virtual int Download(const std::string &url, const std::wstring &folder, const std::wstring &fileName,
                         const std::string &resumeKey, double lowSpeedLimit, int lowSpeedTime)
        = 0;
    // May be called from another thread: the running download stops and returns 42.
    virtual void CancelDownload() = 0;
    // Null switches every callback off; the last pointer set is used.
    virtual void SetCallback(IKXHttpCallback *callback) = 0;
    virtual int Reserved(int unused) = 0;

    virtual int GetStudentCourseList(const std::string &loginInfo, int type, std::string &result, int level,
                                     int phaseId)
        = 0;
    virtual int GetIntensivePhaseStatus(const std::string &loginInfo, int level, int phaseId,
                                        std::string &result)
        = 0;
    virtual int GetStageTestInfo(const std::string &loginInfo, std::string &result) = 0;
    virtual int GetClassroomInfo(const std::string &loginInfo, unsigned int courseType, int64_t startTime,
                                 std::string &result, bool develop, bool history)
        = 0;
    virtual int GetAiCoursewareInfo(const std::string &loginInfo, int level, int unit, int lesson,
                                    unsigned int courseType, std::string &result)
        = 0;
    virtual int GetCoursewareCheckInfo(const std::string &loginInfo, std::string classroomId,
                                       std::string codeVersion, std::string version, std::string &result)
        = 0;
    virtual int GetAiCourseInfo(const std::string &loginInfo, int level, int unit, int lesson,
                                unsigned int courseType, const std::string &codeVersion,
                                const std::string &coursewareVersion, std::string &result)
        = 0;
    virtual int GetSupportClassroomToken(const std::string &loginInfo, const std::string &classroomId,
                                         const std::string &svt, std::string &result)
        = 0;
    virtual int GetClassroomToken(const std::string &loginInfo, const std::string &classroomId,
                                  int courseType, std::string &result)
        = 0;
    virtual int GetSupportClassroomStatus(const std::string &loginInfo, const std::string &classroomId,
                                          const std::string &svt, std::string &result)
        = 0;
    virtual int GetClassroomStatus(const std::string &loginInfo, const std::string &classroomId,
                                   int courseType, std::string &result)
        = 0;

    // Evaluation, preview, material and event operations.
    virtual int GetIssueList(const std::string &loginInfo, int courseType, std::string &result) = 0;
    virtual int AddIssue(const std::string &loginInfo, int userId, int courseType,
                         const std::string &classroomId, const std::string &role, const std::string &title,
                         const std::string &detail, const std::string &targets)
        = 0;
    virtual int GetEvaluationTags(const std::string &loginInfo, int64_t ts, int courseType,
                                  std::string &result)
        = 0;
    virtual int GetTeacherQualifyData(const std::string &loginInfo, const std::string &classroomId,
                                      std::string &result)
        = 0;
    virtual int SaveEvaluation(const std::string &loginInfo, int64_t ts, int courseType, int teacherScore,
                               const std::string &teacherTags, const std::string &teacherComment,
                               int networkScore, const std::string &networkTags)
        = 0;
    virtual int GetTriggers(const std::string &loginInfo, std::string &result) = 0;
    virtual int SaveVipLabel(const std::string &loginInfo, int labelType, std::string &result) = 0;
    virtual int GetPreviewInfo(const std::string &loginInfo, const long *studentId,
                               const int64_t *classStartTime, unsigned int courseType, unsigned int level,
                               unsigned int unit, unsigned int lesson, std::string &result)
        = 0;
    virtual int UploadPreviewScore(const std::string &loginInfo, const long *courseMapId,
                                   const std::string &voiceFilePath, std::string &result)
        = 0;
    virtual int GetPreviewScore(const std::string &loginInfo, const long *previewCourseId,
                                const long *studentId, std::string &result)
        = 0;
    // loginInfo may be empty: the event is then sent without the login.
    virtual int AddEvent(const std::string &loginInfo, const std::string &event) = 0;
    virtual int GenerateMaterialRecord(const std::string &loginInfo, const std::string &classroomId,
                                       int materialId, std::string &result)
        = 0;
    virtual int GenerateAiMaterialRecord(const std::string &loginInfo, int materialId, int level, int unit,
                                         int lesson, int courseType, std::string &result)
        = 0;
    virtual int QueryMaterial(const std::string &loginInfo, const std::string &classroomId,
                              std::string &result)
        = 0;
    virtual int QueryAiMaterial(const std::string &loginInfo, int level, int unit, int lesson,
                                unsigned int courseType, std::string &result)
        = 0;
    virtual int UpdateMaterialRecord(const std::string &loginInfo, const std::string &record,
                                     std::string &result)
        = 0;
    virtual int ScoreMaterial(const std::string &loginInfo, const ReviewScoreParams &params,
                              std::string &result)
        = 0;
    virtual int ChooseGameMaterial(const std::string &loginInfo, const std::string &classroomId,
                                   std::string &result)
        = 0;
    virtual int UploadClassScore(const std::string &loginInfo, const std::string &classroomId,
                                 const std::string &filePath, const std::string &content, int type, int id,
                                 std::string &result)
        = 0;

protected:
    // Objects end only through kxHttp::FreeObject.
    ~IKXHttpInterface() = default;
};

} // namespace kxHttp
