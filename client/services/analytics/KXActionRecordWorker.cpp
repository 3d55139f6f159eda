#include "services/analytics/KXActionRecordWorker.h"

#include "services/analytics/KXActionRecordModelBase.h"

#include "ModulePath.h"
#include "PrivateProfile.h"
#include "kxHttps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QVector>

#include <algorithm>

namespace {
constexpr const char *kIntervalSection = "analytics";
constexpr const char *kSendIntervalKey = "sendInterval";
constexpr const char *kRetryIntervalKey = "retryInterval";

int intervalSetting(const char *key, int defaultValue)
{
    const int value
        = winapi::GetPrivateProfileInt(kIntervalSection, key, defaultValue, winapi::GetInterfaceIniPath());
    return value > 0 ? value : defaultValue;
}

QString eventLabel(const QJsonObject &record)
{
    return QStringLiteral("EventName:%1 EventTime:%2")
        .arg(record.value(QStringLiteral("eventName")).toString(),
             QString::number(record.value(QStringLiteral("eventTime")).toDouble(), 'f', 0));
}

// The non-empty lines of a queue file; false when the file exists but cannot
// be read, so that a write does not replace what it could not read.
bool readLines(const QString &path, QList<QByteArray> &lines)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    return true;
}

// The base's properties (eventName, authRequired) of a queued record, as a
// fresh event carries them; a missing key gives the empty value.
void readBaseProperties(KXActionRecordModelBase &model, const QJsonObject &record)
{
    const QMetaObject &meta = KXActionRecordModelBase::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        QVariant value = record.value(QString::fromLatin1(p.name())).toVariant();
        if (!value.convert(p.userType()))
            value = QVariant(p.userType(), nullptr);
        p.write(&model, value);
    }
}
} // namespace

// Every callback arrives nested inside a call of the request object, so any
// of them shows that the object counts the call as running.
class KXActionRecordWorker::UploadWitness : public kxHttp::IKXHttpCallback
{
public:
    explicit UploadWitness(KXActionRecordWorker *worker)
        : m_worker(worker)
    {
    }
    void onHttpLog(const std::string &) override { m_worker->noteInsideRequest(); }
    void onRequestResult(kxHttp::RequestResult) override { m_worker->noteInsideRequest(); }

private:
    KXActionRecordWorker *m_worker;
};

KXActionRecordWorker::KXActionRecordWorker()
    : sendTimer(new QTimer(this))
    , httpRequest(kxHttp::CreateObject())
    , normalInterval(intervalSetting(kSendIntervalKey, 1000))
    , retryInterval(intervalSetting(kRetryIntervalKey, 5000))
    , witness(std::make_unique<UploadWitness>(this))
{
    sendInterval = normalInterval;
    sendTimer->setInterval(sendInterval);
    connect(sendTimer, &QTimer::timeout, this, &KXActionRecordWorker::slotSendRecord);
    httpRequest->SetCallback(witness.get());
}

KXActionRecordWorker::~KXActionRecordWorker()
{
    kxHttp::FreeObject(httpRequest);
}

void KXActionRecordWorker::noteInsideRequest()
{
    {
        std::lock_guard<std::mutex> lock(uploadMutex);
        if (!uploading || insideRequest)
            return;
        insideRequest = true;
    }
    uploadChanged.notify_all();
}

void KXActionRecordWorker::interruptUpload()
{
    kxHttp::IKXHttpInterface *running = nullptr;
    {
        std::unique_lock<std::mutex> lock(uploadMutex);
        stopRequested = true;
        // Freeing the object before the call has entered it would free it
        // under that call; entering takes a moment, the call itself may not.
        uploadChanged.wait(lock, [this] { return !uploading || insideRequest; });
        if (uploading) {
            running = httpRequest;
            httpRequest = nullptr;
        }
    }
    // Not under the gate: the call's own callbacks take it until it returns.
    // Returns when the call has returned.
    kxHttp::FreeObject(running);
}

void KXActionRecordWorker::finish()
{
    sendTimer->stop();
    kxHttp::IKXHttpInterface *request = nullptr;
    {
        std::lock_guard<std::mutex> lock(uploadMutex);
        stopRequested = true;
        request = httpRequest;
        httpRequest = nullptr;
    }
    kxHttp::FreeObject(request);
    slotWriteToLocalFile();
}

void KXActionRecordWorker::startSending()
{
    sendTimer->start(sendInterval);
}

QString KXActionRecordWorker::localFilePath(int userId)
{
    const QString folder = QDir::toNativeSeparators(QStringLiteral("%1/%2/").arg(
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation), QStringLiteral("actiontemp")));
    const QString path = folder + QStringLiteral("actionrecord_%1.dat").arg(userId);
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(folder);
        QFile empty(path);
        if (empty.open(QIODevice::WriteOnly))
            empty.close();
    }
    return path;
}

QJsonObject KXActionRecordWorker::appendLocked(const QString &jsonString)
{
    const QJsonObject record = QJsonDocument::fromJson(jsonString.toUtf8()).object();
    recordQueue.append(record);
    return record;
}

void KXActionRecordWorker::logAdded(const QJsonObject &record)
{
    // Name and time only: the event's fields may hold phone numbers and
    // request addresses.
    emit signalLoggerRecordAction(QStringLiteral("[CLIENT] Track_AddRecord: %1").arg(eventLabel(record)));
}

void KXActionRecordWorker::slotAddRecord(QString jsonString)
{
    QJsonObject record;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        record = appendLocked(jsonString);
    }
    logAdded(record);
}

void KXActionRecordWorker::addRecordAndWrite(const QString &jsonString)
{
    qDebug(" KXActionRecordWorker::writeToLocalFile");
    QJsonObject record;
    QString failure;
    int kept = 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        record = appendLocked(jsonString);
        failure = writeLocked(&kept);
    }
    logAdded(record);
    logWriteFailure(failure, kept);
}

void KXActionRecordWorker::slotSetConfig(QJsonObject config)
{
    std::lock_guard<std::mutex> lock(queueMutex);
    cookies = config.value(QStringLiteral("cookies")).toString();
    userId = QJsonDocument::fromJson(cookies.toUtf8()).object().value(QStringLiteral("userId")).toInt();
}

void KXActionRecordWorker::loadFile(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.isEmpty())
                continue;
            QJsonObject record = QJsonDocument::fromJson(line).object();
            // Records of a signed-out run named user "0" in text; they now
            // belong to the signed-in user.
            QJsonObject data = record.value(QStringLiteral("data")).toObject();
            const QJsonValue dataUser = data.value(QStringLiteral("userId"));
            if (dataUser.isString() && dataUser.toString() == QLatin1String("0") && userId > 0) {
                data.insert(QStringLiteral("userId"), QString::number(userId));
                record.insert(QStringLiteral("data"), data);
            }
            recordQueue.append(record);
        }
        file.close();
    }
    file.remove();
}

int KXActionRecordWorker::trimQueue()
{
    const int excess = recordQueue.size() - maxQueueSize;
    if (excess <= 0)
        return 0;
    // Loaded records join the queue behind those already in memory, so the
    // queue order is not the age order: the event time says which are oldest.
    QVector<int> order(recordQueue.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return recordQueue.at(a).value(QStringLiteral("eventTime")).toDouble()
            < recordQueue.at(b).value(QStringLiteral("eventTime")).toDouble();
    });
    QVector<bool> dropped(recordQueue.size(), false);
    for (int i = 0; i < excess; ++i)
        dropped[order.at(i)] = true;
    QList<QJsonObject> kept;
    kept.reserve(maxQueueSize);
    for (int i = 0; i < recordQueue.size(); ++i) {
        if (!dropped.at(i))
            kept.append(recordQueue.at(i));
    }
    recordQueue.swap(kept);
    return excess;
}

void KXActionRecordWorker::slotLoadFromLocalFile()
{
    qDebug(" KXActionRecordWorker::loadFromLocalFile");
    int droppedCount = 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        // Both paths first: working out a path makes a missing file.
        const QString own = localFilePath(userId);
        const QString signedOut = localFilePath(0);
        loadFile(own);
        if (signedOut != own)
            loadFile(signedOut);
        droppedCount = trimQueue();
    }
    if (droppedCount > 0) {
        emit signalLoggerRecordAction(
            QStringLiteral(
                "[CLIENT] Track_LoadFromLocalFile: more than %1 records queued, dropped the %2 oldest")
                .arg(maxQueueSize)
                .arg(droppedCount));
    }
}

QString KXActionRecordWorker::writeLocked(int *kept)
{
    *kept = recordQueue.size();
    if (recordQueue.isEmpty())
        return QString();
    const QString path = localFilePath(userId);
    // Records already in the file (a user whose file was not loaded in
    // this run, an earlier write) stay ahead of the queue.
    QList<QByteArray> onDisk;
    if (!readLines(path, onDisk))
        return QStringLiteral("cannot read ") + path;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        for (const QByteArray &line : qAsConst(onDisk)) {
            file.write(line);
            file.write("\n");
        }
        for (const QJsonObject &record : qAsConst(recordQueue)) {
            file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
            file.write("\n");
        }
    }
    if (!file.commit())
        return file.errorString();
    recordQueue.clear();
    *kept = 0;
    return QString();
}

void KXActionRecordWorker::logWriteFailure(const QString &failure, int kept)
{
    if (failure.isEmpty())
        return;
    emit signalLoggerRecordAction(
        QStringLiteral("[CLIENT] Track_WriteToLocalFile failed (%1); %2 records stay queued")
            .arg(failure)
            .arg(kept));
}

void KXActionRecordWorker::slotWriteToLocalFile()
{
    qDebug(" KXActionRecordWorker::writeToLocalFile");
    QString failure;
    int kept = 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        failure = writeLocked(&kept);
    }
    logWriteFailure(failure, kept);
}

void KXActionRecordWorker::slotSendRecord()
{
    QJsonObject record;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (recordQueue.isEmpty())
            return;
        record = recordQueue.takeFirst();
    }
    kxHttp::IKXHttpInterface *request = nullptr;
    {
        std::lock_guard<std::mutex> lock(uploadMutex);
        if (!stopRequested && httpRequest) {
            request = httpRequest;
            uploading = true;
            insideRequest = false;
        }
    }
    if (!request) {
        std::lock_guard<std::mutex> lock(queueMutex);
        recordQueue.prepend(record);
        return;
    }
    KXActionRecordModelBase model;
    readBaseProperties(model, record);
    QString login;
    if (model.authRequired) {
        std::lock_guard<std::mutex> lock(queueMutex);
        login = cookies;
    }

    const QString label = eventLabel(record);
    emit signalLoggerRecordAction(QStringLiteral("[SNTAPI] %1").arg(label));
    const QByteArray body = QJsonDocument(record).toJson(QJsonDocument::Indented);
    // Blocks this thread for the whole request; the queue stays open to the
    // other threads meanwhile. A stop frees the object during the call (after
    // the call has returned from it, the object is not touched again).
    const int code = request->AddEvent(login.toStdString(), body.toStdString());
    bool cut = false;
    {
        std::lock_guard<std::mutex> lock(uploadMutex);
        uploading = false;
        cut = stopRequested;
    }
    uploadChanged.notify_all();
    emit signalLoggerRecordAction(
        QStringLiteral("[REVAPI] EventName:%1, retCode:%2").arg(model.eventName).arg(code));

    if (code != 0 && cut) {
        // Cut by the stop, not refused by the server: back to its place, to
        // be written with the queue and sent by the next run.
        std::lock_guard<std::mutex> lock(queueMutex);
        recordQueue.prepend(record);
        return;
    }
    if (code != 0) {
        const int retried = record.value(QStringLiteral("RetriedTime")).toInt();
        if (retried < maxRetries) {
            record.insert(QStringLiteral("RetriedTime"), retried + 1);
            std::lock_guard<std::mutex> lock(queueMutex);
            recordQueue.append(record);
        }
    }
    const int wanted = code != 0 ? retryInterval : normalInterval;
    if (wanted != sendInterval) {
        sendInterval = wanted;
        sendTimer->start(sendInterval);
    }
}
