#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 27 "client_update_tip": the update tip was shown.
class KXActionRecordUpdateTip : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString update_type MEMBER update_type)
    Q_PROPERTY(QString remote_client_version MEMBER remote_client_version)
public:
    KXActionRecordUpdateTip();

    QString update_type;
    QString remote_client_version;
};
