#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class KXActionRecordCommonData;

// Base of every analytics event: one subclass per event fixes its number,
// name and whether it is sent with the signed-in user's login, and declares
// the event's own data fields as Qt properties (read and write, no notify).
// The base adds the event time, a free "data" object and the common device
// and client facts.
//
// JSON form (toJson): the common facts, "eventName", "eventTime" and
// "authRequired" at the top level; the subclass's own properties, over what
// setData put there, as the "data" object. typeId is never written.
//
// Threads: an event may be built and serialised on any thread, but one event
// is used by one thread at a time. The recorder owns the event; the analytics
// manager keeps only its JSON text.
class KXActionRecordModelBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString eventName MEMBER eventName)
    Q_PROPERTY(bool authRequired MEMBER authRequired)
public:
    KXActionRecordModelBase();
    ~KXActionRecordModelBase() override;

    // The event's JSON text (indented, keys sorted, UTF-8).
    QString toJson() const;
    // Replaces the extra data fields; own properties win over same-named keys.
    void setData(const QJsonObject &data);

    int typeId = 0;
    QString eventName;
    // ms since 1970-01-01 UTC, stamped when the event is handed in.
    qint64 eventTime = 0;
    bool authRequired = true;
    KXActionRecordCommonData *commonData = nullptr;
    QJsonObject data;
};
