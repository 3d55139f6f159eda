/*
 * Fills a DownloadSource from JSON: the text form parses and delegates to the object form, which
 * replaces the MD5 and rebuilds the address list in array order.
 */
#include "DownloadManager/DownloadSource.h"

#include "DownloadManager/JsonRead.h"
#include "common/CommonFunc.h"

#include <QJsonArray>
#include <QJsonObject>

void DownloadSource::fromJson(const QString &text)
{
    fromJsonObject(CommonFunc::jsonObjectFromString(text));
}

void DownloadSource::fromJsonObject(const QJsonObject &object)
{
    md5 = object.value(QStringLiteral("md5")).toString().toLower();
    urls.clear();
    const QJsonArray list = object.value(QStringLiteral("urls")).toArray();
    for (const QJsonValue &value : list) {
        // An element that is no object still adds an entry, with an empty url and limits of 0.
        const QJsonObject element = value.toObject();
        DownloadUrl address;
        address.url = element.value(QStringLiteral("url")).toString();
        address.frequency = JsonRead::toInt(element.value(QStringLiteral("frequency")));
        address.minSpeed = JsonRead::toInt(element.value(QStringLiteral("minSpeed")));
        urls.append(address);
    }
}
