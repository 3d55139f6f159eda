#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class AsyncTask;
class CSystemHelper;

// The device check's controller, published to QML as "EquipMgr": restores
// the devices chosen at the last completed check into the RTC engine, says
// which devices changed since (NeedDetectEquip), builds the system facts,
// runs the camera and echo tests, relays the microphone level and stores
// and uploads a finished check.
//
// The main window is reached by its invokable methods GetTestCamera() (the
// native handle of its camera-test view, a WId) and ShowCamera(bool); it is
// not owned. The worker's requests run queued on its thread, its answers
// come back queued.
//
// Threads: GUI thread only; the engine's volume reports reach
// onAudioVolumeIndication queued from the engine's event thread.
class CEquipManager : public QObject
{
    Q_OBJECT
public:
    // Bits of the NeedDetectEquip mask.
    enum Device { Camera = 1, Speaker = 2, Microphone = 4 };

    // mainWindow: the lobby window (not owned); task: the application's
    // server worker (not owned; none: no upload and no network measurement).
    CEquipManager(QObject *mainWindow, AsyncTask *task);
    ~CEquipManager() override;

    // Whether the machine is online (Qt's network configuration manager by
    // default). Replaceable so that tests choose; empty restores the default.
    static std::function<bool()> &onlineCheck();

    Q_INVOKABLE int NeedDetectEquip();
    Q_INVOKABLE void GetSystemInfo();
    Q_INVOKABLE void testCamera(bool bEnable);
    Q_INVOKABLE void testEcho(bool start);
    Q_INVOKABLE void UploadEquipInfo(QString sSystem, int nCamera, int nLoudspeaker, int nMicroPhone);

signals:
    void signalGetSystemInfoResponse(QString response);
    void signalNotifyAudioVal(int vol);
    void signalUploadEquipInfo(QString sSystem, int nCamera, int nLoudspeaker, int nMicroPhone);
    void signalDetectNetwork();
    void responseDetectNetwork(int code, QString error, QString result);

public slots:
    void onAudioVolumeIndication(uint uid, int volume);

private slots:
    void keepNetworkMeasurement(int code, QString error, QString result);

private:
    void restoreDevices();
    QString withMeasuredNetwork(const QString &system) const;

    QObject *m_mainWindow = nullptr;
    std::unique_ptr<CSystemHelper> m_systemHelper;
    // The last answer of the worker's network measurement since the last
    // GetSystemInfo; empty until one comes.
    QString m_measuredDelay;
    QString m_measuredLoss;
};
