/*
 * Sets the event's identity; the question's details are filled in by the recorder.
 */
#include "services/analytics/KXActionRecordReviewQuestionFinished.h"

KXActionRecordReviewQuestionFinished::KXActionRecordReviewQuestionFinished()
{
    typeId = 34;
    eventName = QStringLiteral("review_question_finished");
    authRequired = true;
}
