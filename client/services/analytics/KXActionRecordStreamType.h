/*
 * Records the policy's result for teacher and student separately, each as a flag paired with an
 * integer reason.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 42 "stream_type": the stream-quality policy was applied.
class KXActionRecordStreamType : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString room_id MEMBER room_id)
    Q_PROPERTY(bool stream_type_teacher MEMBER stream_type_teacher)
    Q_PROPERTY(bool stream_type_student MEMBER stream_type_student)
    Q_PROPERTY(int stream_type_teacher_reason MEMBER stream_type_teacher_reason)
    Q_PROPERTY(int stream_type_student_reason MEMBER stream_type_student_reason)
public:
    KXActionRecordStreamType();

    QString room_id;
    // Both flags start true and both reasons 0, so a recorder that changes one side only still
    // reports the other side as true with reason 0.
    bool stream_type_teacher = true;
    bool stream_type_student = true;
    int stream_type_teacher_reason = 0;
    int stream_type_student_reason = 0;
};
