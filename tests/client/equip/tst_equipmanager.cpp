// The device check's controller on the real engine (RTC layer over a private
// sound server, no camera) and a real server worker against the school
// server: the check mask, the level relay, the system facts with and without
// a network, the camera and echo tests, and a finished check's storage and
// upload.

#include "../agora/AgoraFixture.h"
#include "Agora/AgoraEngine.h"
#include "Agora/CEquipManager.h"
#include "ProgramCopy.h"
#include "SchoolServer.h"
#include "SoundRig.h"
#include "TestApp.h"
#include "common/CConfigManager.h"
#include "common/SystemHelper.h"
#include "server/AsyncTask.h"

#include <rtc/RtcEngine.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {
const char *const kPhone = "13800000001";
const char *const kPassword = "demo1234";

// Drains the simulated engine's journal: it reads the entries in order and then clears them, so a
// second call returns only what was logged in between. The tests call it once before an action to
// drop old entries.
QStringList journal()
{
    agora::rtc::ISimControl *control = SimJournal::control();
    QStringList list;
    for (int i = 0; i < control->journalCount(); ++i) {
        // The buffer starts zero-filled for each entry, and constData() is read as a
        // zero-terminated string, so the unused tail of the 4096 bytes never reaches the list.
        QByteArray buffer(4096, 0);
        control->journalEntry(i, buffer.data(), buffer.size());
        list << QString::fromUtf8(buffer.constData());
    }
    control->clearJournal();
    return list;
}

// Writes to the configuration singleton that the controller also uses. Ids stored before a
// CEquipManager is built can be applied by its constructor; ids stored afterwards only count when
// NeedDetectEquip() compares them.
void storeDevices(const QString &camera, const QString &speaker, const QString &microphone)
{
    CConfigManager::GetInstance()->SetLastEquipInfo("00:00:00:00:00:00", camera, speaker, microphone);
}

// Text that is no JSON object gives an empty object, so a bad reply shows up as an empty string in
// the comparisons.
QJsonObject object(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}
} // namespace

// The lobby window as the controller sees it: the camera-test view and its switch.
class CameraWindowStandIn : public QObject
{
    Q_OBJECT
public:
    QWindow view;
    // Keeps every switch in order, so a test can compare the whole sequence, not just the last
    // state.
    QList<bool> shown;
    // Invokable by name, because the controller is handed this window as a plain object. winId()
    // creates the native window if there is none yet.
    Q_INVOKABLE WId GetTestCamera() { return view.winId(); }
    Q_INVOKABLE void ShowCamera(bool bShow) { shown << bShow; }
};

// One rig, one school server, one signed-in worker and one engine serve all the tests, while each
// test builds its own CEquipManager. A test that changes the engine's devices or the static hooks
// must therefore put them back for the next one.
class TestEquipManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void constructorAppliesOnlyPresentIds();
    void needDetectEquip_data();
    void needDetectEquip();
    void volumeLevel_data();
    void volumeLevel();
    void systemInfoOnline();
    void systemInfoOffline();
    void cameraTest();
    void echoTestConnectsOnlyWhileRunning();
    void uploadStoresAndPosts_data();
    void uploadStoresAndPosts();

private:
    // Runs f on the worker's thread and waits for it to return.
    template<typename F> void onWorker(F f)
    {
        // The blocking connection needs the worker to live in another thread than the caller: on
        // the same thread it would wait for itself for ever.
        AsyncTask *t = m_task.get();
        QMetaObject::invokeMethod(
            t, [t, f] { f(t); }, Qt::BlockingQueuedConnection);
    }

    SoundRig m_rig;
    SchoolServer m_server;
    std::unique_ptr<AsyncTask> m_task;
    AgoraEngine *m_engine = nullptr;
    QString m_speaker, m_microphone; // the rig's defaults, as the engine names them
};

void TestEquipManager::initTestCase()
{
    // The rig must run before the engine is first asked for; the comparisons below prove that the
    // engine took the rig's sink and source as its defaults.
    QVERIFY2(m_rig.start(), qPrintable(m_rig.errorText()));
    QVERIFY(m_server.start(false));
    QFile ini(ProgramCopy::folder() + "/config/interface.ini");
    QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[region]\ndomain=" + m_server.url().toUtf8() + "\n[analytics]\nsendInterval=3600000\n");
    // Closing flushes the buffered text to disk before the data centre, the engine and the worker
    // are created.
    ini.close();
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);

    m_engine = AgoraEngine::GetInstance();
    QVERIFY(m_engine);
    m_speaker = m_engine->getPlayoutDevice();
    m_microphone = m_engine->getRecordingDevice();
    QCOMPARE(m_speaker, QString(SoundRig::SpeakerSink));
    QCOMPARE(m_microphone, QString(SoundRig::MicSource));
    // The mask tests rest on this: with no camera the current id is empty, so an empty stored id
    // counts as unchanged.
    QVERIFY(m_engine->getVideoDevice().isEmpty());

    // A worker signed in as the demo student; its ping measures 3 ms, no loss.
    AsyncTask::setPingFunction([](CSystemHelper &, const std::string &, int &loss, std::wstring &average) {
        loss = 0;
        average = L"3ms";
    });
    m_task.reset(new AsyncTask);
    QSignalSpy init(m_task.get(), &AsyncTask::responseInitTask);
    // Attached before LogIn() is called, so that a quick reply cannot slip past.
    QSignalSpy login(m_task.get(), &AsyncTask::responseLogIn);
    onWorker([](AsyncTask *t) {
        t->InitTask(UserType_Student, "tst_equipmanager/1.0", "{\"device\":\"test\"}");
        t->LogIn(kPhone, kPassword, "86", "中国", LoginWay_Password);
    });
    // onWorker() returns when LogIn() has returned, which does not mean that the reply is here.
    // This keeps the event loop running until it is. A failure in initTestCase() makes QtTest skip
    // the test functions, so none runs without a login.
    QTRY_COMPARE(login.count(), 1);
    QCOMPARE(login.first().at(0).toInt(), 0);
}

void TestEquipManager::cleanupTestCase()
{
    // The worker goes first, while the ping hook it may call is still set; the engine it shares
    // the process with is released last.
    m_task.reset();
    AsyncTask::setPingFunction(nullptr);
    CEquipManager::onlineCheck() = nullptr;
    m_engine->release();
}

void TestEquipManager::constructorAppliesOnlyPresentIds()
{
    // Stored: a camera that is not there, the other sink, a source that is gone.
    storeDevices("video-gone", SoundRig::MicFeedSink, "source-gone");
    CEquipManager manager(nullptr, m_task.get());
    QCOMPARE(m_engine->getPlayoutDevice(), QString(SoundRig::MicFeedSink));
    QCOMPARE(m_engine->getRecordingDevice(), m_microphone);
    QVERIFY(m_engine->getVideoDevice().isEmpty());
    // Camera: "video-gone" against the empty current id gives 1. Speaker: the stored sink was just
    // applied, so both sides agree and add 0. Microphone: "source-gone" was not applied and
    // differs from the rig's source, which gives 4.
    QCOMPARE(manager.NeedDetectEquip(), 1 + 4);
    // Empty stored ids select nothing.
    QCOMPARE(m_engine->setPlayoutDevice(m_speaker), 0);
    // The first controller moved the shared engine to the other sink, so the line above selects
    // the default again. Without that the last comparison could not tell "left alone" from
    // "changed".
    storeDevices("", "", "");
    CEquipManager untouched(nullptr, m_task.get());
    QCOMPARE(m_engine->getPlayoutDevice(), m_speaker);
}

// Each device owns one bit of the mask: camera 1, speaker 2, microphone 4. A bit is set when the
// stored id differs from the current one, so three changes give 1 + 2 + 4 = 7.
void TestEquipManager::needDetectEquip_data()
{
    QTest::addColumn<QString>("camera");
    QTest::addColumn<QString>("speaker");
    QTest::addColumn<QString>("microphone");
    QTest::addColumn<int>("mask");
    const QString speaker = SoundRig::SpeakerSink, mic = SoundRig::MicSource;
    QTest::newRow("equal, no camera: empty and empty") << "" << speaker << mic << 0;
    QTest::newRow("new microphone") << "" << speaker << "usb-headset" << 4;
    QTest::newRow("new speaker") << ""
                                 << "hdmi" << mic << 2;
    QTest::newRow("camera stored, none now") << "cam0" << speaker << mic << 1;
    QTest::newRow("all changed") << "cam0"
                                 << "hdmi"
                                 << "usb-headset" << 7;
}

void TestEquipManager::needDetectEquip()
{
    QFETCH(QString, camera);
    QFETCH(QString, speaker);
    QFETCH(QString, microphone);
    QFETCH(int, mask);
    // The constructor sees only empty ids and leaves the engine on its defaults. The row's ids are
    // stored afterwards, so the mask compares them with devices that nothing has moved.
    storeDevices("", "", "");
    CEquipManager manager(nullptr, m_task.get());
    storeDevices(camera, speaker, microphone);
    QCOMPARE(manager.NeedDetectEquip(), mask);
}

// The range 0 to 255 maps to 0 to 100 and fractions are dropped: 128 * 100 / 255 is 50.2 and
// becomes 50, while 2 * 100 / 255 is 0.78 and becomes 0, not 1.
void TestEquipManager::volumeLevel_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("level");
    QTest::newRow("255") << 255 << 100;
    QTest::newRow("128") << 128 << 50;
    QTest::newRow("2") << 2 << 0;
    QTest::newRow("0") << 0 << 0;
}

void TestEquipManager::volumeLevel()
{
    QFETCH(int, volume);
    QFETCH(int, level);
    CEquipManager manager(nullptr, nullptr);
    QSignalSpy spy(&manager, &CEquipManager::signalNotifyAudioVal);
    // The first argument does not affect the level: 255 gives 100 with 7 here and also with 0 in
    // the echo test.
    manager.onAudioVolumeIndication(7, volume);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toInt(), level);
}

void TestEquipManager::systemInfoOnline()
{
    CEquipManager::onlineCheck() = [] { return true; };
    CEquipManager manager(nullptr, m_task.get());
    QStringList order;
    // Both handlers append to one list, which shows the order between two different signals; two
    // separate spies could only count them.
    connect(&manager, &CEquipManager::signalDetectNetwork, this, [&] { order << "request"; });
    connect(&manager, &CEquipManager::signalGetSystemInfoResponse, this, [&] { order << "response"; });
    QSignalSpy response(&manager, &CEquipManager::signalGetSystemInfoResponse);
    QSignalSpy measured(&manager, &CEquipManager::responseDetectNetwork);
    manager.GetSystemInfo();
    // Checked with no event loop in between, so both signals were emitted inside GetSystemInfo()
    // itself.
    QCOMPARE(order, QStringList({ "request", "response" }));
    const QJsonObject info = object(response.first().at(0).toString());
    QCOMPARE(info.value("system").toString(), QString::fromStdWString(CSystemHelper::GetOSName()));
    QCOMPARE(info.value("cpu").toString(), QString::fromStdWString(CSystemHelper::GetCPUName()));
    QVERIFY(info.value("memory").toString().endsWith(" GB"));
    QCOMPARE(info.value("mac").toString(), QString::fromStdWString(CSystemHelper::GetMacAddress()));
    QVERIFY(info.contains("ip"));
    // The first answer carries placeholders. They are written with a blank, "0 ms", and the
    // measured value below without one, "3ms", so the two cannot be confused.
    QCOMPARE(info.value("delay").toString(), QString("0 ms"));
    QCOMPARE(info.value("pakloss").toString(), QString("0%"));
    // Indented text, every value a text.
    QVERIFY(response.first().at(0).toString().contains("\n    \"cpu\""));
    for (const QJsonValue &v : info)
        QVERIFY(v.isString());
    // wait() succeeds only for a signal that arrives while it runs, so this also proves that the
    // measurement comes after the call has returned.
    QVERIFY(measured.wait(10000));
    QCOMPARE(measured.first().at(0).toInt(), 0);
    const QJsonObject pair = object(measured.first().at(2).toString());
    QCOMPARE(pair.value("delay").toString(), QString("3ms"));
    QCOMPARE(pair.value("pakloss").toString(), QString("0%"));
}

void TestEquipManager::systemInfoOffline()
{
    CEquipManager::onlineCheck() = [] { return false; };
    CEquipManager manager(nullptr, m_task.get());
    QSignalSpy request(&manager, &CEquipManager::signalDetectNetwork);
    QSignalSpy response(&manager, &CEquipManager::signalGetSystemInfoResponse);
    QSignalSpy measured(&manager, &CEquipManager::responseDetectNetwork);
    manager.GetSystemInfo();
    // Offline nothing is asked of the worker, yet the facts still come at once, with "-" in place
    // of both network values.
    QCOMPARE(request.count(), 0);
    QCOMPARE(response.count(), 1);
    const QJsonObject info = object(response.first().at(0).toString());
    QCOMPARE(info.value("delay").toString(), QString("-"));
    QCOMPARE(info.value("pakloss").toString(), QString("-"));
    // Absence can only be shown by waiting, so a passing run always spends the full 1.5 s here.
    QVERIFY(!measured.wait(1500));
    CEquipManager::onlineCheck() = nullptr;
}

void TestEquipManager::cameraTest()
{
    CameraWindowStandIn window;
    CEquipManager manager(&window, nullptr);
    // Drops what the engine logged up to here, so that the calls found below come from
    // testCamera().
    journal();
    manager.testCamera(true);
    manager.testCamera(false);
    QCOMPARE(window.shown, QList<bool>({ true, false }));
    const QStringList calls = journal().filter("IVideoDeviceManager::");
    QVERIFY2(calls.contains("IVideoDeviceManager::startDeviceTest view"), qPrintable(calls.join('\n')));
    QVERIFY(calls.contains("IVideoDeviceManager::stopDeviceTest"));
    // Without a main window the engine is still asked, with no view.
    CEquipManager alone(nullptr, nullptr);
    // The journal was drained above, so the "null" entry can only come from this controller, which
    // has no window to ask for a view.
    alone.testCamera(true);
    QVERIFY(journal().contains("IVideoDeviceManager::startDeviceTest null"));
    alone.testCamera(false);
}

void TestEquipManager::echoTestConnectsOnlyWhileRunning()
{
    CEquipManager manager(nullptr, nullptr);
    QSignalSpy level(&manager, &CEquipManager::signalNotifyAudioVal);
    journal();
    // Stopping an echo test that was never started must be harmless. Its journal entries are
    // drained together with those of the two starts.
    manager.testEcho(false);
    manager.testEcho(true);
    // Started twice: still one connection.
    manager.testEcho(true);
    QStringList calls = journal();
    QVERIFY(calls.contains("startEchoTest"));
    QVERIFY(calls.filter("che.audio.volume_indication {\"interval\": 1000").size() >= 1);
    // Emitted by hand to count connections: if the second start had connected again, this single
    // signal would arrive twice.
    emit m_engine->audioVolumeIndication(0, 255);
    QCOMPARE(level.count(), 1);
    QCOMPARE(level.first().at(0).toInt(), 100);

    // A tone into the microphone comes back as a level through the engine's event thread.
    QTemporaryDir dir;
    const QString tone = dir.filePath("tone.wav");
    QVERIFY(SoundRig::makeSound(tone, { "synth", "4", "sine", "660", "vol", "0.6" }));
    m_rig.play(tone);
    // The count must exceed 1 because the first entry is the hand-made signal. The tone lasts 4 s,
    // and the limit of 8 s leaves room for start-up.
    QTRY_VERIFY_WITH_TIMEOUT(level.count() > 1 && level.last().at(0).toInt() > 20, 8000);
    m_rig.stopPlayers();

    manager.testEcho(false);
    calls = journal();
    QVERIFY(calls.contains("stopEchoTest"));
    // One stop ends both starts, and it switches the volume reports off by setting their interval
    // to 0.
    QVERIFY(calls.filter("che.audio.volume_indication {\"interval\": 0").size() == 1);
    const int count = level.count();
    emit m_engine->audioVolumeIndication(0, 255);
    QCOMPARE(level.count(), count);
}

void TestEquipManager::uploadStoresAndPosts_data()
{
    QTest::addColumn<bool>("measure");
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QString>("loss");
    QTest::newRow("measured") << true << "3ms"
                              << "0%";
    QTest::newRow("no measurement came") << false << "-"
                                         << "-";
}

void TestEquipManager::uploadStoresAndPosts()
{
    QFETCH(bool, measure);
    QFETCH(QString, delay);
    QFETCH(QString, loss);
    // A fresh server per row lets the test demand exactly one captured post.
    QVERIFY(m_server.reset());
    storeDevices("", "", "");
    CEquipManager::onlineCheck() = [measure] { return measure; };
    CEquipManager manager(nullptr, m_task.get());
    QSignalSpy info(&manager, &CEquipManager::signalGetSystemInfoResponse);
    QSignalSpy measured(&manager, &CEquipManager::responseDetectNetwork);
    manager.GetSystemInfo();
    if (measure)
        QVERIFY(measured.wait(10000));
    QString system = info.first().at(0).toString();
    // The offline text already holds "-". Putting the online placeholders back proves that
    // UploadEquipInfo() replaces them when no measurement has come.
    if (!measure) {
        // The kept text as a view keeps it: the placeholders of an online
        // machine, with no measurement since.
        QJsonObject o = object(system);
        o.insert("delay", "0 ms");
        o.insert("pakloss", "0%");
        system = QString::fromUtf8(QJsonDocument(o).toJson());
    }

    QSignalSpy uploaded(m_task.get(), &AsyncTask::responseUploadEquipInfo);
    QSignalSpy sent(&manager, &CEquipManager::signalUploadEquipInfo);
    // The results go in the order camera, speaker, microphone; 1 stands for passed and 2 for
    // failed.
    manager.UploadEquipInfo(system, 1, 2, 1);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.first().at(1).toInt(), 1);
    QCOMPARE(sent.first().at(2).toInt(), 2);
    QCOMPARE(sent.first().at(3).toInt(), 1);

    QString mac, camera, speaker, microphone;
    CConfigManager::GetInstance()->GetLastEquipInfo(mac, camera, speaker, microphone);
    QCOMPARE(mac, QString::fromStdWString(CSystemHelper::GetMacAddress()));
    QCOMPARE(camera, QString());
    QCOMPARE(speaker, m_speaker);
    QCOMPARE(microphone, m_microphone);
    // The devices in use were stored although the speaker failed, so a finished check counts as
    // done whatever its results.
    QCOMPARE(manager.NeedDetectEquip(), 0);

    QTRY_COMPARE(uploaded.count(), 1);
    QCOMPARE(uploaded.first().at(0).toInt(), 0);
    const QJsonArray posts = m_server.captured("/corvale-web/un/client/facility/add");
    QCOMPARE(posts.size(), 1);
    // JSON is nested as text twice: the post's body is a string, and its "system" field is a
    // string again, so each level is parsed on its own.
    const QJsonObject body = object(posts.at(0).toObject().value("body").toString());
    QCOMPARE(body.value("camera").toInt(), 1);
    QCOMPARE(body.value("loudspeaker").toInt(), 2);
    QCOMPARE(body.value("microphone").toInt(), 1);
    const QJsonObject facts = object(body.value("system").toString());
    QCOMPARE(facts.value("delay").toString(), delay);
    QCOMPARE(facts.value("pakloss").toString(), loss);
    QCOMPARE(facts.value("cpu").toString(), QString::fromStdWString(CSystemHelper::GetCPUName()));
    CEquipManager::onlineCheck() = nullptr;
}

int main(int argc, char **argv)
{
    // When relaunch() returns true, rc is the exit code and this process ends before it creates an
    // application object.
    if (int rc; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    TestApp app(argc, argv);
    TestEquipManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_equipmanager.moc"
