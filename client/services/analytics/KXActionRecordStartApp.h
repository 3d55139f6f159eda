#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 1 "$AppStart": the client started and the server's start-up answer arrived.
// No data fields of its own.
class KXActionRecordStartApp : public KXActionRecordModelBase
{
    Q_OBJECT
public:
    KXActionRecordStartApp();
};
