#pragma once

#include "services/ZorvanCourse.h"
#include "services/ZorvanPaster.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QVariant>

class AsyncTask;
class CAiCourseListModel;
class CCourseListModel;
class CCourseTips;
class CLevelListModel;
class CStageTestListModel;
class QQuickView;
class ZorvanStudentClassSchedule;

// The controller behind the lobby's course screens, published to QML as
// "ClassMgr". It asks the server-call worker for the student's course lists,
// rebuilds the model of the answered type from the data center's schedule
// and tells QML through `showType` which screen to show; it keeps the
// screens' navigation state, starts the courseware and sticker downloads of
// every new course list, forwards the lobby's intensive-status, teacher-tag,
// certificate and evaluation requests, answers clock, lock and hit-test
// questions, records the course-list event, and drives the class tips.
//
// Threads: lives on the GUI thread, where every slot runs; requests reach the
// worker's thread through queued signals and its answers come back queued.
// The download record callbacks run on the download worker's thread and read
// only their own course, the data center (locked) and the record.
class CClassManager : public QObject
{
    Q_OBJECT
public:
    // Also arrives as a number from the pages.
    enum ShowType : int {
        MAIN_LIST = 1,
        MAIN_DETAIL_LIST = 2,
        INTENSIVE_LIST = 3,
        INTENSIVE_DETAIL_LIST = 4,
        AI_LIST = 5,
        STAGE_TEST_LIST = 6,
    };
    Q_ENUM(ShowType)

    Q_PROPERTY(ShowType showType READ showType WRITE setShowType NOTIFY showTypeChanged)
    Q_PROPERTY(int showLevel READ showLevel WRITE setShowLevel NOTIFY showLevelChanged)
    Q_PROPERTY(int showStage READ showStage WRITE setShowStage NOTIFY showStageChanged)
    Q_PROPERTY(int showStageId READ showStageId WRITE setShowStageId NOTIFY showStageIdChanged)
    Q_PROPERTY(int currentLevel READ currentLevel WRITE setCurrentLevel NOTIFY currentLevelChanged)
    Q_PROPERTY(int currentStage READ currentStage WRITE setCurrentStage NOTIFY currentStageChanged)
    Q_PROPERTY(int intensiveShowLevel READ intensiveShowLevel WRITE setIntensiveShowLevel NOTIFY
                   intensiveShowLevelChanged)
    Q_PROPERTY(int intensiveShowStage READ intensiveShowStage WRITE setIntensiveShowStage NOTIFY
                   intensiveShowStageChanged)
    Q_PROPERTY(int intensiveShowStageId READ intensiveShowStageId WRITE setIntensiveShowStageId NOTIFY
                   intensiveShowStageIdChanged)
    Q_PROPERTY(int intensiveCurrentLevel READ intensiveCurrentLevel WRITE setIntensiveCurrentLevel NOTIFY
                   intensiveCurrentLevelChanged)
    Q_PROPERTY(int intensiveCurrentStage READ intensiveCurrentStage WRITE setIntensiveCurrentStage NOTIFY
                   intensiveCurrentStageChanged)
    Q_PROPERTY(int intensiveCount READ intensiveCount WRITE setIntensiveCount NOTIFY intensiveCountChanged)
    Q_PROPERTY(int intensiveCurrentIndex READ intensiveCurrentIndex WRITE setIntensiveCurrentIndex NOTIFY
                   intensiveCurrentIndexChanged)
    Q_PROPERTY(bool aiStatus READ aiStatus WRITE setAiStatus NOTIFY aiStatusChanged)

public:
    // `worker` null: the application object's worker (its invokable
    // asyncTask()). The main view is not owned and may be null.
    explicit CClassManager(QQuickView *mainView, AsyncTask *worker = nullptr);
    ~CClassManager() override;

    CLevelListModel *mainListModel() const { return m_mainListModel; }
    CCourseListModel *mainDetailListModel() const { return m_mainDetailListModel; }
    CLevelListModel *intensiveListModel() const { return m_intensiveListModel; }
    CCourseListModel *intensiveDetailListModel() const { return m_intensiveDetailListModel; }
    CAiCourseListModel *aiCourseListModel() const { return m_aiCourseListModel; }
    CStageTestListModel *stageTestListModel() const { return m_stageTestListModel; }
    CCourseTips *courseTips() const { return m_tips; }
    // Course-list requests of this controller still waiting for their answer.
    int outstandingRequests() const { return m_outstanding; }

    // "<type>_<level>_<real unit>_<lesson>" and that plus "_<courseware md5>_<code md5>".
    static QString courseKey(const ZorvanCourse &course);
    static QString coursewareKey(const ZorvanCourse &course);
    // The "fail_reason_type" of the course-list event for an error tag.
    static QString failReasonType(const QString &tag);

    ShowType showType() const { return m_showType; }
    int showLevel() const { return m_showLevel; }
    int showStage() const { return m_showStage; }
    int showStageId() const { return m_showStageId; }
    int currentLevel() const { return m_currentLevel; }
    int currentStage() const { return m_currentStage; }
    int intensiveShowLevel() const { return m_intensiveShowLevel; }
    int intensiveShowStage() const { return m_intensiveShowStage; }
    int intensiveShowStageId() const { return m_intensiveShowStageId; }
    int intensiveCurrentLevel() const { return m_intensiveCurrentLevel; }
    int intensiveCurrentStage() const { return m_intensiveCurrentStage; }
    int intensiveCount() const { return m_intensiveCount; }
    int intensiveCurrentIndex() const { return m_intensiveCurrentIndex; }
    bool aiStatus() const { return m_aiStatus; }

signals:
    // Requests to the worker.
    void signalGetCourseList(bool bLogin, int nType, int nLevel, int nStage, int nStageId);
    void signalGetIntensiveStageStatus(int nLevel, int nStage, int nStageId);
    void signalGetUserTagList(bool inClass, uint nCourseType, qlonglong nStart);
    void signalTeacherCertificate(QString classroomId);
    void signalUploadEvaluation(uint nCourseType, qlonglong nStart, int teacherScore, QString teacherTags,
                                QString teacherComment, int netWorkScore, QString netWorkTags);

    // Answers to QML.
    void responseGetCourseList(int code, int nType, int nLevel, int nStage, int nStageId);
    void responseGetIntensiveStageStatus(int code, QString error, QString result);
    void responseGetUserTagList(bool inClass, int code, QString error, QString result);
    void responseTeacherCertificate(int code, QString error, QString result);
    void responseUploadEvaluation(int code, QString error, QString result);

    // Emitted by the tips object.
    void signalShowTips(QString tips, QVariant course, bool autoEnter);
    void signalUpdateTips(QString tips);
    void signalHideTips();
    void signalShowIntensiveTips(QString tips, QVariant course);
    void signalUpdateIntensiveTips(QString tips);
    void signalHideIntensiveTips();
    void signalShowTestTips(QString tips, QVariant course);
    void signalUpdateTestTips(QString tips);
    void signalHideTestTips();
    void signalReviewTips(uint nCourseType, uint nLevel, uint nUnit, uint nLesson, qlonglong nStartTime,
                          QString sClassRoomId, QString sTopic);

    void showTypeChanged();
    void showLevelChanged();
    void showStageChanged();
    void showStageIdChanged();
    void currentLevelChanged();
    void currentStageChanged();
    void intensiveShowLevelChanged();
    void intensiveShowStageChanged();
    void intensiveShowStageIdChanged();
    void intensiveCurrentLevelChanged();
    void intensiveCurrentStageChanged();
    void intensiveCountChanged();
    void intensiveCurrentIndexChanged();
    void aiStatusChanged();

public slots:
    void GetCourseList(int nType, int nLevel = -1, int nStage = -1, int nStageId = -1,
                       ZorvanCourse lastCourse = ZorvanCourse());
    void Refresh(ZorvanCourse lastCourse = ZorvanCourse());
    void onGetCourseList(int code, bool bLogin, int nType, int nLevel, int nStage, int nStageId);
    void onNewCourseLists(QList<QSharedPointer<ZorvanCourse>> newList,
                          QList<QSharedPointer<ZorvanCourse>> downloadList, QList<ZorvanPaster> pasterList);
    void updateListModel(CClassManager::ShowType type, int nLevel, int nStage, int nStageId);
    void GetIntensiveStageStatus(int nLevel, int nStage, int nStageId);
    void GetUserTagList(uint nCourseType, qlonglong nStart);
    void UploadEvaluation(uint nCourseType, qlonglong nStart, int teacherScore, QString teacherTags,
                          QString teacherComment, int netWorkScore, QString netWorkTags);
    void GetTeacherCertificate(QString classroomId);
    qlonglong GetNow();
    qlonglong GetPrepareTime();
    // The booking QR picture on the school's static host: the host of the
    // host data and the path of config/interface.ini [region] "bookingQrPath"
    // (default "/images/booking_qr.png").
    QString GetBookingQrUrl();
    bool IsAllLock();
    bool IsInStage(QString img, int nX, int nY);
    void startDetect();
    void stopDetect();

    void setShowType(CClassManager::ShowType value);
    void setShowLevel(int value);
    void setShowStage(int value);
    void setShowStageId(int value);
    void setCurrentLevel(int value);
    void setCurrentStage(int value);
    void setIntensiveShowLevel(int value);
    void setIntensiveShowStage(int value);
    void setIntensiveShowStageId(int value);
    void setIntensiveCurrentLevel(int value);
    void setIntensiveCurrentStage(int value);
    void setIntensiveCount(int value);
    void setIntensiveCurrentIndex(int value);
    void setAiStatus(bool value);

private:
    void connectWorker(AsyncTask *worker);
    void recordCourseListEvent();
    void downloadCourseware(const QList<QSharedPointer<ZorvanCourse>> &downloadList);
    void downloadStickers(const QList<ZorvanPaster> &pasterList);

    QPointer<QQuickView> m_mainView;
    CLevelListModel *m_mainListModel = nullptr;
    CCourseListModel *m_mainDetailListModel = nullptr;
    CLevelListModel *m_intensiveListModel = nullptr;
    CCourseListModel *m_intensiveDetailListModel = nullptr;
    CAiCourseListModel *m_aiCourseListModel = nullptr;
    CStageTestListModel *m_stageTestListModel = nullptr;
    CCourseTips *m_tips = nullptr;
    QElapsedTimer m_stopwatch;
    int m_outstanding = 0;
    // The schedule the two level models were last reset with.
    QSharedPointer<ZorvanStudentClassSchedule> m_levelSchedule;

    ShowType m_showType = MAIN_LIST;
    int m_showLevel = -1;
    int m_showStage = -1;
    int m_showStageId = -1;
    int m_currentLevel = -1;
    int m_currentStage = -1;
    int m_intensiveShowLevel = -1;
    int m_intensiveShowStage = -1;
    int m_intensiveShowStageId = -1;
    int m_intensiveCurrentLevel = -1;
    int m_intensiveCurrentStage = -1;
    int m_intensiveCount = -1;
    int m_intensiveCurrentIndex = -1;
    bool m_aiStatus = false;
};
