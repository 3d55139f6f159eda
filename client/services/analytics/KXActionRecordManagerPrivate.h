#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QThread>

class KXActionRecordManager;
class KXActionRecordWorker;

// The private half of the analytics manager: owns the analytics thread and
// the worker that lives on it, and carries the manager's requests there as
// queued signals. Lives on the thread that first asked for the manager, which
// also relays the worker's log lines.
class KXActionRecordManagerPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KXActionRecordManagerPrivate(KXActionRecordManager *manager);
    ~KXActionRecordManagerPrivate() override;

    QThread thread;
    KXActionRecordWorker *worker = nullptr;
    KXActionRecordManager *q = nullptr;

signals:
    void signalSetConfig(QJsonObject config);
    void signalAddRecord(QString jsonString);
    void signalLoadFromLocalFile();
    void signalWriteToLocalFile();

public slots:
    void slotLoggerRecordAction(QString action);
};
