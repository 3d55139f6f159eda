/*
 * Fixes the event's identity; the outcome starts as not successful.
 */
#include "services/analytics/KXActionRecordEndExercise.h"

KXActionRecordEndExercise::KXActionRecordEndExercise()
{
    typeId = 10;
    eventName = QStringLiteral("end_exercise");
    authRequired = true;
}
