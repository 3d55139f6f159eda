#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 39 "eye_protection": the eye-protection overlay was switched.
class KXActionRecordEyeProtection : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(bool eye_protection MEMBER eye_protection)
public:
    KXActionRecordEyeProtection();

    bool eye_protection = false;
};
