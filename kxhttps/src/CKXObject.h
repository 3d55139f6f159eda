#pragma once

#include "HttpDownloader.h"
#include "IKXHttpInterface.h"
#include "KXRequestTypes.h"

#include <curl/curl.h>
#include <json/json.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kxHttp {

// The request object behind IKXHttpInterface. Every REST operation is one
// blocking call on the caller's thread; the object is used by one thread at a
// time. The operations live in their own source files by group and are built
// on the request machinery declared below (CKXObjectRequest.cpp):
//
//   Request*  the whole frame of an operation: login check, URL from the API
//             base URL, time-out entry, the transfer with its attempts, the
//             reply reading and the stored message or failure text;
//   Execute*  one transfer kind with its attempts and records, for operations
//             whose frame differs;
//   the reply readers, the login check and the role helpers.
//
// Every operation body starts with `const CallScope scope(*this);` so that
// FreeObject from another thread waits for it to return.
class CKXObject : public IKXHttpInterface
{
public:
    CKXObject();
    virtual ~CKXObject();

    // ---- IKXHttpInterface --------------------------------------------------
    std::string GetErrorMessage(int code) override;
    std::string GetHostData() override;
    std::string GetApiHost() override;
    std::string GetDeviceConfig() override;
    bool IsAutoLogin() override;
    std::string GetStaticHost() override;
    std::string GetServerIp() override;

    int GetAreaCodes(std::string &result) override;
    int RegisterPhone(const std::string &phone, const std::string &password, const std::string &code,
                      const std::string &areaCode, const std::string &extra, int mode) override;
    int IdRegisterPhone(const std::string &phone, const std::string &password, const std::string &code,
                        const std::string &name) override;
    int GetRegisterCode(const std::string &phone, const std::string &areaCode,
                        const std::string &extra) override;
    int IdGetRegisterCode(const std::string &phone, const std::string &icode) override;
    int Login(const std::string &account, const std::string &secret, const std::string &areaCode,
              const std::string &areaName, std::string &result, int loginWay, int mode) override;
    int GetLoginCode(const std::string &phone, const std::string &areaCode, const std::string &areaName,
                     std::string &result, int mode) override;
    int ResetPassword(const std::string &phone, const std::string &password, const std::string &code,
                      const std::string &areaCode, const std::string &areaName, int mode) override;
    int GetResetPasswordCode(const std::string &phone, const std::string &areaCode, const std::string &extra,
                             int mode) override;
    int Logout(const std::string &loginInfo) override;
    int CheckLogin(int userId, const std::string &token) override;
    int GetUserInfo(const std::string &loginInfo, std::string &result) override;
    int UpdateStudentInfo(const std::string &loginInfo, const std::string &name, int64_t birthday) override;
    int CheckPhone(const std::string &phone) override;
    int GenerateToken(const std::string &loginInfo, const std::string &name, const int *userId,
                      const int *expire, std::string &result) override;
    int AddFacility(const std::string &loginInfo, const std::string &system, const std::string &network,
                    int camera, int loudspeaker, int microphone) override;

    int GetLatestVersion(const std::string &loginInfo, std::string &result) override;
    int GetAdConfig(const std::string &loginInfo, std::string &result) override;
    int GetCoursewareJs(std::string &result) override;
    int GetServerConfig(const std::string &loginInfo, std::string &result) override;
    int GetCoursewareResource(const std::string &loginInfo, const std::string &courseId, std::string &result,
                              bool develop, bool isRecord, int courseType) override;
    int GetCourseInfo(const std::string &loginInfo, const std::string &classroomId,
                      std::string &result) override;
    int GetCourseInfoList(const std::string &loginInfo, int64_t startTime, int64_t endTime,
                          std::string &result) override;
    int GetTeacherPermission(const std::string &loginInfo, const std::string &teacherId,
                             std::string &result) override;

    int Download(const std::string &url, const std::wstring &folder, const std::wstring &fileName,
                 const std::string &resumeKey, double lowSpeedLimit, int lowSpeedTime) override;
    void CancelDownload() override;
    void SetCallback(IKXHttpCallback *callback) override;
    int Reserved(int unused) override;

    int GetStudentCourseList(const std::string &loginInfo, int type, std::string &result, int level,
                             int phaseId) override;
    int GetIntensivePhaseStatus(const std::string &loginInfo, int level, int phaseId,
                                std::string &result) override;
    int GetStageTestInfo(const std::string &loginInfo, std::string &result) override;
    int GetClassroomInfo(const std::string &loginInfo, unsigned int courseType, int64_t startTime,
                         std::string &result, bool develop, bool history) override;
    int GetAiCoursewareInfo(const std::string &loginInfo, int level, int unit, int lesson,
                            unsigned int courseType, std::string &result) override;
    int GetCoursewareCheckInfo(const std::string &loginInfo, std::string classroomId, std::string codeVersion,
                               std::string version, std::string &result) override;
    int GetAiCourseInfo(const std::string &loginInfo, int level, int unit, int lesson,
                        unsigned int courseType, const std::string &codeVersion,
                        const std::string &coursewareVersion, std::string &result) override;
    int GetSupportClassroomToken(const std::string &loginInfo, const std::string &classroomId,
                                 const std::string &svt, std::string &result) override;
    int GetClassroomToken(const std::string &loginInfo, const std::string &classroomId, int courseType,
                          std::string &result) override;
    int GetSupportClassroomStatus(const std::string &loginInfo, const std::string &classroomId,
                                  const std::string &svt, std::string &result) override;
    int GetClassroomStatus(const std::string &loginInfo, const std::string &classroomId, int courseType,
                           std::string &result) override;

    int GetIssueList(const std::string &loginInfo, int courseType, std::string &result) override;
    int AddIssue(const std::string &loginInfo, int userId, int courseType, const std::string &classroomId,
                 const std::string &role, const std::string &title, const std::string &detail,
                 const std::string &targets) override;
    int GetEvaluationTags(const std::string &loginInfo, int64_t ts, int courseType,
                          std::string &result) override;
    int GetTeacherQualifyData(const std::string &loginInfo, const std::string &classroomId,
                              std::string &result) override;
    int SaveEvaluation(const std::string &loginInfo, int64_t ts, int courseType, int teacherScore,
                       const std::string &teacherTags, const std::string &teacherComment, int networkScore,
                       const std::string &networkTags) override;
    int GetTriggers(const std::string &loginInfo, std::string &result) override;
    int SaveVipLabel(const std::string &loginInfo, int labelType, std::string &result) override;
    int GetPreviewInfo(const std::string &loginInfo, const long *studentId, const int64_t *classStartTime,
                       unsigned int courseType, unsigned int level, unsigned int unit, unsigned int lesson,
                       std::string &result) override;
    int UploadPreviewScore(const std::string &loginInfo, const long *courseMapId,
                           const std::string &voiceFilePath, std::string &result) override;
    int GetPreviewScore(const std::string &loginInfo, const long *previewCourseId, const long *studentId,
                        std::string &result) override;
    int AddEvent(const std::string &loginInfo, const std::string &event) override;
    int GenerateMaterialRecord(const std::string &loginInfo, const std::string &classroomId, int materialId,
                               std::string &result) override;
    int GenerateAiMaterialRecord(const std::string &loginInfo, int materialId, int level, int unit,
                                 int lesson, int courseType, std::string &result) override;
    int QueryMaterial(const std::string &loginInfo, const std::string &classroomId,
                      std::string &result) override;
    int QueryAiMaterial(const std::string &loginInfo, int level, int unit, int lesson,
                        unsigned int courseType, std::string &result) override;
    int UpdateMaterialRecord(const std::string &loginInfo, const std::string &record,
                             std::string &result) override;
    int ScoreMaterial(const std::string &loginInfo, const ReviewScoreParams &params,
                      std::string &result) override;
    int ChooseGameMaterial(const std::string &loginInfo, const std::string &classroomId,
                           std::string &result) override;
    int UploadClassScore(const std::string &loginInfo, const std::string &classroomId,
                         const std::string &filePath, const std::string &content, int type, int id,
                         std::string &result) override;

    // ---- Lifetime ------------------------------------------------------------

    // Marks a call running inside the object (nesting is fine).
    class CallScope
    {
    public:
        explicit CallScope(CKXObject &object);
        ~CallScope();
        CallScope(const CallScope &) = delete;
        CallScope &operator=(const CallScope &) = delete;

    private:
        CKXObject &m_object;
    };

    // The first half of kxHttp::FreeObject, on the freeing thread: raises the
    // quit flags (a running transfer stops within about a second with 42, also
    // while it still waits for its answer, and no further attempt starts), clears the
    // callback, waits until no call runs inside the object and releases the
    // share handle. The caller deletes the object afterwards.
    void Release();

    // ---- Operation frame -----------------------------------------------------
    // `pathAndQuery` follows the API base URL (the path and UrlQuery::str()).
    // `loginInfo` null: no login check and no cookie; otherwise checked first
    // (-5001/-5002 before any transfer). `result` null: the reply is read by
    // code only; otherwise with result into *result (untouched on failure).
    // `failureText`: number of the operation failure text stored for a
    // positive reply code without a message, or kNoFailureText.
    int RequestGet(const std::string &pathAndQuery, const std::string *loginInfo, const ModuleEntry &entry,
                   std::string *result, int failureText);
    int RequestPostForm(const std::string &pathAndQuery, const FormParams &fields,
                        const std::string *loginInfo, const ModuleEntry &entry, std::string *result,
                        int failureText);
    int RequestPostJson(const std::string &pathAndQuery, const std::string &body,
                        const std::string *loginInfo, const ModuleEntry &entry, std::string *result,
                        int failureText);
    int RequestUpload(const std::string &pathAndQuery, const FormParams &fields, const std::string &filePath,
                      const std::string *loginInfo, const ModuleEntry &entry, std::string *result,
                      int failureText);

    // ---- Transfers -----------------------------------------------------------
    // Up to 1 + retry attempts; only failed transfers (libcurl code or HTTP
    // status other than 200) are repeated. Result: the libcurl code, else the
    // HTTP status when not 200, else 0; the body is in responseBody().
    int ExecuteGet(const std::string &url, const Json::Value *login, const TimeoutSetting &timeout);
    int ExecutePostForm(const std::string &url, const FormParams &fields, const Json::Value *login,
                        const TimeoutSetting &timeout);
    int ExecutePostJson(const std::string &url, const std::string &body, const Json::Value *login,
                        const TimeoutSetting &timeout);
    int ExecuteUpload(const std::string &url, const FormParams &fields, const std::string &filePath,
                      const Json::Value *login, const TimeoutSetting &timeout);

    // ---- Login, time-outs, replies and texts -----------------------------------
    // 0 with `login` holding exactly {userId, token key}; -5001 when the text is
    // not a JSON object; -5002 when a member is missing or its value would break
    // the Cookie header (";", "=", CR or LF).
    int CheckLoginInfo(const std::string &loginInfo, Json::Value &login) const;
    TimeoutSetting GetModuleTimeout(const ModuleEntry &entry) const;
    static int ParseReplyCode(const std::string &body, std::wstring &message);
    static int ParseReplyResult(const std::string &body, std::string &result, std::wstring &message);
    // Strict reading for the records and the invalid-login check: a JSON
    // object with an integer `code` and an object `result` (holding a text
    // `tips_message` when the code is not 0). The message comes role-split.
    // `message` and `result` may be null when the caller needs only the code.
    bool ParseResponse(const std::string &body, int &code, std::string *message, std::string *result) const;
    // Reply code > 0: the buffer's message, or else failure text `failureText`,
    // is stored for the code. Codes of 0 or less store nothing.
    void StoreReplyMessage(int code, int failureText);

    void SetErrorMessage(int code, const std::wstring &text);
    void SetDefaultErrorText(int number, int code);
    void InitErrorMessages(UserType role);
    std::wstring SelectRoleText(const std::wstring &text) const;

    static std::string RoleName(UserType role); // student, teacher, observer
    static const char *TokenKey(UserType role); // passToken, serviceToken, token

    UserType role() const { return m_role; }
    const std::string &apiBaseUrl() const { return m_apiBaseUrl; }
    const std::string &apiHost() const { return m_apiHost; }
    const std::string &responseBody() const { return m_responseBody; }
    void clearResponseBody() { m_responseBody.clear(); }
    const std::wstring &message() const { return m_message; }
    const std::string &serverConfigPath() const { return m_serverConfigPath; }
    const std::string &userInfoPath() const { return m_userInfoPath; }
    HttpDownloader *downloader() const { return m_downloader.get(); }
    IKXHttpCallback *callback() const { return m_callback; }
    bool isQuitting() const { return m_quit; }
    // Sends one line through the callback, when one is set.
    void log(const std::string &line) const;

private:
    enum class Kind { Get, PostForm, PostJson, Upload };
    struct Transfer
    {
        Kind kind = Kind::Get;
        std::string url;
        const std::string *body = nullptr;
        const FormParams *fields = nullptr;
        const std::string *filePath = nullptr;
        const Json::Value *login = nullptr;
        TimeoutSetting timeout;
    };

    int Execute(const Transfer &transfer);
    int TransferOnce(const Transfer &transfer);
    int PerformRequest(CURL *handle);
    int RunOperation(const Transfer &base, const std::string *loginInfo, const ModuleEntry &entry,
                     std::string *result, int failureText);
    void SetLoginCookie(CURL *handle, const Json::Value &login) const;
    void releaseHandles();
    void makeLists();
    void CheckInvalidLogin(int result, bool envelopeRead, bool validEnvelope, int replyCode);

    static void lockShare(CURL *, curl_lock_data data, curl_lock_access, void *object);
    static void unlockShare(CURL *, curl_lock_data data, void *object);

    std::atomic<bool> m_quit { false };
    std::string m_apiBaseUrl;
    std::string m_apiHost;
    std::string m_userAgent;
    std::string m_deviceInfo;
    std::string m_responseBody;
    std::wstring m_message;
    std::map<int, std::wstring> m_errorTexts;
    std::atomic<IKXHttpCallback *> m_callback { nullptr };
    CURLSH *m_share = nullptr;
    CURL *m_easy = nullptr; // the transfer handle, reset before each attempt
    // Lists every attempt hands to libcurl, made from texts fixed at
    // construction; made on first use, freed with the handles.
    curl_slist *m_resolveList = nullptr;
    curl_slist *m_headerList = nullptr; // X-DEVICE-INFO
    curl_slist *m_jsonHeaderList = nullptr; // X-DEVICE-INFO and the JSON content type
    bool m_listsMade = false;
    UserType m_role = UserType_Student;
    std::unique_ptr<HttpDownloader> m_downloader;
    std::mutex m_dnsLock;
    std::mutex m_connectionLock;
    std::string m_serverConfigPath;
    std::string m_userInfoPath;

    // Calls running inside the object, for Release.
    std::mutex m_callMutex;
    std::condition_variable m_callsDone;
    int m_activeCalls = 0;
};

} // namespace kxHttp
