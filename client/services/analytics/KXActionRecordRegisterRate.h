#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 45 "client_register_rate": a step of the registration funnel.
class KXActionRecordRegisterRate : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString type MEMBER type)
public:
    KXActionRecordRegisterRate();

    QString type;
};
