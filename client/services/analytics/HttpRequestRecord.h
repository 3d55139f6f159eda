#pragma once

// Analytics event 22 ("client_buried_point") from one request attempt that
// the HTTP library reports, shared by every owner of a request object (the
// server-call worker, the download workers). Callable from any thread.

#include "KXHttpTypes.h"
#include "services/analytics/KXActionRecordHttpRequestResult.h"

#include <QSharedPointer>
#include <QString>

namespace HttpRequestRecord {

// The event's fields from the record: `api` is the library's operation name,
// or when that is empty the URL before its first "?" with every occurrence of
// the host removed. The value of a "phone" query item is written as
// "************": the URL goes into analytics and its queue files.
QSharedPointer<KXActionRecordHttpRequestResult> make(const kxHttp::RequestResult &result);

// make(), then hands the event to the analytics pipeline.
void record(const kxHttp::RequestResult &result);

// The URL with the values of its secret query items masked.
QString maskedUrl(const QString &url);

} // namespace HttpRequestRecord
