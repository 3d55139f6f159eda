/*
 * Decides separately for the teacher and the students whether the high or the low stream is
 * wanted. The setters store their input and run Update, which works out both decisions again from
 * the stored levels. The order of calls matters where a level of 0 leaves an earlier decision
 * standing. Reset restores the defaults and creates the profile that SetVideoProfile later fills.
 */
#include "Agora/StreamTypePolicy.h"

#include "ModulePath.h"
#include "PrivateProfile.h"

void StreamTypePolicy::Reset()
{
    // A new object rather than a refill: whoever still holds the earlier pointer keeps the earlier
    // values.
    m_videoProfile.reset(new StreamVideoProfile { 640, 480, 15, 1000 });
    m_localTeacherLevel = 0;
    m_localStudentLevel = 0;
    m_serverTeacherUpLevel = 0;
    m_serverTeacherDownLevel = 0;
    m_serverStudentLevel = 0;
    m_teacherReason = ReasonLocal;
    m_studentReason = ReasonLocal;
    m_teacherHigh = true;
    m_studentHigh = true;
    m_teacherUpStage = false;
}

void StreamTypePolicy::LoadLocalConfig()
{
    // The section name is spelt this way in the configuration file.
    const std::string ini = winapi::GetInterfaceIniPath();
    m_localTeacherLevel = winapi::GetPrivateProfileInt("performace", "teacherLevel", 0, ini);
    m_localStudentLevel = winapi::GetPrivateProfileInt("performace", "studentLevel", 0, ini);
    Update();
}

void StreamTypePolicy::SetVideoProfile(const StreamVideoProfile &profile)
{
    if (!m_videoProfile)
        return;
    *m_videoProfile = profile;
    Update();
}

void StreamTypePolicy::SetServerLevels(int teacherUpVideo, int teacherDownVideo, int studentVideo)
{
    m_serverTeacherUpLevel = teacherUpVideo;
    m_serverTeacherDownLevel = teacherDownVideo;
    m_serverStudentLevel = studentVideo;
    Update();
}

void StreamTypePolicy::SetTeacherUpStage(bool upStage)
{
    m_teacherUpStage = upStage;
    Update();
}

void StreamTypePolicy::Update()
{
    if (m_localTeacherLevel != 0) {
        m_teacherReason = ReasonLocal;
        m_teacherHigh = m_localTeacherLevel == 1;
    } else {
        // With up level 2 and down level 0, leaving the stage keeps the teacher high; with down
        // level 1 it turns low.
        const int server = m_teacherUpStage ? m_serverTeacherUpLevel : m_serverTeacherDownLevel;
        if (server != 0) {
            m_teacherReason = ReasonServer;
            m_teacherHigh = server == 2;
        }
    }

    if (m_localStudentLevel != 0) {
        m_studentReason = ReasonLocal;
        m_studentHigh = m_localStudentLevel == 1;
    } else if (m_serverStudentLevel != 0) {
        m_studentReason = ReasonServer;
        m_studentHigh = m_serverStudentLevel == 2;
    }
}
