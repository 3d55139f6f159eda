#pragma once

#include <QSharedPointer>

// The encoder profile the server asks for (bitRate in kbps).
struct StreamVideoProfile
{
    int width = 0;
    int height = 0;
    int frameRate = 0;
    int bitRate = 0;
};

// Which remote video stream of a class is received, high or low, for the
// teacher and for the students, and why: a level of the local configuration
// file (reason 0) or the level the server gave for the class (reason 1).
// A local level of 1 means high and any other non-zero value low; a server
// level of 2 means high and any other non-zero value low; 0 decides nothing
// and the earlier decision stays.
//
// Owned by the data center, configured and read by the class window on the
// GUI thread only; it has no lock.
class StreamTypePolicy
{
public:
    enum Reason {
        ReasonLocal = 0,
        ReasonServer = 1,
    };

    StreamTypePolicy() = default;

    // Start of a class: profile {640, 480, 15, 1000}, every level and reason
    // 0, both sides high, teacher not on stage. Decides nothing.
    void Reset();
    // [performace] teacherLevel and studentLevel of config/interface.ini,
    // then a decision.
    void LoadLocalConfig();
    // Copied into the existing profile, then a decision; nothing happens
    // before the first Reset, since there is no profile yet.
    void SetVideoProfile(const StreamVideoProfile &profile);
    void SetServerLevels(int teacherUpVideo, int teacherDownVideo, int studentVideo);
    void SetTeacherUpStage(bool upStage);
    void Update();

    bool IsTeacherHigh() const { return m_teacherHigh; }
    bool IsStudentHigh() const { return m_studentHigh; }
    int GetTeacherReason() const { return m_teacherReason; }
    int GetStudentReason() const { return m_studentReason; }
    int GetLocalTeacherLevel() const { return m_localTeacherLevel; }
    int GetLocalStudentLevel() const { return m_localStudentLevel; }
    bool IsTeacherUpStage() const { return m_teacherUpStage; }
    // Null until the first Reset.
    QSharedPointer<StreamVideoProfile> GetVideoProfile() const { return m_videoProfile; }

private:
    QSharedPointer<StreamVideoProfile> m_videoProfile;
    int m_localTeacherLevel = 0;
    int m_localStudentLevel = 0;
    int m_serverTeacherUpLevel = 0;
    int m_serverTeacherDownLevel = 0;
    int m_serverStudentLevel = 0;
    int m_teacherReason = ReasonLocal;
    int m_studentReason = ReasonLocal;
    bool m_teacherHigh = true;
    bool m_studentHigh = true;
    bool m_teacherUpStage = false;
};
