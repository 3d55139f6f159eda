#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 38 "ad_disable": the user switched an advert off.
class KXActionRecordAdTipDisable : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(int adId MEMBER adId)
public:
    KXActionRecordAdTipDisable();

    int adId = 0;
};
