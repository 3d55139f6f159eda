#include "AnalyticsEvents.h"

#include "SchoolServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace AnalyticsEvents {

QList<QJsonObject> named(SchoolServer &server, const QString &name)
{
    QList<QJsonObject> out;
    const QJsonArray all = QJsonDocument::fromJson(server.request("GET", "/__analytics/events")).array();
    for (const QJsonValue &v : all) {
        const QJsonObject event = v.toObject().value("event").toObject();
        if (event.value("eventName").toString() == name)
            out << event.value("data").toObject();
    }
    return out;
}

QList<QJsonObject> waitNamed(SchoolServer &server, const QString &name, int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QList<QJsonObject> got = named(server, name);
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
