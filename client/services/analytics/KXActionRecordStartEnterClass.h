/*
 * Describes the class being joined by its room, course and two times; it has no success flag, so
 * it says nothing about how the join ended.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 32 "start_enter_class": a join of a class started.
class KXActionRecordStartEnterClass : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(qlonglong class_start_time MEMBER class_start_time)
    Q_PROPERTY(QString room_id MEMBER room_id)
    Q_PROPERTY(int course_type MEMBER course_type)
    Q_PROPERTY(QString lul MEMBER lul)
    Q_PROPERTY(qlonglong class_time MEMBER class_time)
    Q_PROPERTY(QString mode MEMBER mode)
public:
    KXActionRecordStartEnterClass();

    qlonglong class_start_time = 0;
    QString room_id;
    int course_type = 0;
    QString lul;
    qlonglong class_time = 0;
    // Sent under the key "mode", while the exercise events use "model".
    QString mode;
};
