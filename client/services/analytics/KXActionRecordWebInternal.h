#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 30 "courseware_internal": an event of the courseware page; its own JSON is the "data"
// object. No data fields of its own.
class KXActionRecordWebInternal : public KXActionRecordModelBase
{
    Q_OBJECT
public:
    KXActionRecordWebInternal();
};
