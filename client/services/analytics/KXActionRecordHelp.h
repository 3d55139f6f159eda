#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 35 "click_help": the student asked for help in class.
class KXActionRecordHelp : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString room_id MEMBER room_id)
    Q_PROPERTY(QString help_desc MEMBER help_desc)
    Q_PROPERTY(QString click_help_result MEMBER click_help_result)
public:
    KXActionRecordHelp();

    QString room_id;
    QString help_desc;
    QString click_help_result;
};
