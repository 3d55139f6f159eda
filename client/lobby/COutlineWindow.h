#pragma once

#include "IKXAudioInterface.h"
#include "lobby/OutlineMicVolume.h"
#include "server/AsyncTask.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

struct ZorvanServerTriggers;

// What the open outline is doing: closed, open or paused.
enum eOutlineStatus : int {
    eOutlineStatus_Closed = 0,
    eOutlineStatus_Open = 1,
    eOutlineStatus_Pause = 2,
};
Q_DECLARE_METATYPE(eOutlineStatus)

// The controller behind the lesson outline (course material page, preview and
// review with voice recording), published to QML as "OutlineWindow". It
// relays the outline's server requests to the worker and brings the answers
// back, records the child's voice through a kxAudio recorder, raises the
// microphone to at least 80 while an outline is open and sends the outline's
// analytics events.
//
// Recordings go to a private folder of the user's cache location; those of
// an outline are deleted once it has closed and none of them is still being
// uploaded, and all at destruction.
//
// GUI thread only: the worker's answers arrive queued, the recorder calls its
// events on this thread.
class COutlineWindow : public QObject, public kxAudio::IKXAudioEvent
{
    Q_OBJECT
    Q_PROPERTY(bool previewEnable READ previewEnable NOTIFY previewEnableChanged)
    Q_PROPERTY(int currentQuestionId MEMBER m_currentQuestionId)
    Q_PROPERTY(int inReview READ inReview WRITE setInReview)
    Q_PROPERTY(int currentPreview_prepare_index MEMBER m_currentPreviewPrepareIndex)
    Q_PROPERTY(int currentPreview_prepare_map_id MEMBER m_currentPreviewPrepareMapId)
    Q_PROPERTY(int currentPreview_question_type MEMBER m_currentPreviewQuestionType)
    Q_PROPERTY(int inPreview READ inPreview WRITE setInPreview)
public:
    // `task` is the application's worker (no requests go out without one);
    // `volume` null: the media engine's microphone volume.
    COutlineWindow(QObject *mainWindow, AsyncTask *task, std::unique_ptr<IOutlineMicVolume> volume = nullptr);
    ~COutlineWindow() override;

    void SetServerTriggers(const ZorvanServerTriggers &triggers);

    // The folder the recordings go to (created private when missing).
    static QString recordingFolder();

    bool previewEnable() const { return m_previewEnable; }
    int inReview() const { return m_inReview ? 1 : 0; }
    void setInReview(int value) { m_inReview = value != 0; }
    int inPreview() const { return m_inPreview ? 1 : 0; }
    void setInPreview(int value) { m_inPreview = value != 0; }

    // kxAudio::IKXAudioEvent
    void onStartRecord(unsigned int maxRecordTime) override;
    void onStopRecord(kxAudio::ErrorCode code, unsigned int uTotalTime) override;
    void onAudioLogging(const std::string &text) override;
    void onVolumePercentValue(double dValue) override;

signals:
    void previewEnableChanged();
    void signalShowOutline(bool show);
    void signalStartLoading();
    void signalStopLoading(int code, QString error, eOutlineType type, QString result);
    void signalPause();
    void signalOffline();
    void signalStartRecord(uint maxtime);
    void signalStopRecord(int error);
    void signalRecordVolume(double value);
    void signalGetCourswareMaterials(long studentId, qlonglong nStart, uint nCourseType, uint nLevel,
                                     uint nUnit, uint nLesson, QString sClassRoomId, QString sTopic,
                                     eOutlineType type);
    void signalGetPreviewRecord(long studentId, qlonglong nStart, uint nCourseType, uint nLevel, uint nUnit,
                                uint nLesson);
    void responseGetPreviewRecord(int code, QString error, QString result);
    void signalSubmitPreviewVoice(long courseMapId, QString voiceFile);
    void responseSubmitPreviewVoice(int code, QString error, QString result);
    void signalGetPreviewScore(long studentId, long previewCourseId);
    void responseGetPreviewScore(int code, QString error, QString result);
    void signalGetReviewRecord(uint nCourseType, uint nLevel, uint nUnit, uint nLesson, QString classRoomId);
    void responseGetReviewRecord(int code, QString error, QString result);
    void signalReviewScore(QString reviewRecordId, long questionId, long answerId, QString file);
    void responseReviewScore(int code, QString error, QString result);
    void signalSaveReviewRecord(QString reviewData);
    void responseSaveReviewRecord(int code, QString error, QString result);

public slots:
    void RetryJoinOutline();
    // `type` is an eOutlineType; an int so that QML can pass it.
    void JoinOutline(uint nCourseType, uint nLevel, uint nUnit, uint nLesson, qlonglong nStartTime,
                     QString sClassRoomId, QString sTopic, int type = eOutlineType_All);
    void onJoinOutline(int code, QString error, eOutlineType type, QString result);
    void Offline(bool silence = false);
    void Pause();
    void Revert();
    int GetOutlineStatus() const { return m_status; }
    QString StartRecord(QString key, int type, int curtime, bool bLevelAndAutoStop = true);
    void StopRecord();
    void UserStopRecord();
    void GetPreviewRecord();
    void SubmitPreviewVoice(long courseMapId, QString voiceFile);
    void GetPreviewScore(int previewCourseId);
    void GetReviewRecord();
    void ReviewScore(QString reviewRecordId, long questionId, long answerId, QString file);
    void SaveReviewRecord(QString reviewData);
    void slotResultGetReviewRecord(int code, QString error, QString result);
    void slotResultReviewScore(int code, QString error, QString result);
    void slotResultSaveReviewRecord(int code, QString error, QString result);
    bool IsFirstReviewNavbar();
    void SetFirstReviewNavbar(bool bFirst);
    void doEnterOutlineActionRecord(int code);
    void doEnterPreviewActionRecord();
    void doLeavePreviewActionRecord(int code);
    void doEnterReviewActionRecord(int code);
    void doLeaveReviewActionRecord(int code);
    void doReviewQuestionFinishedActionRecord(int count);

private:
    QString lul() const;
    int questionType(int questionId) const;
    // The record id, courseware version and question types of a review answer
    // ({"reviewData", "reviewRecord"}).
    void takeReviewAnswer(const QJsonObject &answer);
    void raiseVolume();
    void restoreVolume();
    void uploadStarted(const QString &file);
    void uploadEnded();
    void removeClosedRecordings();

    QObject *m_mainWindow = nullptr;
    kxAudio::IKXAudioInterface *m_recorder = nullptr;
    std::unique_ptr<IOutlineMicVolume> m_volume;
    bool m_previewEnable = false;
    eOutlineStatus m_status = eOutlineStatus_Closed;
    uint m_courseType = 0;
    uint m_level = 0;
    uint m_unit = 0;
    uint m_lesson = 0;
    qlonglong m_startTime = 0;
    QString m_classroomId;
    QString m_topic;
    eOutlineType m_type = eOutlineType_All;
    int m_savedVolume = 0;
    // A volume was saved by JoinOutline and not yet given back: it is not
    // read again, so a raised value never becomes the user's.
    bool m_volumeSaved = false;
    int m_currentPreviewPrepareIndex = 0;
    int m_currentPreviewPrepareMapId = 0;
    int m_currentPreviewQuestionType = 0;
    QString m_previewCoursewareVersion;
    bool m_inPreview = false;
    QElapsedTimer m_reviewTimer;
    QString m_reviewRecordId;
    QString m_reviewCoursewareVersion;
    int m_scoredQuestionId = 0;
    int m_currentQuestionId = 0;
    QMap<int, int> m_questionTypes;
    bool m_inReview = false;
    // Recordings of the open outline, those of closed outlines waiting for
    // their uploads, and the uploads under way.
    QStringList m_recordings;
    QStringList m_closedRecordings;
    int m_uploadsRunning = 0;
};
