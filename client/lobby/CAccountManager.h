#pragma once

#include "server/AsyncTask.h"
#include "services/ZorvanServerTriggers.h"

#include <QObject>
#include <QString>

class CCourvaleMainWindow;
class JQmlTableModel;

// The QML-facing controller of the student's account ("AccountMgr"):
// automatic and manual sign-in, sign-out, verification codes, registration,
// password reset, the phone check, the account information, the dialling
// codes ("PhonePrefixModel", "PhonePrefixSearchModel") and the self-test
// page. It makes no server call itself: every request is one of its signals,
// connected to the worker's slot, and every answer a worker signal that one of
// its handlers takes on the GUI thread and passes on to QML.
//
// What it asks of the lobby window and of the application goes out as three
// signals, which whoever creates the controller connects directly:
// signalLoginLoadingStart (the window's LoginLoadingStart), signalUserId (the
// application's setUserId) and signalServerTriggers (the window's
// SetServerTriggers).
//
// Threads: everything runs on the GUI thread; the worker's own thread is
// reached only through the queued connections made by the constructor.
class CAccountManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString defaultRegex READ defaultRegex WRITE setDefaultRegex NOTIFY defaultRegexChanged)
public:
    // Steps of the registration funnel (analytics "client_register_rate").
    enum RegisterRate {
        VerificationPageShow = 1,
        VerificationPageCodeGet = 2,
        VerificationPageRegister = 3,
        RegisterPageShow = 4,
        RegisterPageVerificationCodeGet = 5,
        RegisterPageRegister = 6,
    };
    Q_ENUM(RegisterRate)

    // `mainWindow` is kept, not owned (may be null); `worker` is the
    // application's server-call worker, which outlives the controller.
    CAccountManager(CCourvaleMainWindow *mainWindow, AsyncTask *worker);
    ~CAccountManager() override;

    // Sign-in kinds, verification-code kinds and funnel steps arrive from
    // QML as numbers, hence the int parameters.
    Q_INVOKABLE void AutoLogIn();
    Q_INVOKABLE void LogIn(QString sPhone, QString sPassword, QString area_code, QString area_name,
                           int type = LoginWay_Password);
    Q_INVOKABLE void LogOut();
    Q_INVOKABLE void loginVerifyCode(QString sPhone, QString area_code, QString area_name);
    Q_INVOKABLE void RegisterCode(QString sPhone, QString area_code);
    Q_INVOKABLE void RegisterPhone(QString sPhone, QString sPassword, QString sCode, QString area_code,
                                   QString area_name);
    Q_INVOKABLE void ResetPwdCode(QString sPhone, QString area_code, QString area_name);
    Q_INVOKABLE void ResetPwdPhone(QString sPhone, QString sPassword, QString sCode, QString area_code,
                                   QString area_name);
    Q_INVOKABLE void CheckPhone(QString sPhone);
    Q_INVOKABLE void GetUserInfo();
    Q_INVOKABLE void SetUserInfo(QString name, qlonglong birthday);
    Q_INVOKABLE void RunSelfTest();
    Q_INVOKABLE void actionRecordUserLogin();
    Q_INVOKABLE void actionRecordUserLogout();
    Q_INVOKABLE void doRecordRegisterRate(int type);
    // The registration agreement page: https://<host>/protocol.html, the host
    // being config/interface.ini [account] "mobileWebHost".
    Q_INVOKABLE QString agreementUrl() const;
    // The course-purchase QR picture on the static host of the host data.
    Q_INVOKABLE QString purchaseQrUrl() const;
    // Ownership stays with the controller.
    Q_INVOKABLE JQmlTableModel *get_phone_prefix_model() const { return m_phonePrefixModel; }
    Q_INVOKABLE JQmlTableModel *get_phone_prefix_search_model() const { return m_phonePrefixSearchModel; }

public slots:
    void onGetPhonePrefix(int code, QString error, QString result);
    // Rebuilds the dialling-code model from the server's list: 0, or -1 when
    // the text is empty.
    int model_init(QString json_str);
    // Rebuilds the search model with the rows whose key holds the text: 0,
    // or -1 for a blank text.
    int model_search(QString key_str);
    QString defaultRegex() const { return m_defaultRegex; }
    // Always announces, also when the text does not change.
    void setDefaultRegex(QString prefix);

    // The worker's answers.
    void onAutoLogIn(int code, QString error, int userid, QString usertoken, QString userinfo);
    void onLogIn(int code, QString error, int userid, QString usertoken, QString userinfo);
    // Also the lobby window's local sign-out (0, "", "") after the notice
    // that the sign-in is no longer valid.
    void onLogOut(int code, QString error, QString result);
    void onVerifyCode(int code, QString error, QString result, VerifyCodeType type);
    void onRegisterCode(int code, QString error, QString result);
    void onRegisterPhone(int code, QString error, QString result);
    void onResetPwdCode(int code, QString error, QString result);
    void onResetPwdPhone(int code, QString error, QString result);
    void onCheckPhone(int code, QString error, QString result);
    void onGetUserInfo(int code, QString error, QString result);
    void onSetUserInfo(int code, QString error, QString result);
    void onRunSelfTest(int code, QString error, QString result);
    void onGetServerTriggers(int code, QString error, QString result);

signals:
    // Requests to the worker.
    void signalGetPhonePrefix();
    void signalAutoLogIn(QString sUserInfo);
    void signalLogIn(QString sPhone, QString sPassword, QString area_code, QString area_name,
                     LoginWay type = LoginWay_Password);
    void signalLoginVerifyCode(QString sPhone, QString area_code, QString area_name, VerifyCodeType type);
    void signalLogOut();
    void signalRegisterCode(QString sPhone, QString area_code);
    void signalRegisterPhone(QString sPhone, QString sPassword, QString sCode, QString area_code,
                             QString area_name);
    void signalResetPwdCode(QString sPhone, QString area_code, QString area_name);
    void signalResetPwdPhone(QString sPhone, QString sPassword, QString sCode, QString area_code,
                             QString area_name);
    void signalCheckPhone(QString sPhone);
    void signalGetUserInfo();
    void signalSetUserInfo(QString sName, qlonglong birthday);
    void signalGetOnceTimeToken();

    // Answers to QML.
    void responseAutoLogIn(int code, QString error, QString result);
    void responseLogIn(int code, QString error, QString result);
    void responseLogOut(int code, QString error, QString result);
    void responseVerifyCode(int code, QString error, QString result, int type);
    void responseRegisterCode(int code, QString error, QString result);
    void responseRegisterPhone(int code, QString error, QString result);
    void responseResetPwdCode(int code, QString error, QString result);
    void responseResetPwdPhone(int code, QString error, QString result);
    void responseCheckPhone(int code, QString error, QString result);
    void responseGetUserInfo(int code, QString error, QString result);
    void responseSetUserInfo(int code, QString error, QString result);

    void loginStateChanged(bool bLogin);
    void userInfoChanged();
    void defaultRegexChanged();

    // To the lobby window and the application (see the class comment).
    void signalLoginLoadingStart();
    void signalUserId(QString id);
    void signalServerTriggers(ZorvanServerTriggers config);

private:
    enum class UserEvent { Login, ShortMsg, Register };
    void recordUserEvent(UserEvent kind, int code, QString idText);
    // The decimal user id of the data center's user record to the application.
    void announceUserId();
    // The sign-in reply for a log line: the role's token member removed and
    // every other secret masked.
    static QString loggableReply(const QString &reply);
    void checkFirstSignInFunnel(const QString &userinfo);
    // The self-test address of the user record, when it may be opened.
    QUrl selfTestUrl() const;

    CCourvaleMainWindow *m_mainWindow = nullptr;
    JQmlTableModel *m_phonePrefixModel = nullptr;
    JQmlTableModel *m_phonePrefixSearchModel = nullptr;
    QString m_defaultRegex;
};
