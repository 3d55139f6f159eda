// The lesson outline's controller against the school server with the real
// worker: the microphone volume it raises and gives back (through a fake of
// the two volume calls), the retry and close rules, the recordings (private
// folder, name, limits, real sound through a private PulseAudio daemon, the
// upload the server receives, removal after closing) and the outline's
// analytics events as the server receives them.
//
// The suite runs from a copy of its program, so that config/interface.ini
// (naming the server, short analytics intervals) is its own.
#include "ProgramCopy.h"
#include "QueuedSpy.h"
#include "SchoolServer.h"
#include "SoundRig.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "common/CGlobalLanguage.h"
#include "lobby/COutlineWindow.h"
#include "server/AsyncTask.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanServerTriggers.h"
#include "services/analytics/KXActionRecordManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {
const char *const kPhone = "13800000001";
const char *const kPassword = "demo1234";

// The two volume calls, on a value of its own; every set is kept.
class FakeVolume : public IOutlineMicVolume
{
public:
    // Both pointers lead to members of the test class, so a test can still read the value and the
    // list after the outline, and this fake with it, has been destroyed.
    explicit FakeVolume(int *value, QList<int> *sets)
        : m_value(value)
        , m_sets(sets)
    {
    }
    int getRecordingDeviceVolume() override { return *m_value; }
    // A set is recorded even when it leaves the value as it was, so the list shows redundant calls
    // that the value alone would hide.
    int setRecordingDeviceVolume(int volume) override
    {
        *m_value = volume;
        *m_sets << volume;
        return 0;
    }

private:
    int *m_value;
    QList<int> *m_sets;
};

QString jsonText(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}
} // namespace

// The server, the sound rig and the logged-in worker are set up once and shared by the tests,
// while each test builds its own outline. What must not leak from one test to the next is cleared
// in init().
class TestOutlineWindow : public QObject
{
    Q_OBJECT

    SchoolServer m_server;
    SoundRig m_rig;
    std::unique_ptr<AsyncTask> m_task;
    // init() does not put this back, so a test that depends on the starting volume sets it before
    // it joins.
    int m_volume = 50;
    QList<int> m_volumeSets;

    // The outline gets a bare pointer to the worker, so it has to be gone before cleanupTestCase()
    // resets m_task. The tests ensure this by holding the outline in a local variable.
    std::unique_ptr<COutlineWindow> makeOutline()
    {
        return std::make_unique<COutlineWindow>(nullptr, m_task.get(),
                                                std::make_unique<FakeVolume>(&m_volume, &m_volumeSets));
    }

    // Opens the demo lesson's preview and waits for the answer; its code.
    int join(COutlineWindow &outline, int type = eOutlineType_Preview)
    {
        // The spy is in place before the request, and wait() counts only signals that arrive after
        // it is called, so the answer has to come through the event loop.
        QSignalSpy stop(&outline, &COutlineWindow::signalStopLoading);
        outline.JoinOutline(1, 1, 2, 3, 1767255000000LL, "cls-1001", "Colours", type);
        // A timeout gives -9999, which matches none of the codes the tests compare with (0, 31 and
        // 500), so silence cannot pass for an answer.
        if (!stop.wait(20000))
            return -9999;
        return stop.first().at(0).toInt();
    }

    // Fetches the server's whole list on each call, not just what is new. A reply that is not a
    // JSON array comes out as an empty list.
    QJsonArray receivedEvents()
    {
        return QJsonDocument::fromJson(m_server.request("GET", "/__analytics/events")).array();
    }

    // The fields of the events of one name that reached the server, waiting
    // up to 5 s for `count`.
    QList<QJsonObject> eventsNamed(const QString &name, int count)
    {
        QList<QJsonObject> out;
        QElapsedTimer timer;
        timer.start();
        do {
            // Each round reads the full list again, so without this the same event would be
            // counted once per round.
            out.clear();
            for (const QJsonValue &v : receivedEvents()) {
                const QJsonObject e = v.toObject().value("event").toObject();
                if (e.value("eventName").toString() == name)
                    out << e.value("data").toObject();
            }
            // With a count of 0 the loop does not stop early: it watches the full 5 s, which is
            // how a test shows that an event was not sent. With a count of 1 it leaves at the
            // first match, and the caller then compares the exact size.
            if (out.size() >= count && count > 0)
                break;
            QTest::qWait(100);
        } while (timer.elapsed() < 5000);
        return out;
    }

    QByteArray voices() { return m_server.request("GET", "/__voices"); }

    // Waits until the events sent so far have reached the server, then
    // forgets them.
    bool settleAndClearEvents()
    {
        // Starting at -1 forces at least one round, even when the server holds nothing. With 3
        // events there, the first round stores 3 and waits 600 ms; if the next reading is still 3
        // the list counts as settled. A list that keeps growing is given up on after 50 rounds,
        // about 30 s of waiting.
        int seen = -1;
        for (int i = 0; i < 50 && receivedEvents().size() != seen; ++i) {
            seen = receivedEvents().size();
            QTest::qWait(600);
        }
        // The test is for a null reply, so an answer with an empty but non-null body still counts
        // as success.
        return !m_server.request("POST", "/__analytics/clear").isNull();
    }

private slots:
    // The order matters: the server starts first because its address goes into the ini, the ini is
    // written before the worker is created, and the login comes last because it needs an
    // initialised worker.
    void initTestCase()
    {
        QVERIFY(m_server.start(false));
        const QByteArray ini = "[region]\ndomain=" + m_server.url().toUtf8()
            + "\n[analytics]\nsendInterval=200\nretryInterval=200\n";
        QFile f(ProgramCopy::folder() + "/config/interface.ini");
        QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(ini) == ini.size());
        // Closing flushes the buffered text to disk, so whoever opens the file next sees all of
        // it.
        f.close();
        QVERIFY2(m_rig.start(), qPrintable(m_rig.errorText()));
        CGlobalLanguage::installTranslation(1);
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);

        m_task = std::make_unique<AsyncTask>();
        // The spy is created before the call is queued, so the answer cannot slip past it.
        // invokeMethod() finds the slot by its name and argument types at run time, so a mismatch
        // is no compile error; it shows up here as a failed wait.
        QueuedSpy init(m_task.get(), &AsyncTask::responseInitTask);
        QMetaObject::invokeMethod(m_task.get(), "InitTask", Qt::QueuedConnection,
                                  Q_ARG(UserType, UserType_Student), Q_ARG(QString, "tst_outlinewindow/1.0"),
                                  Q_ARG(QString, "{}"));
        QVERIFY(init.wait(20000));
        QueuedSpy login(m_task.get(), &AsyncTask::responseLogIn);
        QMetaObject::invokeMethod(m_task.get(), "LogIn", Qt::QueuedConnection, Q_ARG(QString, kPhone),
                                  Q_ARG(QString, kPassword), Q_ARG(QString, "86"), Q_ARG(QString, "中国"),
                                  Q_ARG(LoginWay, LoginWay_Password));
        QVERIFY(login.wait(20000));
        // The fifth value of the login answer is handed to the analytics manager as its cookies
        // below, so an empty one stops the suite here instead of in a later event test.
        QVERIFY(!login.first().at(4).toString().isEmpty());
        KXActionRecordManager::instance()->setConfig({ { "cookies", login.first().at(4).toString() } });
    }

    // Qt Test runs this before every data row as well as every plain test, so recorded uploads and
    // volume sets always belong to the current row alone.
    void init()
    {
        QVERIFY(m_server.reset());
        QVERIFY(!m_server.request("POST", "/__voices/reset").isNull());
        m_volumeSets.clear();
    }

    void cleanupTestCase()
    {
        // The worker is destroyed while the sound daemon and the server are still there.
        m_task.reset();
        m_rig.stop();
    }

    void volume_data()
    {
        // The last column is the complete, ordered list of volume sets over the outline's life. 30
        // is below 80, so it gives 80 and then 30; 85 is above it, so the one set expected repeats
        // 85.
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("failFirst");
        QTest::addColumn<QList<int>>("sets");
        QTest::newRow("85 stays") << 85 << false << QList<int> { 85 };
        QTest::newRow("30 raised, then restored") << 30 << false << QList<int> { 80, 30 };
        // The failed answer gives 30 back; the retry raises again and never
        // takes 80 for the user's value.
        QTest::newRow("30 with a failed answer and a retry") << 30 << true << QList<int> { 80, 30, 80, 30 };
    }

    void volume()
    {
        QFETCH(int, before);
        QFETCH(bool, failFirst);
        QFETCH(QList<int>, sets);
        m_volume = before;
        auto outline = makeOutline();
        if (failFirst) {
            // The scenario applies once, so the first request for the lesson gets a 500 and the
            // retry gets the normal answer.
            QVERIFY(
                m_server.addScenario({ { "path", "/previews/v1/info" }, { "times", 1 }, { "code", 500 } }));
            QCOMPARE(join(*outline), 500);
            // The volume has to be back already when the failure is reported, before any retry or
            // close. Otherwise the retry would read 80 as the value to restore.
            QCOMPARE(m_volume, before);
            QSignalSpy stop(outline.get(), &COutlineWindow::signalStopLoading);
            outline->RetryJoinOutline();
            QVERIFY(stop.wait(20000));
            QCOMPARE(stop.first().at(0).toInt(), 0);
        } else {
            QCOMPARE(join(*outline), 0);
        }
        // Starting from 30 this expects 80, and starting from 85 it expects 85: joining raises a
        // low volume but does not lower a high one.
        QCOMPARE(m_volume, qMax(before, 80));
        outline->Offline();
        QCOMPARE(m_volume, before);
        QCOMPARE(m_volumeSets, sets);
        outline.reset(); // nothing more to give back
        QCOMPARE(m_volumeSets, sets);
    }

    // Here Offline() is not called, so the destructor alone has to take the volume from 80 back to
    // 20.
    void volumeGivenBackAtDestruction()
    {
        m_volume = 20;
        auto outline = makeOutline();
        QCOMPARE(join(*outline), 0);
        QCOMPARE(m_volume, 80);
        outline.reset();
        QCOMPARE(m_volume, 20);
    }

    // The material page's preview button follows the server's switch: a
    // change is announced, the same value again is not.
    void previewEnableNotifies()
    {
        auto outline = makeOutline();
        QSignalSpy changed(outline.get(), &COutlineWindow::previewEnableChanged);
        ZorvanServerTriggers triggers;
        for (const bool show : { true, true, false }) {
            triggers.previewShow = show;
            outline->SetServerTriggers(triggers);
        }
        // The three values give two changes: off to on, nothing for the repeated on, then on to
        // off. The first one counts only because a new outline starts with the preview switched
        // off.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(outline->property("previewEnable").toBool(), false);
    }

    void retryAndClose()
    {
        m_volume = 90;
        auto outline = makeOutline();
        // This signal carries the request out of the outline, so its count tells how often the
        // lesson was asked for, whatever the server answers.
        QSignalSpy requests(outline.get(), &COutlineWindow::signalGetCourswareMaterials);
        QSignalSpy show(outline.get(), &COutlineWindow::signalShowOutline);
        QSignalSpy offline(outline.get(), &COutlineWindow::signalOffline);
        QVERIFY(m_server.addScenario({ { "path", "/previews/v1/info" }, { "times", 1 }, { "code", 31 } }));
        // A refused join leaves the outline closed and unshown, and that closed state is what
        // allows the retry below.
        QCOMPARE(join(*outline), 31);
        QCOMPARE(outline->GetOutlineStatus(), int(eOutlineStatus_Closed));
        QCOMPARE(show.size(), 0);
        outline->RetryJoinOutline();
        // No wait is needed, since the retry emits its request before it returns. The failed join
        // made the first one.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(1), requests.at(0)); // the same eight values
        QCOMPARE(requests.at(0).at(6).toString(), QString("cls-1001"));
        QCOMPARE(requests.at(0).at(7).toString(), QString("Colours"));
        QCOMPARE(requests.at(0).at(8).value<eOutlineType>(), eOutlineType_Preview);
        // The answer to the retry comes through the event loop, so this polls for the show signal,
        // up to 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(show.size(), 1, 20000);
        QCOMPARE(show.first().at(0).toBool(), true);

        outline->RetryJoinOutline(); // open: nothing
        outline->Pause();
        QCOMPARE(outline->GetOutlineStatus(), int(eOutlineStatus_Pause));
        outline->RetryJoinOutline(); // paused: nothing
        QCOMPARE(requests.size(), 2);
        outline->Revert();
        QCOMPARE(outline->GetOutlineStatus(), int(eOutlineStatus_Open));

        // With true, the close is announced by signalOffline but the window is not told to hide,
        // so show stays at 1. The plain call that follows emits both again, even though the
        // outline was already taken offline.
        outline->Offline(true);
        QCOMPARE(offline.size(), 1);
        QCOMPARE(show.size(), 1);
        outline->Offline();
        QCOMPARE(offline.size(), 2);
        QCOMPARE(show.size(), 2);
        QCOMPARE(show.last().at(0).toBool(), false);
    }

    // The two rows share a curtime of 3000 and differ in type: type 10 allows 13000, which is
    // 10000 more, and type 1 allows 8000, which is 5000 more.
    void recordingPath_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("curtime");
        QTest::addColumn<uint>("maxtime");
        QTest::newRow("role-play line") << 10 << 3000 << 13000u;
        QTest::newRow("word") << 1 << 3000 << 8000u;
    }

    // The outline has not joined a lesson here, so recording must work without one.
    void recordingPath()
    {
        QFETCH(int, type);
        QFETCH(int, curtime);
        QFETCH(uint, maxtime);
        auto outline = makeOutline();
        QSignalSpy started(outline.get(), &COutlineWindow::signalStartRecord);
        QSignalSpy stopped(outline.get(), &COutlineWindow::signalStopRecord);
        // The key is a whole URL, with slashes and a colon that would not do in a file name, which
        // is why the name is expected to carry its MD5 instead.
        const QString key = "http://127.0.0.1/files/outline/img/red.png";
        const QString path = outline->StartRecord(key, type, curtime, false);
        QVERIFY(started.wait(5000));
        QCOMPARE(started.first().at(0).toUInt(), maxtime);
        outline->StopRecord();
        QVERIFY(stopped.wait(5000));
        // StopRecord() reports a cancel, whereas UserStopRecord(), used in the speech test,
        // reports a stop by the user.
        QCOMPARE(stopped.first().at(0).toInt(), int(kxAudio::Audio_ErrorCode_Cancel));

        const QFileInfo file(path);
        QCOMPARE(file.absolutePath(), QFileInfo(COutlineWindow::recordingFolder()).absoluteFilePath());
        QVERIFY(
            file.absolutePath().startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
        // In Qt's permission flags, which are hexadecimal and not octal, 0x0077 covers the group
        // and other bits. None may be set, so only the owner can get into the folder.
        QCOMPARE(QFileInfo(file.absolutePath()).permissions() & 0x0077, QFileDevice::Permissions());
        const QString md5 = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex();
        // The expected name is the 32 hex digits of the key's MD5, then year, month, day, hour,
        // minute and second joined by hyphens.
        QVERIFY2(QRegularExpression("^" + md5 + "-\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{2}\\.wav$")
                     .match(file.fileName())
                     .hasMatch(),
                 qPrintable(file.fileName()));
        // A cancelled recording keeps its file, so its absence after the reset below is the
        // outline's clean-up and not an effect of the cancel.
        QVERIFY(file.exists());
        outline.reset(); // at exit the recordings go
        QVERIFY(!QFile::exists(path));
    }

    // The child speaks; the ring stops the recording; the server gets a 16 kHz
    // mono WAV with sound in it; the file goes once the outline has closed
    // and its upload has ended.
    void recordSpeechAndUpload()
    {
        QTemporaryDir dir;
        const QString speech = dir.filePath("red.wav");
        QProcess espeak;
        espeak.start("espeak-ng", { "-v", "en-us", "-w", speech, "red, blue, green" });
        // waitForFinished() is also false when the program could not be started, so a machine
        // without espeak-ng fails here and not later for lack of sound.
        QVERIFY(espeak.waitForFinished(20000) && espeak.exitCode() == 0);
        auto outline = makeOutline();
        QCOMPARE(join(*outline), 0);
        QSignalSpy started(outline.get(), &COutlineWindow::signalStartRecord);
        QSignalSpy stopped(outline.get(), &COutlineWindow::signalStopRecord);
        QSignalSpy levels(outline.get(), &COutlineWindow::signalRecordVolume);
        const QString path = outline->StartRecord("red.png", 1, 1000);
        // Playing starts only once the recorder reports that it is running, so the first word is
        // not lost.
        QVERIFY(started.wait(5000));
        m_rig.play(speech);
        // The wait is well over the 1500 ms of sound demanded from the uploaded file, which leaves
        // room for start-up delay. The UserStop code checked below shows that the time limit did
        // not end the recording first.
        QTest::qWait(2500);
        outline->UserStopRecord();
        QVERIFY(stopped.wait(5000));
        m_rig.stopPlayers();
        QCOMPARE(stopped.first().at(0).toInt(), int(kxAudio::Audio_ErrorCode_UserStop));
        // The loudest reported level has to pass 0.05, the same mark the uploaded file's peak must
        // pass. A failure here points to the capture, a failure only there to the file or its
        // upload.
        double loudest = 0;
        for (const QList<QVariant> &l : levels)
            loudest = qMax(loudest, l.at(0).toDouble());
        QVERIFY2(loudest > 0.05, qPrintable(QString::number(loudest)));

        // The upload is slow: closing meanwhile keeps the file until it ends.
        QVERIFY(
            m_server.addScenario({ { "path", "/previews/v1/score/" }, { "times", 1 }, { "delayMs", 1500 } }));
        QSignalSpy scored(outline.get(), &COutlineWindow::responseSubmitPreviewVoice);
        outline->SubmitPreviewVoice(41, path);
        // 300 ms lets the request leave before the close, and is short against the 1500 ms delay,
        // so the file check after Offline() falls while the upload is still running.
        QTest::qWait(300);
        outline->Offline();
        QVERIFY(QFile::exists(path));
        QVERIFY(scored.wait(20000));
        QCOMPARE(scored.first().at(0).toInt(), 0);
        QCOMPARE(
            QJsonDocument::fromJson(scored.first().at(2).toString().toUtf8()).object().value("score").toInt(),
            86);
        // There is no further wait, so the file has to be gone by the time the answer has been
        // reported.
        QVERIFY(!QFile::exists(path));

        const QJsonArray sent = QJsonDocument::fromJson(voices()).array();
        // init() emptied the server's list of voices, so this also shows that the recording was
        // sent exactly once.
        QCOMPARE(sent.size(), 1);
        // The last part of the path is the 41 given to SubmitPreviewVoice().
        QCOMPARE(sent.first().toObject().value("path").toString(), QString("/previews/v1/score/41/"));
        const QJsonObject wav = sent.first().toObject().value("wav").toObject();
        QCOMPARE(wav.value("rate").toInt(), 16000);
        QCOMPARE(wav.value("channels").toInt(), 1);
        QVERIFY2(wav.value("durationMs").toInt() > 1500, qPrintable(jsonText(wav)));
        QVERIFY2(wav.value("peak").toDouble() > 0.05, qPrintable(jsonText(wav)));
    }

    void outlineEvents_data()
    {
        // Each row gives one result code and the fail_reason_type expected in each event. The same
        // code reads differently by event: 10008 is "local_reason" on leaving but names the API
        // call on entering, while 28 takes the "_out" form wherever a text is expected.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("enterOutline");
        QTest::addColumn<QString>("leavePreview");
        QTest::addColumn<QString>("enterReview");
        QTest::addColumn<QString>("leaveReview");
        QTest::addColumn<QString>("answerError"); // empty: none sent
        QTest::newRow("0") << 0 << ""
                           << ""
                           << ""
                           << ""
                           << "";
        QTest::newRow("28") << 28 << "API_Get_PreviewsInfo_out"
                            << ""
                            << "API_Get_ReviewInfo_out"
                            << "API_Add_Review_RecordId_out"
                            << "API_Get_ReviewScore_out";
        QTest::newRow("10008") << 10008 << "API_Get_PreviewsInfo"
                               << "local_reason"
                               << "API_Get_ReviewInfo_out"
                               << "local_reason"
                               << "API_Get_ReviewScore";
        QTest::newRow("500") << 500 << "API_Get_PreviewsInfo"
                             << ""
                             << "API_Get_ReviewInfo_out"
                             << "API_Add_Review_RecordId"
                             << "API_Get_ReviewScore";
    }

    void outlineEvents()
    {
        QFETCH(int, code);
        QFETCH(QString, enterOutline);
        QFETCH(QString, leavePreview);
        QFETCH(QString, enterReview);
        QFETCH(QString, leaveReview);
        QFETCH(QString, answerError);
        m_volume = 90;
        // No worker: the answers are given here, the events go out for real.
        auto outline = std::make_unique<COutlineWindow>(
            nullptr, nullptr, std::make_unique<FakeVolume>(&m_volume, &m_volumeSets));
        // Events from earlier tests may still be on their way. They are drained before the join,
        // or they would be added to the exact counts below.
        QVERIFY(settleAndClearEvents());
        outline->JoinOutline(1, 1, 2, 3, 1767255000000LL, "cls-1001", "Colours", eOutlineType_All);
        const QString reason = QString::number(code);

        outline->onJoinOutline(code, "e", eOutlineType_All, "{}");
        // These properties describe the preview that is open. They must be set before the leave
        // call, whose event carries the index 2 and the map id 43.
        outline->setProperty("inPreview", 1);
        outline->setProperty("currentPreview_prepare_index", 2);
        outline->setProperty("currentPreview_prepare_map_id", 43);
        outline->setProperty("currentPreview_question_type", 1);
        outline->doLeavePreviewActionRecord(code);
        outline->doLeavePreviewActionRecord(code); // once per preview
        // A review answer whose record lacks its id.
        const QJsonObject review {
            { "reviewData",
              QJsonObject { { "tag", "cw-9" },
                            { "materials",
                              QJsonArray { QJsonObject {
                                  { "type", 3 }, { "content", QJsonObject { { "id", 9003 } } } } } } } },
            { "reviewRecord", QJsonObject() }
        };
        // This answer sends a start_exercise event of its own, the first of the two expected. It
        // also supplies what the end event reports later: "cw-9" as the version, type 3 for
        // question 9003, and "0" in place of the absent record id.
        outline->slotResultGetReviewRecord(0, "", jsonText(review));
        outline->doEnterReviewActionRecord(code);
        outline->setProperty("inReview", 5);
        // The property is a flag: 5 is stored as 1.
        QCOMPARE(outline->property("inReview").toInt(), 1);
        outline->setProperty("currentQuestionId", 9003);
        // Scoring first tells the outline which question is being answered, so that a failed
        // answer can name 9003 in its answer_error event.
        outline->ReviewScore("0", 9003, 0, "none.wav");
        outline->slotResultReviewScore(code, "e", "{}");
        outline->doLeaveReviewActionRecord(code);
        outline->doLeaveReviewActionRecord(code); // once per review
        outline->doReviewQuestionFinishedActionRecord(1); // nothing after "end_exercise"
        // Leaving the review cleared the flag, which is also why the second leave and the finished
        // call have nothing to send.
        QCOMPARE(outline->property("inReview").toInt(), 0);

        const QList<QJsonObject> enter = eventsNamed("client_course_info", 1);
        QCOMPARE(enter.size(), 1);
        QCOMPARE(enter.first().value("fail_reason_type").toString(), enterOutline);
        QCOMPARE(enter.first().value("fail_reason").toString(), reason);
        QCOMPARE(enter.first().value("success").toBool(), code == 0);
        // The lesson's place is sent as one text, built from the numbers given to JoinOutline().
        QCOMPARE(enter.first().value("lul").toString(), QString("1-2-3"));

        const QList<QJsonObject> prepare = eventsNamed("client_prepare", 1);
        QCOMPARE(prepare.size(), 1);
        QCOMPARE(prepare.first().value("fail_reason_type").toString(), leavePreview);
        QCOMPARE(prepare.first().value("prepare_map_id").toInt(), 43);
        QCOMPARE(prepare.first().value("prepare_index").toInt(), 2);

        const QList<QJsonObject> start = eventsNamed("start_exercise", 2);
        QCOMPARE(start.size(), 2); // the review answer's and the explicit one
        // The last event is the explicit one, which carries the row's code; the first came from
        // the successful review answer.
        QCOMPARE(start.last().value("fail_reason_type").toString(), enterReview);
        QCOMPARE(start.last().value("room_id").toString(), QString("cls-1001"));
        QCOMPARE(start.last().value("model").toString(), QString("Review"));

        const QList<QJsonObject> end = eventsNamed("end_exercise", 1);
        QCOMPARE(end.size(), 1);
        QCOMPARE(end.first().value("fail_reason_type").toString(), leaveReview);
        QCOMPARE(end.first().value("record_id").toString(), QString("0"));
        // QJsonValue does not convert between numbers and text, so these checks fix the JSON type
        // too: question_id is a number here but a string in answer_error.
        QCOMPARE(end.first().value("question_id").toInt(), 9003);
        QCOMPARE(end.first().value("question_type").toInt(), 3);
        QCOMPARE(end.first().value("courseware_version").toString(), QString("cw-9"));

        // For code 0 the wanted count is 0, so the call watches the full time and the list must
        // stay empty.
        const QList<QJsonObject> errors = eventsNamed("answer_error", answerError.isEmpty() ? 0 : 1);
        QCOMPARE(errors.size(), answerError.isEmpty() ? 0 : 1);
        if (!errors.isEmpty()) {
            QCOMPARE(errors.first().value("fail_reason_type").toString(), answerError);
            QCOMPARE(errors.first().value("fail_reason").toString(), reason);
            QCOMPARE(errors.first().value("question_id").toString(), QString("9003"));
            QCOMPARE(errors.first().value("question_type").toInt(), 3);
        }
        QCOMPARE(eventsNamed("review_question_finished", 0).size(), 0);
    }

    // A review opened directly names its own record in its events, not that
    // of an earlier review.
    void reviewOpenedDirectly()
    {
        m_volume = 90;
        auto outline = makeOutline();
        QSignalSpy reviews(outline.get(), &COutlineWindow::responseGetReviewRecord);
        outline->JoinOutline(1, 1, 2, 3, 1767255000000LL, "cls-1001", "Colours", eOutlineType_All);
        outline->GetReviewRecord();
        QVERIFY(reviews.wait(20000));
        // Going through a variant reads the id whether the server sends it as a number or as text.
        const QString earlier = QJsonDocument::fromJson(reviews.first().at(2).toString().toUtf8())
                                    .object()
                                    .value("reviewRecord")
                                    .toObject()
                                    .value("recordId")
                                    .toVariant()
                                    .toString();
        QVERIFY(!earlier.isEmpty());
        outline->Offline();

        QSignalSpy stop(outline.get(), &COutlineWindow::signalStopLoading);
        outline->JoinOutline(1, 1, 2, 3, 1767255000000LL, "cls-1001", "Colours", eOutlineType_Review);
        QVERIFY(stop.wait(20000));
        QCOMPARE(stop.first().at(0).toInt(), 0);
        // When a review is opened directly, its JSON comes as the fourth value of the stop-loading
        // signal, with no separate GetReviewRecord() call.
        const QString own = QJsonDocument::fromJson(stop.first().at(3).toString().toUtf8())
                                .object()
                                .value("reviewRecord")
                                .toObject()
                                .value("recordId")
                                .toVariant()
                                .toString();
        // The server has to give the two reviews different ids, or the record_id check below could
        // not tell them apart.
        QVERIFY(own != earlier);
        QVERIFY(settleAndClearEvents());
        // The finished event is sent only while a review is active, so the flag is set by hand.
        outline->setProperty("inReview", 1);
        outline->setProperty("currentQuestionId", 9004);
        outline->doReviewQuestionFinishedActionRecord(2);
        const QList<QJsonObject> finished = eventsNamed("review_question_finished", 1);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().value("record_id").toString(), own);
        // The test sets only the question id, so type 4 has to be looked up for 9004 in the review
        // just opened.
        QCOMPARE(finished.first().value("question_type").toInt(), 4);
        QCOMPARE(finished.first().value("courseware_version").toString(), QString("cw-1.0.3"));
        QCOMPARE(finished.first().value("count").toInt(), 2);
    }
};

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    // When the relaunch reports true, this process has done its part and returns the code left in
    // rc, which is not read otherwise. This comes before the application object, so only the
    // process that runs the tests creates one.
    if (int rc; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    TestApp app(argc, argv);
    // Declared after the application, so it is destroyed first, while the application still
    // exists.
    TestOutlineWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_outlinewindow.moc"
