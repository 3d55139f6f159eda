/*
 * Holds the address, timing and result codes of a request attempt, which the JSON writer copies
 * from the properties into "data".
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 22 "client_buried_point": one request attempt of the HTTP library.
class KXActionRecordHttpRequestResult : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString api MEMBER api)
    Q_PROPERTY(qlonglong startTime MEMBER startTime)
    Q_PROPERTY(qlonglong duration MEMBER duration)
    Q_PROPERTY(int userId MEMBER userId)
    Q_PROPERTY(int libCode MEMBER libCode)
    Q_PROPERTY(int httpCode MEMBER httpCode)
    Q_PROPERTY(int serverCode MEMBER serverCode)
public:
    KXActionRecordHttpRequestResult();

    QString url;
    QString api;
    qlonglong startTime = 0;
    qlonglong duration = 0;
    // An int, so the JSON holds a bare number, while the go-to-review events write userId as a
    // quoted string.
    int userId = 0;
    int libCode = 0;
    int httpCode = 0;
    int serverCode = 0;
};
