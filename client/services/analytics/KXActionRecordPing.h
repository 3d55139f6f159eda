#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 36 "start_ping": a network probe host was pinged at start-up.
class KXActionRecordPing : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(int ping_delay MEMBER ping_delay)
    Q_PROPERTY(float ping_loss MEMBER ping_loss)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(int url_type MEMBER url_type)
public:
    KXActionRecordPing();

    int ping_delay = 0;
    float ping_loss = 0.0f;
    QString url;
    int url_type = 0;
};
