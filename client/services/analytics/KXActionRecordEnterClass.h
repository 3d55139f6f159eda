/*
 * Gathers the result of one class join, the lesson it was for and a set of figures for its steps.
 * The members are public and independent of one another, and a Qt property of the same name makes
 * each readable through the meta-object. Renaming a property therefore changes the name under
 * which its value is found.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 4 "enter_class": a join of a class ended.
class KXActionRecordEnterClass : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(bool success MEMBER success)
    Q_PROPERTY(QString fail_reason MEMBER fail_reason)
    Q_PROPERTY(QString mode MEMBER mode)
    Q_PROPERTY(qlonglong duration MEMBER duration)
    Q_PROPERTY(QString room_id MEMBER room_id)
    Q_PROPERTY(int course_type MEMBER course_type)
    Q_PROPERTY(QString lul MEMBER lul)
    Q_PROPERTY(QString role MEMBER role)
    Q_PROPERTY(qlonglong class_time MEMBER class_time)
    Q_PROPERTY(qlonglong class_start_time MEMBER class_start_time)
    Q_PROPERTY(int source MEMBER source)
    Q_PROPERTY(QString courseware_version MEMBER courseware_version)
    Q_PROPERTY(QString fail_reason_type MEMBER fail_reason_type)
    Q_PROPERTY(qlonglong timestamp_join_agora MEMBER timestamp_join_agora)
    Q_PROPERTY(qlonglong timestamp_courseware_loaded MEMBER timestamp_courseware_loaded)
    Q_PROPERTY(int enter_class_classroominfo MEMBER enter_class_classroominfo)
    Q_PROPERTY(int enter_class_downloadcourseware MEMBER enter_class_downloadcourseware)
    Q_PROPERTY(int enter_class_initbrowser MEMBER enter_class_initbrowser)
    Q_PROPERTY(int enter_class_initcourseware MEMBER enter_class_initcourseware)
    Q_PROPERTY(int enter_class_classtoken MEMBER enter_class_classtoken)
    Q_PROPERTY(int enter_class_classstate MEMBER enter_class_classstate)
    Q_PROPERTY(int enter_class_joinagorachannel MEMBER enter_class_joinagorachannel)
public:
    KXActionRecordEnterClass();

    // False until a caller sets it, so an event recorded early reads as a failed join with an
    // empty fail_reason.
    bool success = false;
    QString fail_reason;
    QString mode;
    qlonglong duration = 0;
    QString room_id;
    int course_type = 0;
    QString lul;
    QString role;
    qlonglong class_time = 0;
    qlonglong class_start_time = 0;
    // The one number here that does not start at 0: an event whose caller leaves it alone reports
    // 3.
    int source = 3;
    QString courseware_version;
    QString fail_reason_type;
    // Stays 0 when no caller sets it, as does the next one, so a reader cannot tell a real 0 from
    // a missing time.
    qlonglong timestamp_join_agora = 0;
    qlonglong timestamp_courseware_loaded = 0;
    // This and the six ints below start at 0 and are not linked to success; setting one leaves the
    // others as they were.
    int enter_class_classroominfo = 0;
    int enter_class_downloadcourseware = 0;
    int enter_class_initbrowser = 0;
    int enter_class_initcourseware = 0;
    int enter_class_classtoken = 0;
    int enter_class_classstate = 0;
    int enter_class_joinagorachannel = 0;
};
