/*
 * Carries the outcome of one extraction as Qt properties: the recorder fills the members, and the
 * JSON writer puts each property under its own name in "data". Members left unset still go out, as
 * 0 or an empty string.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 23 "extract_file": one downloaded archive was extracted (or failed to).
class KXActionRecordExtractCourseware : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(qlonglong duration MEMBER duration)
    Q_PROPERTY(QString room_id MEMBER room_id)
    Q_PROPERTY(int resource_type MEMBER resource_type)
    Q_PROPERTY(int course_type MEMBER course_type)
    Q_PROPERTY(QString lul MEMBER lul)
    Q_PROPERTY(int file_type MEMBER file_type)
    Q_PROPERTY(QString md5 MEMBER md5)
    Q_PROPERTY(int code MEMBER code)
public:
    KXActionRecordExtractCourseware();

    qlonglong duration = 0;
    QString room_id;
    int resource_type = 0;
    int course_type = 0;
    QString lul;
    int file_type = 0;
    QString md5;
    int code = 0;
};
