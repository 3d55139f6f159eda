/*
 * Holds the details of one file download as public members, each tied to a Qt property of the same
 * name, so code that knows only the base class can read them through the meta-object. A new member
 * needs its own Q_PROPERTY line, or that lookup does not see it.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 3 "download_file": one file of a resource was downloaded (or failed to).
class KXActionRecordDownloadCourseware : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(bool success MEMBER success)
    Q_PROPERTY(int code MEMBER code)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(qlonglong duration MEMBER duration)
    Q_PROPERTY(double course_size MEMBER course_size)
    Q_PROPERTY(double network_speed MEMBER network_speed)
    Q_PROPERTY(QString room_id MEMBER room_id)
    Q_PROPERTY(int resource_type MEMBER resource_type)
    Q_PROPERTY(int course_type MEMBER course_type)
    Q_PROPERTY(QString lul MEMBER lul)
    Q_PROPERTY(QString courseware_version MEMBER courseware_version)
    Q_PROPERTY(qlonglong class_time MEMBER class_time)
    Q_PROPERTY(int file_type MEMBER file_type)
    Q_PROPERTY(QString md5 MEMBER md5)
public:
    KXActionRecordDownloadCourseware();

    // Starts as a failure, so an event that is only partly filled does not report a success.
    bool success = false;
    int code = 0;
    QString url;
    qlonglong duration = 0;
    double course_size = 0.0;
    double network_speed = 0.0;
    QString room_id;
    int resource_type = 0;
    int course_type = 0;
    QString lul;
    QString courseware_version;
    // 64 bits wide like duration, so values above 2147483647 fit.
    qlonglong class_time = 0;
    int file_type = 0;
    QString md5;
};
