/*
 * Restores, tests and reports the camera, speaker and microphone. The constructor puts the stored
 * devices back into the RTC engine, and NeedDetectEquip() tells which current ones differ from the
 * stored ones. GetSystemInfo() builds a JSON text with placeholder network values and, when
 * online, asks the worker for a measurement; keepNetworkMeasurement() stores the answer before
 * passing it on, and UploadEquipInfo() puts it into the text it sends. That upload also stores the
 * current device ids, which the next NeedDetectEquip() compares against.
 */
#include "Agora/CEquipManager.h"

#include "Agora/AgoraEngine.h"
#include "common/CConfigManager.h"
#include "common/ClientLog.h"
#include "common/SystemHelper.h"
#include "server/AsyncTask.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QNetworkConfigurationManager>
#include <QWindow>

namespace {
// These two keys name the values both in the system text and in the worker's answer, so a change
// here affects the building, the reading and the upload.
const QString kDelay = QStringLiteral("delay");
const QString kLoss = QStringLiteral("pakloss");
const QString kNone = QStringLiteral("-");

// Qt 5.15 marks the manager deprecated without a replacement in Qt 5.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
bool systemOnline()
{
    QNetworkConfigurationManager manager;
    return manager.isOnline();
}
QT_WARNING_POP

// The camera-test view's native handle from the main window's GetTestCamera(),
// whatever integer type its declaration names (WId is one).
WId testCameraHandle(QObject *window)
{
    if (!window)
        return 0;
    const QMetaObject *mo = window->metaObject();
    // The lookup compares the signature as text, so it must be written in Qt's normalized form,
    // without spaces. It gives -1 when the method is not known to the meta-object system.
    const int index = mo->indexOfMethod("GetTestCamera()");
    if (index < 0) {
        LOG_WARN("[CLIENT] main window has no GetTestCamera");
        return 0;
    }
    const QMetaMethod method = mo->method(index);
    // An empty value of the method's own return type serves as storage for the result. The call
    // has to be direct, since a queued one cannot return a value; the result is then widened to 64
    // bits and cast to WId.
    QVariant handle(method.returnType(), nullptr);
    if (!handle.isValid()
        || !method.invoke(window, Qt::DirectConnection,
                          QGenericReturnArgument(method.typeName(), handle.data())))
        return 0;
    return static_cast<WId>(handle.toULongLong());
}
} // namespace

std::function<bool()> &CEquipManager::onlineCheck()
{
    // Starts empty, which makes GetSystemInfo() ask systemOnline(); a function assigned through
    // the reference takes its place.
    static std::function<bool()> check;
    return check;
}

CEquipManager::CEquipManager(QObject *mainWindow, AsyncTask *task)
    : QObject(nullptr)
    , m_mainWindow(mainWindow)
    , m_systemHelper(new CSystemHelper)
{
    // The engine registers WId and its callbacks' types; the lookup of
    // GetTestCamera needs the former even before the first engine call.
    qRegisterMetaType<WId>("WId");
    // The worker is optional: with a null task these signals have no receiver from here, and the
    // local device functions still work.
    if (task) {
        connect(this, &CEquipManager::signalUploadEquipInfo, task, &AsyncTask::UploadEquipInfo);
        connect(this, &CEquipManager::signalDetectNetwork, task, &AsyncTask::DetectNetwork);
        // One connection: the measurement is kept before the answer is
        // passed on, so whoever acts on the answer uploads the measured pair.
        connect(task, &AsyncTask::responseDetectNetwork, this, &CEquipManager::keepNetworkMeasurement);
    } else {
        LOG_WARN("[CLIENT] CEquipManager without a server worker: no upload, no network measurement");
    }
    restoreDevices();
}

CEquipManager::~CEquipManager() = default;

void CEquipManager::restoreDevices()
{
    AgoraEngine *engine = AgoraEngine::GetInstance();
    if (!engine) {
        LOG_WARN("[CLIENT] CEquipManager: no RTC engine, stored devices not restored");
        return;
    }
    QString mac, camera, speaker, microphone;
    CConfigManager::GetInstance()->GetLastEquipInfo(mac, camera, speaker, microphone);
    // Each setter applies only an id of the current device list.
    if (!camera.isEmpty())
        engine->setVideoDevice(camera);
    if (!speaker.isEmpty())
        engine->setPlayoutDevice(speaker);
    if (!microphone.isEmpty())
        engine->setRecordingDevice(microphone);
    LOG_INFO("[CLIENT] CEquipManager restored camera:%s speaker:%s microphone:%s",
             camera.toUtf8().constData(), speaker.toUtf8().constData(), microphone.toUtf8().constData());
}

int CEquipManager::NeedDetectEquip()
{
    QString mac, camera, speaker, microphone;
    CConfigManager::GetInstance()->GetLastEquipInfo(mac, camera, speaker, microphone);
    AgoraEngine *engine = AgoraEngine::GetInstance();
    // Without an engine the current ids are empty, so each device with a stored id counts as
    // changed and one without does not.
    const QString currentCamera = engine ? engine->getVideoDevice() : QString();
    const QString currentSpeaker = engine ? engine->getPlayoutDevice() : QString();
    const QString currentMicrophone = engine ? engine->getRecordingDevice() : QString();
    // Each constant is added at most once, so a changed camera and microphone give Camera +
    // Microphone, and 0 means that all three match.
    int mask = 0;
    if (camera != currentCamera)
        mask += Camera;
    if (speaker != currentSpeaker)
        mask += Speaker;
    if (microphone != currentMicrophone)
        mask += Microphone;
    LOG_INFO("[CLIENT] NeedDetectEquip:%d", mask);
    return mask;
}

void CEquipManager::GetSystemInfo()
{
    QJsonObject info;
    info.insert(QStringLiteral("system"), QString::fromStdWString(CSystemHelper::GetOSName()));
    info.insert(QStringLiteral("cpu"), QString::fromStdWString(CSystemHelper::GetCPUName()));
    info.insert(QStringLiteral("memory"), QString::fromStdWString(CSystemHelper::GetPhysicalMemory()));
    info.insert(QStringLiteral("ip"), QString::fromStdWString(CSystemHelper::GetIPAddress()));
    info.insert(QStringLiteral("mac"), QString::fromStdWString(CSystemHelper::GetMacAddress()));
    // A new round: an earlier measurement no longer counts for the upload.
    m_measuredDelay.clear();
    m_measuredLoss.clear();
    const std::function<bool()> &check = onlineCheck();
    const bool online = check ? check() : systemOnline();
    // Placeholders for display: "0 ms" and "0%" stand until a measurement arrives. Offline, both
    // are "-" and no measurement is requested.
    info.insert(kDelay, online ? QStringLiteral("0 ms") : kNone);
    info.insert(kLoss, online ? QStringLiteral("0%") : kNone);
    if (online)
        emit signalDetectNetwork();
    const QString json = QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Indented));
    emit signalGetSystemInfoResponse(json);
}

void CEquipManager::keepNetworkMeasurement(int code, QString error, QString result)
{
    // Text that is not a JSON object yields an empty object here, so the key checks below fail and
    // the pair kept so far stays as it is.
    const QJsonObject answer = QJsonDocument::fromJson(result.toUtf8()).object();
    if (code == 0 && answer.contains(kDelay) && answer.contains(kLoss)) {
        // toString() gives an empty string for a value that is not a JSON string, so a bare number
        // would not be kept.
        m_measuredDelay = answer.value(kDelay).toString();
        m_measuredLoss = answer.value(kLoss).toString();
    }
    // Failed answers are passed on too, so the receiver learns the code and the error.
    emit responseDetectNetwork(code, error, result);
}

// The system text with the network pair as measured, "-" when no
// measurement came (the text GetSystemInfo built holds placeholders).
QString CEquipManager::withMeasuredNetwork(const QString &system) const
{
    QJsonParseError error {};
    // Text that does not parse as a JSON object is returned unchanged, without the measured pair.
    const QJsonDocument doc = QJsonDocument::fromJson(system.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return system;
    QJsonObject info = doc.object();
    // One non-empty value is enough to count as measured; both are then written as kept. Inserting
    // under an existing key replaces the placeholder.
    const bool measured = !m_measuredDelay.isEmpty() || !m_measuredLoss.isEmpty();
    info.insert(kDelay, measured ? m_measuredDelay : kNone);
    info.insert(kLoss, measured ? m_measuredLoss : kNone);
    return QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Indented));
}

void CEquipManager::testCamera(bool bEnable)
{
    AgoraEngine *engine = AgoraEngine::GetInstance();
    if (!engine) {
        LOG_WARN("[CLIENT] testCamera(%d): no RTC engine", bEnable ? 1 : 0);
        return;
    }
    // The handle is 0 when there is no window or its method cannot be called, and the engine is
    // still called with it.
    const WId view = testCameraHandle(m_mainWindow);
    const int code = engine->testCamera(bEnable, view);
    LOG_INFO("[CLIENT] testCamera(%d) ret:%d", bEnable ? 1 : 0, code);
    // ShowCamera is called by name, so the window's class need not be known here. It follows the
    // requested state, whatever code the engine returned.
    if (m_mainWindow)
        QMetaObject::invokeMethod(m_mainWindow, "ShowCamera", Qt::DirectConnection, Q_ARG(bool, bEnable));
}

void CEquipManager::testEcho(bool start)
{
    AgoraEngine *engine = AgoraEngine::GetInstance();
    if (!engine) {
        LOG_WARN("[CLIENT] testEcho(%d): no RTC engine", start ? 1 : 0);
        return;
    }
    const int code = engine->testEcho(start);
    // Volume reports are switched together with the echo test, as they drive the level shown while
    // it runs.
    engine->enableAudioVolume(start);
    LOG_INFO("[CLIENT] testEcho(%d) ret:%d", start ? 1 : 0, code);
    if (start) {
        // Starting twice must not connect twice, or each report would be signalled twice; the
        // unique flag needs this string form or a member function pointer, not a lambda.
        connect(engine, SIGNAL(audioVolumeIndication(uint, int)), this,
                SLOT(onAudioVolumeIndication(uint, int)), Qt::UniqueConnection);
    } else {
        disconnect(engine, SIGNAL(audioVolumeIndication(uint, int)), this,
                   SLOT(onAudioVolumeIndication(uint, int)));
    }
}

// Maps a volume from 0..255 to 0..100 in integer arithmetic, cutting the fraction: 255 gives 100,
// 128 gives 50 and 2 gives 0. Multiplying first matters, as 128 / 255 alone would be 0.
void CEquipManager::onAudioVolumeIndication(uint uid, int volume)
{
    Q_UNUSED(uid)
    emit signalNotifyAudioVal(volume * 100 / 255);
}

void CEquipManager::UploadEquipInfo(QString sSystem, int nCamera, int nLoudspeaker, int nMicroPhone)
{
    AgoraEngine *engine = AgoraEngine::GetInstance();
    const QString mac = QString::fromStdWString(CSystemHelper::GetMacAddress());
    const QString camera = engine ? engine->getVideoDevice() : QString();
    const QString speaker = engine ? engine->getPlayoutDevice() : QString();
    const QString microphone = engine ? engine->getRecordingDevice() : QString();
    if (!engine)
        LOG_WARN("[CLIENT] UploadEquipInfo: no RTC engine, empty device ids stored");
    // Stored whatever the three result numbers say. If the devices stay the same, the next
    // NeedDetectEquip() finds no difference; without an engine, empty ids replace the stored ones.
    CConfigManager::GetInstance()->SetLastEquipInfo(mac, camera, speaker, microphone);
    LOG_INFO("[CLIENT] UploadEquipInfo camera:%d speaker:%d microphone:%d", nCamera, nLoudspeaker,
             nMicroPhone);
    // The pair is merged at this point rather than when the text was built, because the
    // measurement arrives after GetSystemInfo() has asked for it.
    emit signalUploadEquipInfo(withMeasuredNetwork(sSystem), nCamera, nLoudspeaker, nMicroPhone);
}
