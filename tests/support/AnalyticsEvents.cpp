/*
 * Reads back the analytics events that the school server has recorded, through its HTTP test
 * routes. Every read fetches and parses the whole list anew; the name filters and the waiting loop
 * build on that one parse, and nothing is kept between calls.
 */
#include "AnalyticsEvents.h"

#include "SchoolServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace AnalyticsEvents {

QList<QPair<QString, QJsonObject>> all(SchoolServer &server)
{
    QList<QPair<QString, QJsonObject>> out;
    // An answer that is no JSON array gives an empty list, just like no events.
    const QJsonArray events = QJsonDocument::fromJson(server.request("GET", "/__analytics/events")).array();
    for (const QJsonValue &v : events) {
        const QJsonObject event = v.toObject().value("event").toObject();
        out << qMakePair(event.value("eventName").toString(), event.value("data").toObject());
    }
    return out;
}

QStringList names(SchoolServer &server)
{
    QStringList out;
    for (const auto &event : all(server))
        out << event.first;
    return out;
}

QList<QJsonObject> named(SchoolServer &server, const QString &name)
{
    QList<QJsonObject> out;
    for (const auto &event : all(server)) {
        if (event.first == name)
            out << event.second;
    }
    return out;
}

QList<QJsonObject> waitNamed(SchoolServer &server, const QString &name, int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QList<QJsonObject> got = named(server, name);
    // On a timeout the shorter list is returned, so callers must check its size.
    while (got.size() < count && timer.elapsed() < timeoutMs) {
        QTest::qWait(100);
        got = named(server, name);
    }
    return got;
}

bool clear(SchoolServer &server)
{
    return server.request("POST", "/__analytics/clear").size() > 0;
}

} // namespace AnalyticsEvents
