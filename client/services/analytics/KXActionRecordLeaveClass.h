/*
 * Records which class was left and at which page. The writer sorts keys by name, so reordering the
 * members leaves the JSON as it is, but renaming one changes its key.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 7 "leave_class": the student left the class.
class KXActionRecordLeaveClass : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(qlonglong class_start_time MEMBER class_start_time)
    Q_PROPERTY(QString room_id MEMBER room_id)
    Q_PROPERTY(int course_type MEMBER course_type)
    Q_PROPERTY(QString lul MEMBER lul)
    Q_PROPERTY(QString page MEMBER page)
    Q_PROPERTY(QString courseware_version MEMBER courseware_version)
public:
    KXActionRecordLeaveClass();

    qlonglong class_start_time = 0;
    QString room_id;
    int course_type = 0;
    QString lul;
    QString page;
    QString courseware_version;
};
