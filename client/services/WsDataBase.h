#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

// Base of the classroom quality-report records that the class window sends to
// the courseware page: its Qt properties are the report's fields, and toJson
// makes one flat JSON object of all of them (the base's four included). The
// class window builds and fills the records on the GUI thread.
class WsDataBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id MEMBER id)
    Q_PROPERTY(QString client_version MEMBER client_version)
    Q_PROPERTY(QString $os MEMBER os)
    Q_PROPERTY(QString client MEMBER client)
public:
    // `id`: the RTC user the record is about.
    explicit WsDataBase(int id);

    // Every property but objectName under its name; keys in sorted order.
    QJsonObject toJson() const;

    int id = 0;
    QString client_version;
    // The system's version name, under the key "$os".
    QString os;
    QString client;
};
