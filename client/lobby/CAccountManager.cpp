/*
 * Turns the account calls made from QML into signals for the server-call worker and handles the
 * worker's answers. A successful sign-in or sign-out first updates the stored account and the data
 * center, then announces the new state, and only then emits the response signal, so directly
 * connected listeners find the new data in place. Sign-in and registration answers are also
 * recorded as analytics events, and process-wide flags keep the first-install funnel steps from
 * repeating. The self-test takes two trips: a one-time token is requested first, and its answer
 * opens the browser.
 */
#include "lobby/CAccountManager.h"

#include "KXLogMask.h"
#include "ModulePath.h"
#include "PrivateProfile.h"
#include "common/CConfigManager.h"
#include "common/ClientLog.h"
#include "common/ClientSystemInfo.h"
#include "common/CorvaleAppBase.h"
#include "lobby/JQmlTableModel.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanStudent.h"
#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordRegisterRate.h"
#include "services/analytics/KXActionRecordUserLogin.h"
#include "services/analytics/KXActionRecordUserRegister.h"
#include "services/analytics/KXActionRecordUserShortMsg.h"

#include <QDebug>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QUrl>
#include <QUrlQuery>

namespace {
// The registration funnel's once-flags belong to the process: a second
// controller does not record a step again.
bool g_verifyCodeStepPending = true;
bool g_registerCodeStepPending = true;
bool g_registerStepPending = true;
// Cleared only once the step has really been recorded, so a first sign-in whose reply does not
// qualify leaves it set.
bool g_firstSignInStepPending = true;

// Printed in place of the phone number, which must stay out of the debug output.
const char *const kMasked = "************";
// The school's mobile web host when config/interface.ini names none: no real
// host, a deployment sets its own.
const char *const kDefaultMobileWebHost = "m.tovrel.invalid";

// Null while there is no application object, so callers test the result before using it. Holding
// the returned pointer keeps the data center alive for the length of the call.
QSharedPointer<ZorvanDataCenter> dataCenter()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    return app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
}

CConfigManager *settings()
{
    return CConfigManager::GetInstance();
}

// An unknown step gives an empty text, which doRecordRegisterRate takes as the sign to record
// nothing. A new RegisterRate value therefore needs a case here before it is reported.
const char *registerRateText(int type)
{
    switch (type) {
    case CAccountManager::VerificationPageShow:
        return "verificationPage_show";
    case CAccountManager::VerificationPageCodeGet:
        return "verificationPageCode_get";
    case CAccountManager::VerificationPageRegister:
        return "verificationPage_register";
    case CAccountManager::RegisterPageShow:
        return "registerPage_show";
    case CAccountManager::RegisterPageVerificationCodeGet:
        return "registerPageVerificationCode_get";
    case CAccountManager::RegisterPageRegister:
        return "registerPage_register";
    default:
        return "";
    }
}
} // namespace

CAccountManager::CAccountManager(CCourvaleMainWindow *mainWindow, AsyncTask *worker)
    : m_mainWindow(mainWindow)
{
    qmlRegisterType<JQmlTableModel>("JQmlTableModel", 1, 0, "JQmlTableModel");

    // Without a worker the controller still builds its models, but its requests reach nobody and
    // no answers arrive.
    if (worker) {
        connect(this, &CAccountManager::signalGetPhonePrefix, worker, &AsyncTask::getTelphonePrefix);
        connect(this, &CAccountManager::signalAutoLogIn, worker, &AsyncTask::AutoLogIn);
        connect(this, &CAccountManager::signalLogIn, worker, &AsyncTask::LogIn);
        connect(this, &CAccountManager::signalLoginVerifyCode, worker, &AsyncTask::loginVerifyCode);
        connect(this, &CAccountManager::signalLogOut, worker, &AsyncTask::LogOut);
        connect(this, &CAccountManager::signalRegisterCode, worker, &AsyncTask::RegisterCode);
        connect(this, &CAccountManager::signalRegisterPhone, worker, &AsyncTask::RegisterPhone);
        connect(this, &CAccountManager::signalResetPwdCode, worker, &AsyncTask::ResetPwdCode);
        connect(this, &CAccountManager::signalResetPwdPhone, worker, &AsyncTask::ResetPwdPhone);
        connect(this, &CAccountManager::signalCheckPhone, worker, &AsyncTask::CheckPhone);
        connect(this, &CAccountManager::signalGetUserInfo, worker, &AsyncTask::GetUserInfo);
        connect(this, &CAccountManager::signalSetUserInfo, worker, &AsyncTask::SetUserInfo);
        connect(this, &CAccountManager::signalGetOnceTimeToken, worker, &AsyncTask::GetOnceTimeToken);

        connect(worker, &AsyncTask::responseGetTelphonePrefix, this, &CAccountManager::onGetPhonePrefix);
        connect(worker, &AsyncTask::responseAutoLogIn, this, &CAccountManager::onAutoLogIn);
        connect(worker, &AsyncTask::responseLogIn, this, &CAccountManager::onLogIn);
        connect(worker, &AsyncTask::responseLogOut, this, &CAccountManager::onLogOut);
        connect(worker, &AsyncTask::responseVerifyCode, this, &CAccountManager::onVerifyCode);
        connect(worker, &AsyncTask::responseRegisterCode, this, &CAccountManager::onRegisterCode);
        connect(worker, &AsyncTask::responseRegisterPhone, this, &CAccountManager::onRegisterPhone);
        connect(worker, &AsyncTask::responseResetPwdCode, this, &CAccountManager::onResetPwdCode);
        connect(worker, &AsyncTask::responseResetPwdPhone, this, &CAccountManager::onResetPwdPhone);
        connect(worker, &AsyncTask::responseCheckPhone, this, &CAccountManager::onCheckPhone);
        connect(worker, &AsyncTask::responseGetUserInfo, this, &CAccountManager::onGetUserInfo);
        connect(worker, &AsyncTask::responseSetUserInfo, this, &CAccountManager::onSetUserInfo);
        // The token answer has no handler that merely passes it on: every successful one goes
        // straight to opening the self-test page.
        connect(worker, &AsyncTask::responseGetOnceTimeToken, this, &CAccountManager::onRunSelfTest);
        connect(worker, &AsyncTask::responseGetServerTriggers, this, &CAccountManager::onGetServerTriggers);
    }

    const QStringList roles { QStringLiteral("name"), QStringLiteral("code"), QStringLiteral("codeName"),
                              QStringLiteral("regex"), QStringLiteral("maxLength") };
    // Both models need the same roles in the same order, because model_search copies rows column
    // by column from the first into the second.
    m_phonePrefixModel = new JQmlTableModel(this);
    m_phonePrefixModel->setRoles(roles);
    m_phonePrefixSearchModel = new JQmlTableModel(this);
    m_phonePrefixSearchModel->setRoles(roles);
    // Handed to scripts by the getters: the engine must never collect them.
    QQmlEngine::setObjectOwnership(m_phonePrefixModel, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(m_phonePrefixSearchModel, QQmlEngine::CppOwnership);
}

CAccountManager::~CAccountManager()
{
    // Both models are children of this object as well. Deleting a child takes it off its parent's
    // list, so QObject's destructor does not delete it a second time.
    delete m_phonePrefixModel;
    delete m_phonePrefixSearchModel;
}

void CAccountManager::AutoLogIn()
{
    emit signalLoginLoadingStart();
    QString record;
    const bool stored = settings()->GetAccountInfo(record);
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    // Automatic sign-in needs both the host data's switch and a stored account. With no data
    // center the switch counts as off.
    const bool enabled = center && center->GetAppHostConfig().autoLogin;
    if (enabled && stored) {
        emit signalAutoLogIn(record);
        return;
    }
    // Answers QML directly with -1, since the loading state has already been announced and no
    // worker answer will follow. This path skips onAutoLogIn, so the stored account is kept and no
    // analytics event is recorded.
    emit responseAutoLogIn(-1, QString(), QString());
}

void CAccountManager::LogIn(QString sPhone, QString sPassword, QString area_code, QString area_name, int type)
{
    emit signalLoginLoadingStart();
    emit signalLogIn(sPhone, sPassword, area_code, area_name, LoginWay(type));
}

void CAccountManager::LogOut()
{
    emit signalLogOut();
}

void CAccountManager::loginVerifyCode(QString sPhone, QString area_code, QString area_name)
{
    emit signalLoginVerifyCode(sPhone, area_code, area_name, VerifyCodeType_Login);
    qDebug() << "CAccountManager::loginVerifyCode" << kMasked << area_code << area_name
             << VerifyCodeType_Login;
}

void CAccountManager::RegisterCode(QString sPhone, QString area_code)
{
    emit signalRegisterCode(sPhone, area_code);
}

void CAccountManager::RegisterPhone(QString sPhone, QString sPassword, QString sCode, QString area_code,
                                    QString area_name)
{
    emit signalRegisterPhone(sPhone, sPassword, sCode, area_code, area_name);
}

void CAccountManager::ResetPwdCode(QString sPhone, QString area_code, QString area_name)
{
    emit signalResetPwdCode(sPhone, area_code, area_name);
}

void CAccountManager::ResetPwdPhone(QString sPhone, QString sPassword, QString sCode, QString area_code,
                                    QString area_name)
{
    emit signalResetPwdPhone(sPhone, sPassword, sCode, area_code, area_name);
}

void CAccountManager::CheckPhone(QString sPhone)
{
    emit signalCheckPhone(sPhone);
}

void CAccountManager::GetUserInfo()
{
    emit signalGetUserInfo();
}

void CAccountManager::SetUserInfo(QString name, qlonglong birthday)
{
    emit signalSetUserInfo(name, birthday);
}

void CAccountManager::setDefaultRegex(QString prefix)
{
    m_defaultRegex = prefix;
    emit defaultRegexChanged();
}

// Reads the id back from the data center, so it must run after SetUserLoginInfo. Without a data
// center or a user it announces "0".
void CAccountManager::announceUserId()
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    const int userId = center && center->GetUser() ? center->GetUser()->userId : 0;
    emit signalUserId(QString::number(userId));
}

void CAccountManager::onAutoLogIn(int code, QString error, int, QString, QString userinfo)
{
    if (code == 0) {
        LOG_INFO("[CLIENT] User AutoLogin");
        if (const QSharedPointer<ZorvanDataCenter> center = dataCenter())
            center->SetUserLoginInfo(userinfo);
        // The id goes out before loginStateChanged, so the application knows the user by the time
        // listeners react to the sign-in.
        announceUserId();
        emit loginStateChanged(true);
    } else if (code == -2 || code > 999) {
        // Forgets the stored account only for -2 or codes above 999. Other failures, such as 28 or
        // -1, keep it, so the next start can try again.
        settings()->ClearAccountInfo();
    }
    emit responseAutoLogIn(code, error, QString());

    // The event carries the user id only when the reply holds it as a non-zero JSON number: 1234
    // gives "1234", while a missing id, the string "1234" or unparsable text gives an empty id,
    // for which recordUserEvent puts in the device id.
    const QJsonValue id = QJsonDocument::fromJson(userinfo.toUtf8()).object().value(QLatin1String("userId"));
    const qint64 userId = id.isDouble() ? qint64(id.toDouble()) : 0;
    recordUserEvent(UserEvent::Login, code, userId == 0 ? QString() : QString::number(userId));
}

void CAccountManager::onLogIn(int code, QString error, int, QString, QString userinfo)
{
    // Stricter than onAutoLogIn: any failed manual sign-in forgets the stored account, whatever
    // the code.
    if (code != 0) {
        settings()->ClearAccountInfo();
    } else {
        LOG_INFO("[CLIENT] User ManualLogin");
        // Stores the whole reply. AutoLogIn later reads the account record back from the same
        // settings and hands it to the worker.
        settings()->SetAccountInfo(userinfo);
        if (const QSharedPointer<ZorvanDataCenter> center = dataCenter())
            center->SetUserLoginInfo(userinfo);
        announceUserId();
        emit loginStateChanged(true);
    }
    emit responseLogIn(code, error, QString());
    // No id is passed, so a manual sign-in is recorded under the device id even when it succeeds.
    recordUserEvent(UserEvent::Login, code, QString());
    if (code == 0 && settings()->isFirstInstall() && g_firstSignInStepPending)
        checkFirstSignInFunnel(userinfo);
}

// Called after a successful manual sign-in on a first install while the step is pending. It
// records the step only when operateType is 0: a 1 is passed over silently, while a negative or
// non-numeric value is logged as an error.
void CAccountManager::checkFirstSignInFunnel(const QString &userinfo)
{
    // Done before the reply is looked at, so it happens whichever way the checks below turn out.
    settings()->isFirstInstall(0);
    const QJsonValue type
        = QJsonDocument::fromJson(userinfo.toUtf8()).object().value(QLatin1String("operateType"));
    if (!type.isDouble()) {
        LOG_ERROR("[CLIENT] RegisterRate, no operateType, userinfo:%s",
                  loggableReply(userinfo).toUtf8().constData());
        return;
    }
    const double value = type.toDouble();
    // The cast cuts off the fraction, so the comparison is made on a whole number.
    if (static_cast<long long>(value) == 0) {
        doRecordRegisterRate(VerificationPageRegister);
        g_firstSignInStepPending = false;
    } else if (value < 0) {
        LOG_ERROR("[CLIENT] RegisterRate, operateType convert failed, userinfo:%s",
                  loggableReply(userinfo).toUtf8().constData());
    }
}

// Parses the reply and writes it out again instead of editing the text. A reply that is not a JSON
// object comes out as "{}", so unparsable raw text never reaches the log.
QString CAccountManager::loggableReply(const QString &reply)
{
    QJsonObject object = QJsonDocument::fromJson(reply.toUtf8()).object();
    // Removed by name before masking, so the log line does not depend on MaskSecrets knowing this
    // member.
    object.remove(QStringLiteral("passToken"));
    const std::string compact = QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    return QString::fromStdString(kxHttp::MaskSecrets(compact));
}

void CAccountManager::onLogOut(int code, QString error, QString result)
{
    // A failed sign-out leaves the stored account and the user data untouched; QML still gets the
    // response with its code.
    if (code == 0) {
        settings()->ClearAccountInfo();
        if (const QSharedPointer<ZorvanDataCenter> center = dataCenter())
            center->ClearUserInfo();
        emit loginStateChanged(false);
    }
    emit responseLogOut(code, error, result);
}

void CAccountManager::onVerifyCode(int code, QString error, QString result, VerifyCodeType type)
{
    emit responseVerifyCode(code, error, result, type);
    // QML has its answer before the funnel is looked at. The step counts only for a successful
    // code request on a first install, and clearing the flag limits it to once per process.
    if (code == 0 && settings()->isFirstInstall() && g_verifyCodeStepPending) {
        doRecordRegisterRate(VerificationPageCodeGet);
        g_verifyCodeStepPending = false;
    }
}

void CAccountManager::onRegisterCode(int code, QString error, QString result)
{
    emit responseRegisterCode(code, error, result);
    recordUserEvent(UserEvent::ShortMsg, code, QString());
    if (code == 0 && settings()->isFirstInstall() && g_registerCodeStepPending) {
        doRecordRegisterRate(RegisterPageVerificationCodeGet);
        g_registerCodeStepPending = false;
    }
}

void CAccountManager::onRegisterPhone(int code, QString error, QString result)
{
    emit responseRegisterPhone(code, error, result);
    recordUserEvent(UserEvent::Register, code, QString());
    if (code == 0 && settings()->isFirstInstall() && g_registerStepPending) {
        doRecordRegisterRate(RegisterPageRegister);
        g_registerStepPending = false;
    }
}

void CAccountManager::onResetPwdCode(int code, QString error, QString result)
{
    emit responseResetPwdCode(code, error, result);
}

void CAccountManager::onResetPwdPhone(int code, QString error, QString result)
{
    emit responseResetPwdPhone(code, error, result);
}

void CAccountManager::onCheckPhone(int code, QString error, QString result)
{
    emit responseCheckPhone(code, error, result);
}

void CAccountManager::onGetUserInfo(int code, QString error, QString result)
{
    // The data center is updated before the response goes out, so a listener that reads the user
    // there sees the new values. On failure the old ones stay.
    if (code == 0) {
        if (const QSharedPointer<ZorvanDataCenter> center = dataCenter())
            center->SetUserInfo(result);
    }
    emit responseGetUserInfo(code, error, result);
}

void CAccountManager::onSetUserInfo(int code, QString error, QString result)
{
    // Only announces that the information changed. The new name and birthday are not written to
    // the data center here.
    if (code == 0)
        emit userInfoChanged();
    emit responseSetUserInfo(code, error, result);
}

void CAccountManager::onGetServerTriggers(int code, QString, QString result)
{
    if (code != 0)
        return;
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    if (!center)
        return;
    center->SetServerTriggers(result);
    // Sends on what the data center holds after taking in the text, not the raw reply, so the
    // receiver needs no parsing of its own.
    emit signalServerTriggers(center->GetServerTriggers());
}

// Builds and queues one analytics event for an answer. The success flag and the code are always
// filled in; the reason type depends on the range of the code. With Login, code 0 leaves it empty,
// 28 gives "API_Login_pwd_out", and 1001 or -1 gives "API_Login_pwd".
void CAccountManager::recordUserEvent(UserEvent kind, int code, QString idText)
{
    const bool transferError = code >= 1 && code <= 93;
    // Generic because the three event types are separate classes that share these field names; a
    // new event type must have them too.
    auto fill = [&](auto &event, const char *networkText, const char *plainText) {
        // Despite its name, this field receives the user id or, when that is empty, the device id.
        event.phone_number = idText.isEmpty() ? GetDeviceId() : idText;
        event.success = code == 0;
        event.fail_reason = QString::number(code);
        event.fail_reason_type = code == 0 ? QString()
            : transferError                ? QString::fromLatin1(networkText)
                                           : QString::fromLatin1(plainText);
        KXActionRecordManager::instance()->addRecord(&event);
    };
    // The registration-code event carries the registration texts and the
    // registration event the short-message texts: the analytics side reads
    // them so.
    switch (kind) {
    case UserEvent::Login: {
        KXActionRecordUserLogin event;
        fill(event, "API_Login_pwd_out", "API_Login_pwd");
        break;
    }
    case UserEvent::ShortMsg: {
        KXActionRecordUserShortMsg event;
        fill(event, "API_Register_Phone_out", "API_Register_Phone");
        break;
    }
    case UserEvent::Register: {
        KXActionRecordUserRegister event;
        fill(event, "API_ShortMessage_out", "API_ShortMessage");
        break;
    }
    }
}

void CAccountManager::doRecordRegisterRate(int type)
{
    LOG_INFO("[CLIENT] doRecordRegisterRate Params: %d", type);
    KXActionRecordRegisterRate event;
    event.type = QString::fromLatin1(registerRateText(type));
    // A number from QML outside the enum, such as 7, has an empty text and is logged but not
    // queued.
    if (!event.type.isEmpty())
        KXActionRecordManager::instance()->addRecord(&event);
}

void CAccountManager::actionRecordUserLogin()
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    // The sign-in data of the current user goes to the analytics as "cookies"; with nobody signed
    // in, the text is empty.
    const QString login = center && center->GetUser() ? center->GetUser()->loginInfo : QString();
    KXActionRecordManager::instance()->setConfig(QJsonObject { { QStringLiteral("cookies"), login } });
    KXActionRecordManager::instance()->loadFromLocalFile();
}

void CAccountManager::actionRecordUserLogout()
{
    // Writes the queue to the signed-out user's file, and later events no
    // longer go out with the ended sign-in.
    KXActionRecordManager::instance()->signOut();
}

// Gives the address only when it may be opened, else an empty QUrl, which is invalid; callers
// therefore need no more than isValid().
QUrl CAccountManager::selfTestUrl() const
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    const QSharedPointer<ZorvanUser> user = center ? center->GetUser() : QSharedPointer<ZorvanUser>();
    // Only a student record has a self-test address. For any other kind of user, or none, the cast
    // gives null and the text stays empty. The shared pointer above keeps the object alive while
    // the raw one is in use.
    const ZorvanStudent *student = dynamic_cast<const ZorvanStudent *>(user.data());
    const QString text = student ? student->selfTestUrl : QString();
    const QUrl url(text, QUrl::TolerantMode);
    if (text.isEmpty() || !url.isValid()) {
        LOG_ERROR("[CLIENT] selftest url is empty");
        return QUrl();
    }
    // The one-time token goes only to the school's own server over TLS.
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        LOG_ERROR("[CLIENT] selftest url refused, scheme:%s host:%s", url.scheme().toUtf8().constData(),
                  url.host().toUtf8().constData());
        return QUrl();
    }
    return url;
}

void CAccountManager::RunSelfTest()
{
    // Checked before asking, so no one-time token is requested for a page that could not be
    // opened.
    if (selfTestUrl().isValid())
        emit signalGetOnceTimeToken();
}

void CAccountManager::onRunSelfTest(int code, QString, QString result)
{
    if (code != 0)
        return;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(result.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return;
    const QString token = doc.object().value(QLatin1String("token")).toString();
    if (token.isEmpty()) {
        LOG_ERROR("[CLIENT] runselftest once token is empty!");
        return;
    }
    // Read afresh rather than kept from RunSelfTest, because the user may have changed or signed
    // out while the token was on its way.
    QUrl url = selfTestUrl();
    if (!url.isValid())
        return;
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("u"),
                       QString::number(center && center->GetUser() ? center->GetUser()->userId : 0));
    query.addQueryItem(QStringLiteral("t"), token);
    // Replaces any query the stored address already had: one ending in "?x=1" ends in
    // "?u=42&t=abc" for user 42 and token abc.
    url.setQuery(query);
    QDesktopServices::openUrl(url);
}

void CAccountManager::onGetPhonePrefix(int code, QString error, QString result)
{
    // An empty list is logged like a failure and leaves the model as it was, so dialling codes
    // loaded earlier stay usable.
    if (code == 0 && !result.isEmpty()) {
        model_init(result);
        return;
    }
    LOG_ERROR("[CLIENT] Get internationale Phone code, ret_code:%d; error:%s, result:\n%s", code,
              error.toUtf8().constData(), result.toUtf8().constData());
}

QString CAccountManager::agreementUrl() const
{
    // Read from the ini file at each call, so nothing is cached here. The setting must be a bare
    // host, because the scheme and the path are added below.
    const std::string host = winapi::GetPrivateProfileString(
        "account", "mobileWebHost", kDefaultMobileWebHost, winapi::GetInterfaceIniPath());
    return QStringLiteral("https://%1/protocol.html").arg(QString::fromStdString(host));
}

QString CAccountManager::purchaseQrUrl() const
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    const QString host = center ? center->GetAppHostConfig().staticHost : QString();
    // Unlike agreementUrl, no scheme is added, so staticHost has to bring its own. An empty result
    // means the host is not known yet or there is no data center.
    return host.isEmpty() ? QString() : host + QStringLiteral("/mp/images/qr_buy_course.jpg");
}
