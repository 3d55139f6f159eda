#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 31 "cef_error": the courseware page failed to load.
class KXActionRecordCefError : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString userId MEMBER userId)
    Q_PROPERTY(QString fail_reason MEMBER fail_reason)
public:
    KXActionRecordCefError();

    QString userId;
    QString fail_reason;
};
