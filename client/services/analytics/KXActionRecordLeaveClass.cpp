/*
 * Gives the class-leave event its identity, with authRequired written as true.
 */
#include "services/analytics/KXActionRecordLeaveClass.h"

KXActionRecordLeaveClass::KXActionRecordLeaveClass()
{
    typeId = 7;
    eventName = QStringLiteral("leave_class");
    authRequired = true;
}
