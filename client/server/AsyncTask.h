#pragma once

#include "IKXHttpCallback.h"
#include "IKXHttpInterface.h"
#include "KXHttpTypes.h"
#include "services/Zorvan10MinutesInfo.h"
#include "services/ZorvanCourse.h"
#include "services/ZorvanPaster.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <string>

class CSystemHelper;
class ZorvanClassSchedule;

// Ways of signing in: password, SMS code; other values are passed on as they are.
enum LoginWay : int {
    LoginWay_Password = 101,
    LoginWay_VerifyCode = 102,
};

// Kinds of SMS code; 110 is the sign-in code.
enum VerifyCodeType : int {
    VerifyCodeType_Login = 110,
};

// What the lesson outline asks for: 0 preview and review, 1 preview only,
// 2 review with its record.
enum eOutlineType : int {
    eOutlineType_All = 0,
    eOutlineType_Preview = 1,
    eOutlineType_Review = 2,
};

Q_DECLARE_METATYPE(UserType)
Q_DECLARE_METATYPE(LoginWay)
Q_DECLARE_METATYPE(VerifyCodeType)
Q_DECLARE_METATYPE(eOutlineType)
Q_DECLARE_METATYPE(QSharedPointer<ZorvanCourse>)
Q_DECLARE_METATYPE(QSharedPointer<Zorvan10MinutesInfo>)

// The one object through which the client talks to the school's REST
// servers. It owns its worker thread and moves itself onto it; every slot
// runs there and makes blocking calls of its own request object, so no server
// call runs on the GUI thread. Callers connect a request signal to a slot and
// the response signal back (automatic connections, hence queued both ways);
// responses arrive in the order the worker emits them.
//
// Threads: constructed and destroyed on the GUI thread; every slot, the
// callback overrides and every emission run on the worker thread. The user
// id, token and login information are the worker thread's own. The course
// records handed to the classroom slots are written on the worker thread
// between the request and its response: callers pass a record of their own
// (not a data-center snapshot) and leave it alone until the response.
//
// Stopping: the destructor ends the thread's event loop after the running
// slot returns (every call ends within its own time-out) and then frees the
// request object.
//
// Until InitTask has run every request slot does nothing and emits nothing.
class AsyncTask : public QObject, public kxHttp::IKXHttpCallback
{
    Q_OBJECT
public:
    AsyncTask();
    ~AsyncTask() override;

    // The ping of DetectNetwork: host name or address in, loss percentage and
    // average delay text out. Replaceable so that a test sees the host.
    using PingFunction = std::function<void(CSystemHelper &helper, const std::string &host, int &loss,
                                            std::wstring &average)>;
    // Null restores the system ping. Set before the worker runs DetectNetwork.
    static void setPingFunction(PingFunction ping);

    // The school's main domain pinged when the interface domain has no "//".
    static QString mainDomain();

    // kxHttp::IKXHttpCallback, on the worker thread inside a call.
    void onHttpLog(const std::string &line) override;
    void onNotify(const std::string &message) override;
    void onRequestResult(kxHttp::RequestResult result) override;

signals:
    void responseInitTask(QString baseConfig, QString deviceConfig, QString interfaceDomain,
                          QString staticHost, bool autoLogin);
    // Declared for the main window; nothing emits it.
    void signalTokenInvalid(QString error);
    // Declared; nothing emits it.
    void enterOutlineActionRecord(int code);

    // Sign-in, account and start-up.
    void responseGetTelphonePrefix(int code, QString error, QString result);
    void responseAutoLogIn(int code, QString error, int userid, QString usertoken, QString userinfo);
    void responseLogIn(int code, QString error, int userid, QString usertoken, QString userinfo);
    void responseLogOut(int code, QString error, QString result);
    void responseVerifyCode(int code, QString error, QString result, VerifyCodeType vcode_type);
    void responseRegisterCode(int code, QString error, QString result);
    void responseRegisterPhone(int code, QString error, QString result);
    void responseResetPwdCode(int code, QString error, QString result);
    void responseResetPwdPhone(int code, QString error, QString result);
    void responseCheckPhone(int code, QString error, QString result);
    void responseDetectNetwork(int code, QString error, QString result);
    void responseGetUserInfo(int code, QString error, QString result);
    void responseSetUserInfo(int code, QString error, QString result);
    void responseGetTeacherStandbyAccess(int code, QString error, QString result);
    void responseGetOnceTimeToken(int code, QString error, QString result);
    void responseUploadEquipInfo(int code, QString error, QString result);

    // Course list, schedule and triggers.
    void responseGetCourseList(int code, bool bLogin, int nType, int nLevel, int nStage, int nStageId);
    void responseNewCourseLists(QList<QSharedPointer<ZorvanCourse>> courseList,
                                QList<QSharedPointer<ZorvanCourse>> downloadList,
                                QList<ZorvanPaster> pasterList = QList<ZorvanPaster>());
    void responseGetGroupBuyAdInfo(int code, QString result);
    void responseGetClientVersionInfo(int code, QString result);
    void responseGetIntensiveStageStatus(int code, QString error, QString result);
    void responseGetServerTriggers(int code, QString error, QString result);
    // Each answer carries its own record; after a failure the last good one
    // (empty before any success), both flags false.
    void response10MinutesInfo(int code, QString result, bool b10MinutesPackagesPrepared,
                               bool b10MinutesStagesPrepared, QSharedPointer<Zorvan10MinutesInfo> info);

    // Classroom, evaluation, preview and review.
    void signalGetClassroomInfoEnd(int code);
    void responseGetClassroomInfo(int code, QString error, bool bCoursewarePrepared,
                                  QSharedPointer<ZorvanCourse> course);
    void responseGetAiCourseInfo(int code, QString error, QSharedPointer<ZorvanCourse> course);
    void responseGetUserClassRoomToken(int code, QString error, QString result);
    void responseGetUserClassRoomStatus(bool bGet, int code, QString error, QString result);
    void responseGetUserIssueList(int code, QString error, QString result);
    void responseGetUserTagList(bool inClass, int code, QString error, QString result);
    void responseUploadEvaluation(int code, QString error, QString result);
    void responseTeacherCertificate(int code, QString error, QString result);
    void responseGetCourswareMaterials(int code, QString error, eOutlineType type, QString result);
    void responseGetPreviewRecord(int code, QString error, QString result);
    void responseSubmitPreviewVoice(int code, QString error, QString result);
    void responseGetPreviewScore(int code, QString error, QString result);
    void responseGetReviewRecord(int code, QString error, QString result);
    void responseReviewScore(int code, QString error, QString result);
    void responseClassRecordScore(int code, QString error, QString result);
    void responseSaveReviewRecord(int code, QString error, QString result);

public slots:
    void InitTask(UserType type, QString userAgent, QString deviceInfo);
    void UnInitTask();

    // Sign-in, account and start-up (AsyncTaskAccount.cpp).
    void getTelphonePrefix();
    void AutoLogIn(QString sUserInfo);
    void LogIn(QString sPhone, QString sPassword, QString area_code, QString area_name, LoginWay type);
    void LogOut();
    void loginVerifyCode(QString sPhone, QString area_code, QString area_name, VerifyCodeType sType);
    void RegisterCode(QString sPhone, QString area_code);
    void RegisterPhone(QString sPhone, QString sPassword, QString sCode, QString area_code,
                       QString area_name);
    void ResetPwdCode(QString sPhone, QString area_code, QString area_name);
    void ResetPwdPhone(QString sPhone, QString sPassword, QString sCode, QString area_code,
                       QString area_name);
    void CheckPhone(QString sPhone);
    void DetectNetwork();
    void GetUserInfo();
    void SetUserInfo(QString sName, qlonglong birthday);
    void GetTeacherStandbyAccess();
    void setArdmathPopupState(int flag);
    void GetOnceTimeToken();
    void UploadEquipInfo(QString sSystem, int nCamera, int nLoudspeaker, int nMicroPhone);

    // Course list, schedule and triggers (AsyncTaskCourse.cpp).
    bool GetCourseList(bool bLogin, int nType, int nLevel = -1, int nStage = -1, int nStageId = -1);
    void GetGroupBuyAdInfo();
    void GetClientVersionInfo();
    void GetIntensiveStageStatus(int nLevel, int nStage, int nStageId);
    void GetServerTriggers();
    void Get10MinutesInfo(QString classroomId);

    // Classroom, evaluation, preview and review (AsyncTaskClassroom.cpp).
    void GetClassroomInfo(QSharedPointer<ZorvanCourse> course, bool isHistory);
    void GetAiCourseInfo(QSharedPointer<ZorvanCourse> course);
    void GetUserClassRoomToken(QSharedPointer<ZorvanCourse> course);
    void GetUserClassRoomStatus(bool bGet, QString sClassroomId, int courseType);
    void GetUserClassRoomStatusImpl(std::string sClassroomId, int courseType, int &code, std::string &error,
                                    std::string &result);
    void GetUserIssueList();
    void GetUserTagList(bool inClass, uint nCourseType, qlonglong nStart);
    void UploadEvaluation(uint nCourseType, qlonglong nStart, int teacherScore, QString teacherTags,
                          QString teacherComment, int netWorkScore, QString netWorkTags);
    void GetTeacherCertificate(QString classroomId);
    void GetCourswareMaterials(long studentId, qlonglong nStart, uint nCourseType, uint nLevel, uint nUnit,
                               uint nLesson, QString sClassRoomId, QString sTopic, eOutlineType type);
    void GetPreviewRecord(long studentId, qlonglong nStart, uint nCourseType, uint nLevel, uint nUnit,
                          uint nLesson);
    void SubmitPreviewVoice(long courseMapId, QString voiceFile);
    void GetPreviewScore(long studentId, long previewCourseId);
    void GetReviewRecord(uint nCourseType, uint nLevel, uint nUnit, uint nLesson, QString classRoomId);
    void ReviewScore(QString reviewRecordId, long questionId, long answerId, QString file);
    void GetClassRecordScore(QString classroomId, QString content, int type, int id, QString file);
    void SaveReviewRecord(QString reviewData);

private:
    // The text with every secret of a login text or reply masked, for log lines.
    static std::string masked(const std::string &text);
    static QString text(const std::string &utf8) { return QString::fromStdString(utf8); }
    static std::string utf8(const QString &text) { return text.toStdString(); }
    // An upload path as the library opens it: the file system's bytes.
    static std::string filePath(const QString &path);
    QString errorText(int code);
    QString translation(const char *key) const;

    void clearLogin();
    // The token of the login text under the role's key.
    std::string tokenOf(const QJsonObject &login) const;
    // The sign-in chain after a successful sign-in; true when the course list came.
    bool runSignInChain();

    // Course-list work (AsyncTaskCourse.cpp).
    // The fetch: the clock and prepare time stored, the schedule parsed but
    // not yet published (null on failure).
    QSharedPointer<ZorvanClassSchedule> getCourseListPrivate(int type, int level, int stageId);
    void applyServerClock(const QJsonObject &courseList);
    bool GetUserCoursePackageInfo(ZorvanCourse *course);
    void splitCourseLists(const QSharedPointer<ZorvanClassSchedule> &schedule);
    void runUpdateGate();
    bool isClassNear() const;

    // Review material (AsyncTaskClassroom.cpp).
    int queryMaterial(uint courseType, uint level, uint unit, uint lesson, const std::string &classroomId,
                      std::string &reply);
    int generateRecord(uint courseType, uint level, uint unit, uint lesson, const std::string &classroomId,
                       int materialId, std::string &reply);
    void queueStickers(const ZorvanCourse &course);

    QThread m_thread;
    UserType m_userType = UserType_Student;
    kxHttp::IKXHttpInterface *m_request = nullptr;
    int m_userId = 0;
    std::string m_token;
    std::string m_loginInfo;
    std::unique_ptr<CSystemHelper> m_systemHelper;
    QSharedPointer<Zorvan10MinutesInfo> m_tenMinutes; // the last good ten-minute record
};
