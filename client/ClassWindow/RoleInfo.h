#pragma once

#include <QMetaType>
#include <QString>

// The local client of the classroom.
enum eClientType {
    eTeacherClient = 0,
    eStudentClient = 1,
    eSupportClient = 2,
    eRecordClient = 3,
};

// The participant a tile shows.
enum eRoleType {
    eTeacher = 0,
    eStudent = 1,
};

// Who a tile shows.
struct RoleBaseInfo
{
    int client_type = eStudentClient;
    int role_type = eStudent;
    QString classroom;
    QString name;
    bool preview = false; // the class was entered as a preview: no RTC channel
    bool is_self = false;
    int uid = 0; // also the RTC uid
};

// What the participant may do.
struct RoleFuncInfo
{
    int index = 0; // the seat of a student (1, 2, ...); -1 hides the tile
    bool online = false;
    bool audio_enable = false;
    bool video_enable = false;
    bool bViolatedVideo = false;
    bool pen_able = false;
    int trophy = 0;
};

Q_DECLARE_METATYPE(RoleBaseInfo)
Q_DECLARE_METATYPE(RoleFuncInfo)

namespace RoleGeometry {
constexpr int kDesignWidth = 1440;
constexpr int kDesignHeight = 810;
constexpr int kToolbarHeight = 28;
} // namespace RoleGeometry
