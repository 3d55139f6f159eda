// The in-class voice recording, end to end in one process: our courseware
// page asks for a recording, the real recorder records from a private
// PulseAudio daemon (SoundRig), the signed-in worker uploads it to the
// school server's scoring route, and the page gets "RecordScore". Also the
// private recording folder: unique files, deleted after the answer,
// leftovers removed when the window is made.
#include "ClassPageFixture.h"
#include "ClassTestMain.h"
#include "ClassWindow/ClassroomDoorKeeper.h"
#include "PlainHttpClient.h"
#include "ProgramCopy.h"
#include "SchoolServer.h"
#include "SoundRig.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "WorkerSignIn.h"
#include "common/CGlobalLanguage.h"
#include "server/AsyncTask.h"
#include "services/ZorvanDataCenter.h"

#include <QAudioDeviceInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ClassPage;

namespace {
// Makes the script expression for a request. JSON is also a valid script literal, so it goes in
// without quoting, and JSON.stringify turns it back into the single text argument that StartRecord
// takes.
QString requestText(const QJsonObject &request)
{
    return "JSON.stringify(" + QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)) + ")";
}
} // namespace

// All tests share one window, one joined page and one signed-in worker, made once in initTestCase.
// A request goes from the page to the recorder, into a file in the recording folder, through the
// worker to the server, and comes back as a RecordScore event. The page keeps its events from test
// to test, so tests compare with the number before; uploads and log lines are reset by init and
// counted from zero.
class TestClassRecord : public QObject
{
    Q_OBJECT

    SoundRig m_rig;
    SchoolServer m_server;
    ClientLogReader m_log;
    // Declared before m_window, so the window is destroyed first even if cleanupTestCase does not
    // get that far.
    std::unique_ptr<AsyncTask> m_worker;
    std::unique_ptr<CCourvaleClassWindow> m_window;

    // Asks the server what it made of the uploads, with the form values and the sound's format
    // already read. A bad answer gives an empty array, and the comparisons then fail without a
    // crash.
    QJsonArray voices()
    {
        return QJsonDocument::fromJson(
                   PlainHttp::request("127.0.0.1", m_server.port(), "GET", "/__voices").body)
            .array();
    }
    // Counts the requests that reached the scoring route, whatever the answer was, so failed
    // uploads are included.
    int uploads() { return m_server.captured("/corvale/score").size(); }
    // Hidden files are listed too, so a leftover cannot escape the checks for an empty folder.
    QStringList recordings() const
    {
        return QDir(CCourvaleClassWindow::recordFolder()).entryList(QDir::Files | QDir::Hidden);
    }
    // An empty map when no score has come, so a missing answer fails a comparison and does not
    // read from an empty list.
    QVariantMap lastScore()
    {
        const QVariantList scores = events(*m_window, "RecordScore");
        return scores.isEmpty() ? QVariantMap() : scores.last().toMap();
    }
    void startRecord(const QJsonObject &request) { call(*m_window, "StartRecord", requestText(request)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_log.open());
        // The private sound daemon comes up first, before the window with its recorder is made.
        QVERIFY2(m_rig.start(), qPrintable(m_rig.errorText()));
        QVERIFY(m_server.start(false));
        QVERIFY(writeFile(ProgramCopy::folder() + "/config/interface.ini",
                          "[region]\ndomain=" + m_server.url().toUtf8()
                              + "\n[analytics]\nsendInterval=3600000\n"));
        initTovrelQmlResources();
        CGlobalLanguage::installTranslation(1);
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        QVERIFY(preparePage(QStringLiteral(PACKAGE_SOURCES)));

        m_worker.reset(new AsyncTask);
        AsyncTask *t = m_worker.get();
        QCOMPARE(signInWorker(t, "tst_classrecord/1.0"), 0);
        // The door keeper is given a plain pointer, while m_worker stays the owner;
        // cleanupTestCase has to take it back before the worker is deleted.
        ClassroomDoorKeeper::GetInstance()->setWorker(t);

        // What an earlier run left in the recording folder goes when the
        // window is made; the folder is the user's alone.
        const QString folder = CCourvaleClassWindow::recordFolder();
        // One old recording and one file of another kind are planted before the window exists.
        // Making the window must remove the .wav and leave the text file.
        QVERIFY(writeFile(folder + "/left-over.wav", "RIFF"));
        QVERIFY(writeFile(folder + "/notes.txt", "kept"));
        m_window.reset(new CCourvaleClassWindow(nullptr, nullptr));
        QCOMPARE(recordings(), QStringList { "notes.txt" });
        // The tests expect an empty folder after each answer, so the planted file has to go.
        QFile::remove(folder + "/notes.txt");
        // Qt reports the owner's rights twice, as owner and as current user. An exact comparison
        // also fails on any right for the group or for others.
        QCOMPARE(QFile::permissions(folder),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                     | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        QVERIFY(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
        QVERIFY(join(*m_window));
    }

    // The list of voices has a reset of its own beside the server's. The page's RecordScore events
    // are not cleared here.
    void init()
    {
        QVERIFY(m_server.reset());
        PlainHttp::request("127.0.0.1", m_server.port(), "POST", "/__voices/reset");
        m_log.clear();
    }

    // The order matters: the window goes first, then the door keeper lets go of the worker, then
    // the worker is deleted. The sound daemon stops last, when nothing can record any more.
    void cleanupTestCase()
    {
        m_window.reset();
        ClassroomDoorKeeper::GetInstance()->setWorker(nullptr);
        m_worker.reset();
        m_rig.stop();
    }

    // Five seconds recorded, one upload, the score on the page, no file left.
    void fiveSecondsOneUpload()
    {
        // The page still holds the scores of earlier tests, so the answer is recognized by the
        // count going up by one.
        const int before = events(*m_window, "RecordScore").size();
        startRecord({ { "id", 41 }, { "type", 2 }, { "content", "red" }, { "seconds", 5 } });
        // The request gives seconds and the recorder works in milliseconds: 5 becomes 5000.
        QTRY_COMPARE(m_log.count("[CLIENT] onStartRecord maxtime:5000"), 1);
        QCOMPARE(m_log.count("uMaxRecordTime:5000"), 1);
        QCOMPARE(recordings().size(), 1);
        QVERIFY(recordings().first().endsWith(".wav"));
        QTRY_COMPARE_WITH_TIMEOUT(events(*m_window, "RecordScore").size(), before + 1, 15000);
        QCOMPARE(uploads(), 1);
        const QJsonObject voice = voices().at(0).toObject();
        // The request holds the numbers 41 and 2; as form fields they reach the server as text.
        QCOMPARE(voice.value("values").toObject().value("id").toString(), QString("41"));
        QCOMPARE(voice.value("values").toObject().value("type").toString(), QString("2"));
        QCOMPARE(voice.value("values").toObject().value("content").toString(), QString("red"));
        // The request has no classroom id: the client adds it from the joined course.
        QCOMPARE(voice.value("values").toObject().value("classroomId").toString(), QString("cls-1001"));
        const QJsonObject wav = voice.value("wav").toObject();
        QCOMPARE(wav.value("rate").toInt(), 16000);
        QCOMPARE(wav.value("channels").toInt(), 1);
        QCOMPARE(wav.value("bits").toInt(), 16);
        // Start and stop are not exact to the sample, so 4701 to 5299 ms are accepted.
        QVERIFY2(qAbs(wav.value("durationMs").toInt() - 5000) < 300,
                 qPrintable(QString::number(wav.value("durationMs").toInt())));
        QCOMPARE(m_log.count("[CLIENT] onStopRecord code:6 uTotalTime:"), 1);
        const QVariantMap score = lastScore();
        QCOMPARE(score.value("success").toBool(), true);
        QCOMPARE(score.value("value").toMap().value("score").toInt(), 88);
        QCOMPARE(score.value("value").toMap().value("id").toString(), QString("41"));
        QVERIFY(recordings().isEmpty());
        QVERIFY(m_window->pendingRecordings().isEmpty());
        // Leaves time for a second upload of the same recording, which the next line rules out.
        QTest::qWait(500);
        QCOMPARE(uploads(), 1);
    }

    void scoreAnswers_data()
    {
        QTest::addColumn<QJsonObject>("scenario"); // empty: the seed's answer
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("id");

        // 87.9 becomes 87, not 88, and the server's "q7" takes the place of the request's id 12.
        QTest::newRow("fraction truncated, the server's id")
            << QJsonObject { { "options", QJsonObject { { "score", 87.9 }, { "id", "q7" } } } } << 87 << "q7";
        // A successful answer without an id gives an empty one; the request's 12 is used when the
        // upload fails, as in the next rows.
        QTest::newRow("no id: empty")
            << QJsonObject { { "options", QJsonObject { { "score", 60 }, { "id", QJsonValue::Null } } } }
            << 60 << "";
        // The page always gets a score to go on with: a refused upload gives 10 with the request's
        // own id, and so does a broken connection.
        QTest::newRow("failed upload: 10 and the request's id")
            << QJsonObject { { "code", 500 }, { "tips_message", "busy" } } << 10 << "12";
        QTest::newRow("broken connection: 10 and the request's id")
            << QJsonObject { { "cut", true }, { "cutAfter", 0 } } << 10 << "12";
    }

    void scoreAnswers()
    {
        QFETCH(QJsonObject, scenario);
        QFETCH(int, score);
        QFETCH(QString, id);
        if (!scenario.isEmpty()) {
            scenario.insert("path", "/corvale/score");
            QVERIFY(m_server.addScenario(scenario));
        }
        const int before = events(*m_window, "RecordScore").size();
        startRecord({ { "id", 12 }, { "type", 1 }, { "content", "blue" }, { "seconds", 1 } });
        QTRY_COMPARE_WITH_TIMEOUT(events(*m_window, "RecordScore").size(), before + 1, 15000);
        // One request even in the rows that fail: the client does not try the upload again.
        QCOMPARE(uploads(), 1);
        const QVariantMap answer = lastScore();
        // success is true for failed uploads as well, so the page can tell them by the score of 10
        // at most.
        QCOMPARE(answer.value("success").toBool(), true);
        QCOMPARE(answer.value("value").toMap().value("score").toInt(), score);
        QCOMPARE(answer.value("value").toMap().value("id").toString(), id);
        // The recording is deleted after a failure too, not just after a good answer.
        QVERIFY(recordings().isEmpty());
    }

    void argumentForms()
    {
        call(*m_window, "StartRecord", "5");
        call(*m_window, "StartRecord", "'{\"seconds\":1}', 'two'");
        call(*m_window, "StartRecord");
        QTRY_COMPARE(m_log.count("[CLIENT] onWebStartRecord"), 3);
        // The second call asks for one second. Two seconds are enough for a recording started by
        // mistake to end and show up as an upload.
        QTest::qWait(2000);
        QCOMPARE(m_log.count("[CLIENT] onWebStartRecord message:"), 0);
        QCOMPARE(uploads(), 0);
        QVERIFY(recordings().isEmpty());
    }

    // A request without "seconds" records for the recorder's default; a
    // second request during it takes over: one upload, the second's.
    void secondRequestTakesOver()
    {
        const int before = events(*m_window, "RecordScore").size();
        startRecord({ { "id", 1 }, { "content", "one" } });
        // Without "seconds" the window passes 0, and the recorder puts its default of 10000 ms in
        // its place.
        QTRY_COMPARE(m_log.count("[CLIENT] onStartRecord maxtime:10000"), 1);
        QCOMPARE(m_log.count("uMaxRecordTime:0"), 1);
        // Lets the first recording really run for a while, so that the second request has
        // something to take over.
        QTest::qWait(300);
        startRecord({ { "id", 2 }, { "content", "two" }, { "seconds", 1 } });
        QTRY_COMPARE_WITH_TIMEOUT(events(*m_window, "RecordScore").size(), before + 1, 15000);
        QTest::qWait(1500);
        QCOMPARE(events(*m_window, "RecordScore").size(), before + 1);
        QCOMPARE(uploads(), 1);
        const QJsonObject voice = voices().at(0).toObject();
        QCOMPARE(voice.value("values").toObject().value("id").toString(), QString("2"));
        QCOMPARE(voice.value("values").toObject().value("content").toString(), QString("two"));
        // The first recording had run for at least 300 ms. If its sound were kept, the length
        // would be 1300 ms or more and fall outside the limit.
        QVERIFY(qAbs(voice.value("wav").toObject().value("durationMs").toInt() - 1000) < 300);
        QCOMPARE(lastScore().value("value").toMap().value("id").toString(), QString("2"));
        QVERIFY(recordings().isEmpty());
    }

    // A microphone that never delivers: the recorder gives up with code 1;
    // the request is uploaded all the same and the page gets its answer.
    void noInputDevice()
    {
        QTemporaryDir dir;
        bool ok = false;
        // pactl prints the number of the loaded module, which is needed to unload it at the end.
        // Nothing writes into the pipe, so this source delivers no sound.
        const QString module
            = m_rig
                  .pactl({ "load-module", "module-pipe-source", "source_name=silentpipe",
                           "file=" + dir.filePath("pipe"), "format=s16le", "rate=16000", "channels=1" },
                         &ok)
                  .trimmed();
        QVERIFY(ok);
        m_rig.pactl({ "set-default-source", "silentpipe" }, &ok);
        QVERIFY(ok);
        // Qt learns of the new default source with a delay. A request sent too early would still
        // record from the working microphone.
        QVERIFY(QTest::qWaitFor(
            [] { return QAudioDeviceInfo::defaultInputDevice().deviceName() == QLatin1String("silentpipe"); },
            3000));
        const int before = events(*m_window, "RecordScore").size();
        startRecord({ { "id", 9 }, { "content", "none" }, { "seconds", 2 } });
        // The result is kept and checked further down: a failed check returns at once, and the
        // silent source would then stay the default for whatever runs next.
        const bool answered
            = QTest::qWaitFor([&] { return events(*m_window, "RecordScore").size() == before + 1; }, 15000);
        m_rig.pactl({ "set-default-source", QLatin1String(SoundRig::MicSource) }, &ok);
        m_rig.pactl({ "unload-module", module }, &ok);
        QVERIFY(answered);
        QCOMPARE(m_log.count("[CLIENT] onStopRecord code:1 uTotalTime:0"), 1);
        QCOMPARE(uploads(), 1);
        QCOMPARE(lastScore().value("value").toMap().value("id").toString(), QString("9"));
        QVERIFY(recordings().isEmpty());
    }
};

CLASS_FIXTURE_MAIN(TestClassRecord)

#include "tst_classrecord.moc"
