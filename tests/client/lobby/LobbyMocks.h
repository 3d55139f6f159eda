/*
 * Methods that ask a controller for something hand their name and arguments to MockBase::rec,
 * which puts the published controller name in front and appends the result to the Journal, giving
 * entries such as MainView.setZoom. A recorded request gets no answer by itself; the reply comes
 * when a test emits the matching signal. Simple getters return fixed or preset values and leave no
 * entry. The mocks hold the journal by bare pointer and take no parent, so their creator must keep
 * the journal alive and settle who deletes them.
 */
#pragma once

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStringList>
#include <QVariant>

// Stand-ins for the controllers the lobby window publishes to its QML. Every
// call lands in one shared journal, in order, so that a test reads what the
// shell asked for and in which sequence. Signals are emitted by the tests.

class Journal : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Expects the full entry name, controller and method joined by a dot. Being invokable, it also
    // lets QML add entries of its own in sequence with those of the mocks.
    Q_INVOKABLE void add(const QString &what, const QVariantList &args = {})
    {
        m_names << what;
        // The QVariant wrapper keeps the arguments together as one element. Streaming the bare
        // list would append its items one by one, and the two lists would no longer match index
        // for index.
        m_args << QVariant(args);
    }
    Q_INVOKABLE QStringList names() const { return m_names; }
    // Returns one inner list per matching call, oldest first. After setZoom(1.0) and
    // setZoom(0.75), argsOf("MainView.setZoom") is [[1.0], [0.75]]. A name that was not recorded
    // gives an empty list, and a call without arguments gives an empty inner list.
    Q_INVOKABLE QVariantList argsOf(const QString &what) const
    {
        QVariantList all;
        for (int i = 0; i < m_names.size(); ++i) {
            if (m_names.at(i) == what)
                all << m_args.at(i);
        }
        return all;
    }
    // Compares whole entries and minds case: "MainView.Exit" is found, "Exit" alone is not.
    Q_INVOKABLE int count(const QString &what) const { return m_names.count(what); }
    Q_INVOKABLE void clear()
    {
        // Both lists must be emptied together, or later arguments would be paired with the wrong
        // names.
        m_names.clear();
        m_args.clear();
    }

private:
    // Entry i of m_names belongs to entry i of m_args, so both always have the same length.
    QStringList m_names;
    QVariantList m_args;
};

class MockBase : public QObject
{
    Q_OBJECT
public:
    MockBase(const QString &name, Journal *journal)
        : m_name(name)
        , m_journal(journal)
    {
    }

protected:
    // The name here must be the one the tests search for; "Exit" from the MainView mock becomes
    // "MainView.Exit".
    void rec(const char *what, const QVariantList &args = {}) { m_journal->add(m_name + '.' + what, args); }

private:
    QString m_name;
    // Shared with the other mocks and not owned.
    Journal *m_journal;
};

class MockMainView : public MockBase
{
    Q_OBJECT
public:
    MockMainView(Journal *journal, QQmlEngine *engine)
        : MockBase("MainView", journal)
        , m_engine(engine)
    {
    }
    Q_INVOKABLE void setZoom(double zoom)
    {
        // Recorded before the context property changes, so calls that QML bindings make in
        // response to the new zoom land behind this entry.
        rec("setZoom", { zoom });
        // Unlike most requests this one takes effect: QML that reads Zoom from the root context
        // sees the new value.
        m_engine->rootContext()->setContextProperty("Zoom", zoom);
    }
    Q_INVOKABLE void Exit() { rec("Exit"); }
    Q_INVOKABLE void RecordShowUpdateTip(QString v, QString t) { rec("RecordShowUpdateTip", { v, t }); }
    Q_INVOKABLE void onUpdateClickResult(bool ok, QString v) { rec("onUpdateClickResult", { ok, v }); }
    Q_INVOKABLE void RecordShowAdTip(int id, bool show) { rec("RecordShowAdTip", { id, show }); }
    Q_INVOKABLE void RecordDisableAdTip(int id) { rec("RecordDisableAdTip", { id }); }
    Q_INVOKABLE void onConfirmTokenInvalid() { rec("onConfirmTokenInvalid"); }
    Q_INVOKABLE void onQmlLogInfo(QString text) { rec("onQmlLogInfo", { text }); }
    Q_INVOKABLE QString GetAppVersion() { return QStringLiteral("v3.1.4"); }
    Q_INVOKABLE void doGotoReviewTipRecord(QString room, qlonglong start)
    {
        rec("doGotoReviewTipRecord", { room, start });
    }
    Q_INVOKABLE void doGotoReviewChoiceRecord(QString room, qlonglong start, bool go)
    {
        rec("doGotoReviewChoiceRecord", { room, start, go });
    }
    Q_INVOKABLE bool IsShadowEnable() { return m_shadow; }
    // The path for QML: it leaves an entry and changes the state that IsShadowEnable returns.
    Q_INVOKABLE void SetShadowEnable(bool enable)
    {
        rec("SetShadowEnable", { enable });
        m_shadow = enable;
    }
    // Sets the same state without an entry, so a test can prepare it and the journal still shows
    // only what the shell did.
    Q_INVOKABLE void setShadowState(bool enable) { m_shadow = enable; }

signals:
    void signalShowUpdateTip(QString version, QString logs, QString updateType);
    void signalShowAdTip(int adId, QString adUrl);
    void signalTokenInvalid(QString error);

private:
    QQmlEngine *m_engine;
    bool m_shadow = false;
};

class MockAccountMgr : public MockBase
{
    Q_OBJECT
public:
    explicit MockAccountMgr(Journal *journal)
        : MockBase("AccountMgr", journal)
    {
    }
    Q_INVOKABLE void AutoLogIn() { rec("AutoLogIn"); }
    Q_INVOKABLE void GetUserInfo() { rec("GetUserInfo"); }
    Q_INVOKABLE void actionRecordUserLogin() { rec("actionRecordUserLogin"); }
    Q_INVOKABLE void actionRecordUserLogout() { rec("actionRecordUserLogout"); }
    Q_INVOKABLE void LogOut() { rec("LogOut"); }

signals:
    void loginStateChanged(bool bLogin);
    void userInfoChanged();
    void responseGetUserInfo(int code, QString error, QString result);
    void signalAutoLogIn(QString record);
    void signalLogIn(QString phone, QString password, QString areaCode, QString areaName, int type);
    void signalLogOut();
    void responseAutoLogIn(int code, QString error, QString result);
    void responseLogIn(int code, QString error, QString result);
    void responseLogOut(int code, QString error, QString result);
};

class MockClassMgr : public MockBase
{
    Q_OBJECT
    Q_PROPERTY(int showType READ showType WRITE setShowType NOTIFY showTypeChanged)
public:
    explicit MockClassMgr(Journal *journal)
        : MockBase("ClassMgr", journal)
    {
    }
    int showType() const { return m_showType; }
    void setShowType(int type)
    {
        // Setting the current value again emits nothing. With the initial 1, setShowType(1) is
        // silent and setShowType(2) signals once, after the new value is stored.
        if (type == m_showType)
            return;
        m_showType = type;
        emit showTypeChanged();
    }
    Q_INVOKABLE QString GetBookingQrUrl() { return QString(); }
    Q_INVOKABLE void startDetect() { rec("startDetect"); }
    Q_INVOKABLE void stopDetect() { rec("stopDetect"); }
    // Only records; signalGetCourseList and responseGetCourseList stay quiet until a test emits
    // them.
    Q_INVOKABLE void GetCourseList(int type, int level, int stage, int stageId)
    {
        rec("GetCourseList", { type, level, stage, stageId });
    }
    Q_INVOKABLE void GetIntensiveStageStatus(int level, int stage, int stageId)
    {
        rec("GetIntensiveStageStatus", { level, stage, stageId });
    }

signals:
    void showTypeChanged();
    void signalShowTips(QString tips, QVariant course, bool autoEnter);
    void signalReviewTips(uint nCourseType, uint nLevel, uint nUnit, uint nLesson, qlonglong nStartTime,
                          QString sClassRoomId, QString sTopic);
    void signalGetCourseList(bool bLogin, int nType, int nLevel, int nStage, int nStageId);
    void responseGetCourseList(int code, int nType, int nLevel, int nStage, int nStageId);
    void signalGetIntensiveStageStatus(int nLevel, int nStage, int nStageId);
    void responseGetIntensiveStageStatus(int code, QString error, QString result);

private:
    int m_showType = 1;
};

class MockEquipMgr : public MockBase
{
    Q_OBJECT
    Q_PROPERTY(int detectType MEMBER m_type)
public:
    explicit MockEquipMgr(Journal *journal)
        : MockBase("EquipMgr", journal)
    {
    }
    // Records the question and answers with whatever the test wrote to detectType, or 0 if it
    // wrote nothing.
    Q_INVOKABLE int NeedDetectEquip()
    {
        rec("NeedDetectEquip");
        return m_type;
    }

private:
    // Exposed through detectType without a notify signal, so bindings on that property do not
    // follow a change.
    int m_type = 0;
};

class MockOutlineWindow : public MockBase
{
    Q_OBJECT
public:
    explicit MockOutlineWindow(Journal *journal)
        : MockBase("OutlineWindow", journal)
    {
    }
    // Arguments are journalled in parameter order: start is at index 4, room at 5 and outlineType
    // at 7.
    Q_INVOKABLE void JoinOutline(uint type, uint level, uint unit, uint lesson, qlonglong start, QString room,
                                 QString topic, int outlineType)
    {
        rec("JoinOutline", { type, level, unit, lesson, start, room, topic, outlineType });
    }
    Q_INVOKABLE void RetryJoinOutline() { rec("RetryJoinOutline"); }

signals:
    void signalStartLoading();
    void signalStopLoading(int code, QString error, int type, QString result);
};

class MockArdmoorAccess : public MockBase
{
    Q_OBJECT
    Q_PROPERTY(QString popupLink MEMBER m_link)
public:
    explicit MockArdmoorAccess(Journal *journal)
        : MockBase("ArdmoorAccess", journal)
    {
    }
    // Only source 1000 yields the link set through popupLink; other sources get an empty string.
    // The lookup is not recorded, unlike openArdmathUrl.
    Q_INVOKABLE QString getArdmoorLink(int source) { return source == 1000 ? m_link : QString(); }
    Q_INVOKABLE QString getArdmoorIcon(int) { return QString(); }
    Q_INVOKABLE void openArdmathUrl(int source) { rec("openArdmathUrl", { source }); }
    Q_INVOKABLE void doRecordArdmoorAccess(int act, int source)
    {
        rec("doRecordArdmoorAccess", { act, source });
    }

private:
    QString m_link;
};

// Its entries start with "ClassroomDoorKeeper.", the name QML knows, not with the name of this
// class.
class MockDoorKeeper : public MockBase
{
    Q_OBJECT
public:
    explicit MockDoorKeeper(Journal *journal)
        : MockBase("ClassroomDoorKeeper", journal)
    {
    }
    Q_INVOKABLE void RetryJoinCourse() { rec("RetryJoinCourse"); }
    Q_INVOKABLE void CancelJoinCourse() { rec("CancelJoinCourse"); }

signals:
    void signalJoinStarted(QObject *course, bool bPreview);
    void signalJoinProgress(QString progress);
    void signalJoinFinished(int code, QString error);
    void signalJoinStoped();
};
