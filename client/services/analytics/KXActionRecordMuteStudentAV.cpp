/*
 * Gives the event its identity; authRequired true makes uploads carry the login.
 */
#include "services/analytics/KXActionRecordMuteStudentAV.h"

KXActionRecordMuteStudentAV::KXActionRecordMuteStudentAV()
{
    typeId = 24;
    eventName = QStringLiteral("mute_student_av");
    authRequired = true;
}
