/*
 * Builds an analytics event from one request attempt and hands it to the record manager. record
 * calls make, which puts the URL through maskedUrl before storing it; nothing is kept between
 * calls.
 */
#include "services/analytics/HttpRequestRecord.h"

#include "services/analytics/KXActionRecordManager.h"

#include <QStringList>

namespace HttpRequestRecord {

namespace {
const QString kMask = QStringLiteral("************");

// Compares the whole key, case included; a further key to be masked belongs here.
bool isSecretKey(const QString &key)
{
    return key == QLatin1String("phone");
}
} // namespace

QString maskedUrl(const QString &url)
{
    const int question = url.indexOf(QLatin1Char('?'));
    if (question < 0)
        return url;
    // A fragment stays as it is; only the query's items are looked at.
    const int hash = url.indexOf(QLatin1Char('#'), question);
    // With "?" at 10 and "#" at 20 this takes the 9 characters between them; the length -1 means
    // up to the end.
    const QString query = url.mid(question + 1, hash < 0 ? -1 : hash - question - 1);
    QStringList items = query.split(QLatin1Char('&'));
    for (QString &item : items) {
        const int equals = item.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? item : item.left(equals);
        // An item without "=" has no value to hide and stays. "phone=5&page=2" becomes
        // "phone=************&page=2".
        if (equals >= 0 && isSecretKey(key))
            item = key + QLatin1Char('=') + kMask;
    }
    return url.left(question + 1) + items.join(QLatin1Char('&')) + (hash < 0 ? QString() : url.mid(hash));
}

QSharedPointer<KXActionRecordHttpRequestResult> make(const kxHttp::RequestResult &result)
{
    QSharedPointer<KXActionRecordHttpRequestResult> event(new KXActionRecordHttpRequestResult);
    const QString url = QString::fromStdString(result.url);
    event->url = maskedUrl(url);
    if (!result.api.empty()) {
        event->api = QString::fromStdString(result.api);
    } else {
        // Without a "?" the index is -1, for which left returns the whole URL. For the host
        // "host", "host/a/b?x=1" ends as "/a/b".
        event->api = url.left(url.indexOf(QLatin1Char('?')));
        const QString host = QString::fromStdString(result.host);
        if (!host.isEmpty())
            event->api.remove(host, Qt::CaseSensitive);
    }
    event->startTime = result.startTime;
    event->duration = result.duration;
    event->userId = result.userId;
    event->libCode = result.libCode;
    event->httpCode = result.httpCode;
    event->serverCode = result.serverCode;
    return event;
}

void record(const kxHttp::RequestResult &result)
{
    KXActionRecordManager::instance()->addRecord(make(result).staticCast<KXActionRecordModelBase>());
}

} // namespace HttpRequestRecord
