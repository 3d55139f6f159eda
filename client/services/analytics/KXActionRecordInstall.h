#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 43 "first_launch_app": the first start of an installation.
class KXActionRecordInstall : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(bool success MEMBER success)
public:
    KXActionRecordInstall();

    bool success = true;
};
