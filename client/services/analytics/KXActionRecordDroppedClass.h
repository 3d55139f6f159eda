/*
 * Describes the lesson and page of a drop in public members that Qt properties expose by name. The
 * constructor sets only inherited fields, so these have to be filled before the event is recorded.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 6 "dropped_class": the class window was dropped from the class.
class KXActionRecordDroppedClass : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(int dropped_type MEMBER dropped_type)
    Q_PROPERTY(QString room_id MEMBER room_id)
    Q_PROPERTY(int course_type MEMBER course_type)
    Q_PROPERTY(QString lul MEMBER lul)
    Q_PROPERTY(qlonglong class_time MEMBER class_time)
    Q_PROPERTY(QString page MEMBER page)
    Q_PROPERTY(QString courseware_version MEMBER courseware_version)
public:
    KXActionRecordDroppedClass();

    int dropped_type = 0;
    QString room_id;
    int course_type = 0;
    QString lul;
    // Wider than the int fields, as values above 2147483647 have to fit.
    qlonglong class_time = 0;
    QString page;
    QString courseware_version;
};
