/*
 * Fixes the event's identity; the answer's details start empty or 0.
 */
#include "services/analytics/KXActionRecordErrorInExercise.h"

KXActionRecordErrorInExercise::KXActionRecordErrorInExercise()
{
    typeId = 9;
    eventName = QStringLiteral("answer_error");
    authRequired = true;
}
