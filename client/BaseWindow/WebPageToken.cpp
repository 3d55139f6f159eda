/*
 * Puts a token into a page URL and masks it in URLs meant for the log, both by rewriting the query
 * item named by kTokenItem. withToken passes the URL through isHttpsPage first, while forLog
 * changes only URLs that already carry the item.
 */
#include "BaseWindow/WebPageToken.h"

#include <QUrlQuery>

namespace {
const char kTokenItem[] = "token";
const char kMask[] = "************";
constexpr int kPageLogMax = 2000;
} // namespace

namespace WebPageToken {

bool isHttpsPage(const QString &url)
{
    const QUrl page(url.trimmed(), QUrl::StrictMode);
    return page.isValid() && page.scheme() == QLatin1String("https") && !page.host().isEmpty();
}

QUrl withToken(const QString &url, const QString &token)
{
    if (!isHttpsPage(url))
        return QUrl();
    QUrl page(url.trimmed(), QUrl::StrictMode);
    QUrlQuery query(page);
    query.removeAllQueryItems(QLatin1String(kTokenItem));
    // QUrlQuery keeps "+" as it is, and pages read it as a space: the value
    // goes in percent-encoded.
    query.addQueryItem(QLatin1String(kTokenItem), QString::fromLatin1(QUrl::toPercentEncoding(token)));
    page.setQuery(query);
    return page;
}

QString forLog(const QString &url)
{
    QUrl page(url);
    if (!page.isValid() || !page.hasQuery())
        return url;
    QUrlQuery query(page);
    if (!query.hasQueryItem(QLatin1String(kTokenItem)))
        return url;
    query.removeAllQueryItems(QLatin1String(kTokenItem));
    // One fixed mask stands for all the removed items, so neither their number nor their length
    // shows.
    query.addQueryItem(QLatin1String(kTokenItem), QLatin1String(kMask));
    page.setQuery(query);
    return page.toString();
}

QString pageLogLine(const QString &text)
{
    QString line = text.left(kPageLogMax);
    // One character replaces one, so the length stays within the limit; CR LF gives two spaces.
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

} // namespace WebPageToken
