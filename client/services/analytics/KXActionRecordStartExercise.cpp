/*
 * Marks the event as number 8, uploaded with the worker's stored cookies.
 */
#include "services/analytics/KXActionRecordStartExercise.h"

KXActionRecordStartExercise::KXActionRecordStartExercise()
{
    typeId = 8;
    eventName = QStringLiteral("start_exercise");
    authRequired = true;
}
