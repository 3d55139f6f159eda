#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 37 "ad_show": an advert that was shown was closed.
class KXActionRecordAdTipShow : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(int adId MEMBER adId)
    Q_PROPERTY(int duration MEMBER duration)
    Q_PROPERTY(QString adOrigin MEMBER adOrigin)
public:
    KXActionRecordAdTipShow();

    int adId = 0;
    int duration = 0;
    QString adOrigin = QStringLiteral("client");
};
