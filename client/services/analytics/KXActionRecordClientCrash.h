#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 29 "client_crash": the client crashed (recorded synchronously by the crash handler).
class KXActionRecordClientCrash : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString userId MEMBER userId)
    Q_PROPERTY(QString crash_guid MEMBER crash_guid)
    Q_PROPERTY(QString crash_app_name MEMBER crash_app_name)
public:
    KXActionRecordClientCrash();

    QString userId;
    QString crash_guid;
    QString crash_app_name;
};
