/*
 * Turns the arguments of page calls into the Qt value types that handlers check, and hands them on
 * through the called signal. Arguments come in one of two forms: argumentsFromJson parses JSON
 * text by way of fromJson, while invoke takes a ready list and runs it through normalizeArguments
 * before emitting. Both paths leave whole numbers in int range as Int, at every depth of lists and
 * maps. The bridge keeps no data between calls.
 */
#include "CefBridge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
QVariant fromJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Range is tested before the cast because casting a double outside int is undefined: 3.0
        // becomes Int 3, while 2.5 and 3000000000 stay Double.
        if (std::floor(d) == d && d >= INT_MIN && d <= INT_MAX)
            return static_cast<int>(d);
        return d;
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue &item : value.toArray())
            list << fromJson(item);
        return list;
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), fromJson(it.value()));
        return map;
    }
    // A JSON null becomes an invalid QVariant, so it keeps its place in a list and later arguments
    // do not shift.
    default:
        return QVariant();
    }
}
} // namespace

CefBridge::CefBridge(QObject *parent)
    : QObject(parent)
{
}

QVariantList CefBridge::argumentsFromJson(const QString &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    // Text that fails to parse gives a null document, so it ends as the same empty list as "[]".
    return document.isArray() ? fromJson(document.array()).toList() : QVariantList();
}

namespace {
QVariant normalized(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::LongLong: {
        const qlonglong n = value.toLongLong();
        return n >= INT_MIN && n <= INT_MAX ? QVariant(int(n)) : value;
    }
    case QMetaType::QVariantList:
        return CefBridge::normalizeArguments(value.toList());
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = normalized(it.value());
        return map;
    }
    default:
        return value;
    }
}
} // namespace

QVariantList CefBridge::normalizeArguments(const QVariantList &arguments)
{
    // Most calls carry texts and booleans only: their list goes on unchanged.
    const bool unchanged = std::none_of(arguments.begin(), arguments.end(), [](const QVariant &value) {
        // Lists and maps count as needing work even when they hold no LongLong, since only
        // normalized looks inside them.
        const int type = value.userType();
        return type == QMetaType::LongLong || type == QMetaType::QVariantList
            || type == QMetaType::QVariantMap;
    });
    if (unchanged)
        return arguments;
    QVariantList out;
    out.reserve(arguments.size());
    for (const QVariant &value : arguments)
        out << normalized(value);
    return out;
}

void CefBridge::invoke(const QString &method, const QVariantList &arguments)
{
    emit called(method, normalizeArguments(arguments));
}
