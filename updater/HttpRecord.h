#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

// The twelve machine properties merged into every updater event, as
// dynamic properties in their fixed order (some names begin with "$", which
// no declared property may).
class RecordCommonData : public QObject
{
    Q_OBJECT
};

// Posts the updater's analytics events, one blocking https-only transfer per
// record, on the caller's thread. Not thread-safe: the updater serialises its
// calls. A failed record is queued again and sent after the next added one,
// at most three more times.
class HttpRecord : public QObject
{
    Q_OBJECT
public:
    HttpRecord(QString userAgent, QString deviceInfo, QString baseAddress);
    ~HttpRecord() override;

    // 0 for status 200, otherwise the status or the transfer's result code.
    int postEvent(const QByteArray &eventText);
    int queued() const { return m_queue.size(); }

public slots:
    void onAddRecord(QString jsonEvent);
    void onSendRecord();

private:
    QByteArray m_reply;
    QString m_deviceInfo;
    QString m_userAgent;
    QString m_baseAddress;
    QList<QJsonObject> m_queue;
    RecordCommonData *m_common = nullptr;
};
