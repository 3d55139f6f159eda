#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 46 (name set by the recorder): the partner-page entry was shown or clicked; the recorder
// names the event.
class KXActionRecordArdmoorLink : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(int entrance_code MEMBER entrance_code)
    Q_PROPERTY(int userId MEMBER userId)
public:
    KXActionRecordArdmoorLink();

    int entrance_code = -1;
    int userId = -1;
};
