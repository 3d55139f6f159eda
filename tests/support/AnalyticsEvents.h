#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class SchoolServer;

// The analytics events the local school server has received, as tests read
// them (GET /__analytics/events, POST /__analytics/clear).
namespace AnalyticsEvents {

// Every event as (its "eventName", its "data"), oldest first.
QList<QPair<QString, QJsonObject>> all(SchoolServer &server);

// The names of every event, oldest first.
QStringList names(SchoolServer &server);

// The "data" of every event named `name`, oldest first.
QList<QJsonObject> named(SchoolServer &server, const QString &name);

// Waits (up to `timeoutMs`, spinning the event loop) until `count` events of
// that name arrived; answers what is there by then. Uploads run at their own
// 1000 ms tick.
QList<QJsonObject> waitNamed(SchoolServer &server, const QString &name, int count, int timeoutMs = 15000);

// Forgets every event received so far; true when the server answered.
bool clear(SchoolServer &server);

} // namespace AnalyticsEvents
