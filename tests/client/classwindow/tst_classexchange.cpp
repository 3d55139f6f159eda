// The class state exchange of the class window with our courseware page in
// the real browser engine and a signed-in worker against the school server:
// the three requests and their queries, the state the page passes in, the
// state applied to the tiles and members, a failed answer, the page's lesson
// progress cancelling pre-class downloads, the one-time mute guide, the
// device configuration, mutated states, and a late answer of the previous
// class.
#include "../agora/AgoraFixture.h"
#include "Agora/StreamTypePolicy.h"
#include "AnalyticsEvents.h"
#include "ClassFixture.h"
#include "ClassWindow/CClassMuteGuideView.h"
#include "ClassWindow/CCorrectWords.h"
#include "ClassWindow/CRoleIconView.h"
#include "ClassWindow/CRoleView.h"
#include "DownloadManager/DownloadManager.h"
#include "DownloadManager/DownloadTask.h"
#include "common/CConfigManager.h"
#include "services/LastErrorTag.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QRandomGenerator>

namespace {
// The constants name recorded requests in capturedQueries(), and the status and tag paths also
// select the requests that addScenario() answers, so a changed path has to match in both uses.
const char *const kStatusPath = "/client/classroom/status/v2";
const char *const kIssuePath = "/corvale-web/un/client/issue/list";
const char *const kTagPath = "/corvale-web/uc/client/evaluation/student/evaluation";
// Where every participant of these class states stands.
const QRect kSeat(20, 30, 260, 180);

// A class state: the teacher (uid 0: none), the students by uid, the stage
// and the word-correction text.
QString stateText(int teacher, const QList<int> &students, bool stageOpen = false,
                  const QString &words = QString())
{
    // The stage flag sits four levels down, at classroom.stageState.value.open. This part is
    // written for every state, while teacher and wordCorrection are left out completely when not
    // given, so the client meets a missing key and not an empty value.
    QJsonObject state {
        { "classroom",
          QJsonObject {
              { "stageState", QJsonObject { { "value", QJsonObject { { "open", stageOpen } } } } } } }
    };
    if (teacher)
        state["teacher"] = ClassFixture::participant("teacherId", "teacherName", teacher, "Ava", 0, kSeat, 2);
    QJsonArray list;
    // The index counts from 1 in list order, the teacher having 0: { 20001, 20003 } gives S20001
    // index 1 and S20003 index 2. The seat and the 2 passed along are the values appliedStates()
    // compares with designRect() and trophy.
    for (int i = 0; i < students.size(); ++i)
        list.append(ClassFixture::participant("studentId", "studentName", students.at(i),
                                              QStringLiteral("S%1").arg(students.at(i)), i + 1, kSeat, 2));
    state["students"] = list;
    // The test is for null, not empty: the default argument leaves the key out, while an empty but
    // non-null text would still be written.
    if (!words.isNull())
        state["wordCorrection"] = words;
    // Compact form keeps the text free of line breaks; lateAnswerOfThePreviousClass() pastes it as
    // it stands into the result of a larger JSON body.
    return QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
}

// The query strings of the requests the server captured for one path. An entry without a query
// adds an empty string, so the size still equals the number of captures and the cases can count
// requests with it.
QStringList capturedQueries(SchoolServer &server, const char *path)
{
    QStringList out;
    for (const QJsonValue &v : server.captured(QString::fromLatin1(path)))
        out << v.toObject().value("query").toString();
    return out;
}
} // namespace

// One fixture with its server and log serves all cases, while each case builds its own window and
// takes it offline at the end. Joining makes the page ask for the class state once by itself, so
// the expected counts of GetClassState events and status queries include that first request.
class TestClassExchange : public QObject
{
    Q_OBJECT

    ClassFixture f;

    // The uids come in the order of the tiles, and the list comparisons depend on order. The cases
    // therefore check the sequence of the tiles as well as who has one.
    static QList<int> studentUids(const CCourvaleClassWindow &window)
    {
        QList<int> uids;
        for (CRoleView *v : window.studentViews())
            uids << v->getUid();
        return uids;
    }

private slots:
    // When this check fails, QtTest runs none of the cases, so they can rely on a started fixture.
    void initTestCase() { QVERIFY(f.start()); }
    void cleanupTestCase() { f.stop(); }

    // QtTest calls this before each case and also before each row of a data table. The exact
    // request and log counts need that clean start, since server and log outlive a single case.
    void init()
    {
        QVERIFY(f.server.reset());
        f.clearLog();
        // Reading the tag also takes it away, so a tag left by an earlier case is thrown out here.
        LastErrorTag::instance().take();
        // Every class state of these cases is a first one for the guide, except where a case says so.
        CConfigManager::GetInstance()->SetShowMuteGuide(1);
    }

    // Compares what one GetClassState and then one UpdateClassState add to the captured queries.
    // The join has already caused a first round, so the sizes go from 2 to 3 for the status and
    // stay at 2 for the issue list.
    void threeRequestsAndTheirQueries()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        QVERIFY(ClassFixture::join(window));
        // Counted after the join, so the wait below ends on the answer to this call and not on the
        // one the page got at its start.
        const int before = ClassFixture::eventCount(window, "GetClassState");
        ClassFixture::call(window, "'GetClassState'");
        QTRY_COMPARE_WITH_TIMEOUT(ClassFixture::eventCount(window, "GetClassState"), before + 1, 10000);
        QTRY_VERIFY(!capturedQueries(f.server, kTagPath).isEmpty());
        // The page's own request at its start, then this one.
        QCOMPARE(capturedQueries(f.server, kStatusPath).size(), 2);
        // Index 0 is the page's own request at its start, index 1 the one caused by the call
        // above.
        const QString status = capturedQueries(f.server, kStatusPath).value(1);
        QVERIFY2(status.contains("classroomId=cls-1001") && status.contains("courseType=1"),
                 qPrintable(status));
        QCOMPARE(capturedQueries(f.server, kIssuePath).size(), 2);
        const QString tags = capturedQueries(f.server, kTagPath).value(0);
        QVERIFY2(tags.contains("ts=1798000000000") && tags.contains("courseType=1"), qPrintable(tags));
        // The seed's answer: the teacher and two classmates, their tiles and the list.
        QVERIFY(ClassFixture::lastDetail(window, "GetClassState").contains("\"success\":true"));
        QVERIFY(window.teacherView());
        QCOMPARE(window.teacherView()->getUid(), 3001);
        QCOMPARE(window.teacherName(), QString("Ava"));
        QCOMPARE(studentUids(window), (QList<int> { 20001, 20002 }));
        QCOMPARE(window.studentList().toArray().at(0).toObject(),
                 (QJsonObject { { "studentIndex", 1 }, { "studentId", 20001 }, { "studentName", "Mia" } }));
        // The tags come with an answer of their own, after the status, so they may still be
        // missing when the event has reached the page.
        QTRY_VERIFY(!window.tagList().isEmpty());
        QVERIFY(window.lastClassState().isEmpty()); // sent, then cleared

        // UpdateClassState asks for the status only, with the course's type.
        ClassFixture::call(window, "'UpdateClassState'");
        // An absolute count is enough here: the page does not call UpdateClassState at its start,
        // so the first event of that name belongs to this call.
        QTRY_COMPARE(ClassFixture::eventCount(window, "UpdateClassState"), 1);
        QCOMPARE(capturedQueries(f.server, kStatusPath).size(), 3);
        QVERIFY(capturedQueries(f.server, kStatusPath).at(2).contains("courseType=1"));
        // Still 2, as before the update: the issue list was not asked for again.
        QCOMPARE(capturedQueries(f.server, kIssuePath).size(), 2);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    // A state the page passes in takes the path of an update: it is applied to the tiles and comes
    // back to the page as an UpdateClassState event, not under the name WsClassState.
    void wsClassStateIsAnUpdate()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        QVERIFY(ClassFixture::join(window));
        const QString state = stateText(3001, { 20001, 20002 });
        ClassFixture::call(window, "'WsClassState', " + ClassFixture::jsText(state));
        QTRY_COMPARE(ClassFixture::eventCount(window, "UpdateClassState"), 1);
        // The text itself, as the page reads it.
        QCOMPARE(ClassFixture::js(window,
                                  "JSON.stringify(lesson.events.filter(function (e) { return e.name === "
                                  "'UpdateClassState'; })[0].detail.value) === JSON.stringify(JSON.parse("
                                      + ClassFixture::jsText(state) + "))")
                     .toBool(),
                 true);
        QCOMPARE(studentUids(window), (QList<int> { 20001, 20002 }));
        QVERIFY(!window.lastClassStateGet());
        // Two arguments: the size error, nothing applied or sent.
        ClassFixture::call(window, "'WsClassState', '{}', '{}'");
        // The logged length counts the arguments after the method name, so the two '{}' give
        // Length:2.
        QTRY_COMPARE(f.logCount("[CLIENT] params size error. Length:2, WsClassState failed. Details"), 1);
        // A missing event cannot be waited for, so a wrong one gets 200 ms to show up before the
        // count is compared again.
        QTest::qWait(200);
        QCOMPARE(ClassFixture::eventCount(window, "UpdateClassState"), 1);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    // Each row sends its states one after another into the same window and gives the tiles
    // expected after the last one. Tiles add up: the seed's two are in every expected list,
    // whatever students the row's states name.
    void appliedStates_data()
    {
        QTest::addColumn<int>("localUser");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<bool>("teacherSelf");
        QTest::addColumn<QList<int>>("students");
        QTest::addColumn<bool>("stripShown");

        // The seed's classmates 20001 and 20002 have tiles from the page's own start.
        QTest::newRow("teacher is self") << 3001 << QStringList { stateText(3001, { 20001 }) } << true
                                         << QList<int> { 20001, 20002 } << false;
        // The first state adds 20003 behind the seed's 20001 and 20002. The second names only
        // 20001, yet all three stay: a student missing from a state does not lose the tile.
        QTest::newRow("missing student keeps tiles")
            << 20001 << QStringList { stateText(3001, { 20001, 20003 }), stateText(3001, { 20001 }) } << false
            << QList<int> { 20001, 20002, 20003 } << false;
        // The words ask to be shown, but the stage is closed, and the stage decides. The next row
        // differs only in the open flag and shows the strip.
        QTest::newRow("closed stage hides the strip")
            << 20001
            << QStringList { stateText(3001, { 20001 }, false, "{\"show\":true,\"words\":\"apple\"}") }
            << false << QList<int> { 20001, 20002 } << false;
        QTest::newRow("open stage shows the strip")
            << 20001
            << QStringList { stateText(3001, { 20001 }, true, "{\"show\":true,\"words\":\"apple\"}") }
            << false << QList<int> { 20001, 20002 } << true;
        // With the stage open only the text can keep the strip away: a bare apple does not parse
        // as an object with show and words.
        QTest::newRow("open stage, words not JSON")
            << 20001 << QStringList { stateText(3001, { 20001 }, true, "apple") } << false
            << QList<int> { 20001, 20002 } << false;
    }

    // Joins, takes on the row's local user, sends the states through the page and then reads
    // tiles, icons and the correction strip.
    void appliedStates()
    {
        QFETCH(int, localUser);
        QFETCH(QStringList, states);
        QFETCH(bool, teacherSelf);
        QFETCH(QList<int>, students);
        QFETCH(bool, stripShown);
        CCourvaleClassWindow window(nullptr, nullptr);
        window.show();
        QVERIFY(ClassFixture::join(window));
        // This has to come before the states, which are applied for the local user of that moment.
        // In the first row the uid 3001 equals the teacher's, so is_self turns true on the
        // teacher's tile.
        window.setLocalUser(localUser, CCourvaleClassWindow::Role_Student);
        // Each state waits for its own event before the next is sent, so they are applied one by
        // one and in the order of the row.
        for (const QString &state : states) {
            const int before = ClassFixture::eventCount(window, "UpdateClassState");
            ClassFixture::call(window, "'WsClassState', " + ClassFixture::jsText(state));
            QTRY_COMPARE(ClassFixture::eventCount(window, "UpdateClassState"), before + 1);
        }
        QVERIFY(window.teacherView());
        QCOMPARE(window.teacherView()->baseInfo().is_self, teacherSelf);
        // The tile carries the role of the local client, not of the person shown, so even the
        // teacher's tile has the student role here.
        QCOMPARE(window.teacherView()->baseInfo().client_type, int(CCourvaleClassWindow::Role_Student));
        QCOMPARE(studentUids(window), students);
        // Every student tile has one icon view beside it; the two lists have to grow together.
        QCOMPARE(window.studentIconViews().size(), students.size());
        QCOMPARE(window.studentViews().first()->funcInfo().trophy, 2);
        QCOMPARE(window.studentViews().first()->designRect(), QRect(20, 30, 260, 180));
        QTRY_COMPARE(window.correctWords()->isVisible(), stripShown);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    // A failed answer still reaches the page as an event, with success false and an empty value,
    // but changes no tiles. The scenario is set before the join, because a good first answer would
    // already have created the teacher's tile.
    void failedAnswer()
    {
        // The page's own request at its start fails as well: no teacher from the seed.
        QVERIFY(
            f.server.addScenario({ { "path", kStatusPath }, { "code", 500 }, { "tips_message", "busy" } }));
        CCourvaleClassWindow window(nullptr, nullptr);
        QVERIFY(ClassFixture::join(window));
        // The failed request at the page's start left a tag as well. Taking it here makes sure the
        // tag read below comes from UpdateClassState.
        LastErrorTag::instance().take();
        ClassFixture::call(window, "'UpdateClassState'");
        QTRY_COMPARE(ClassFixture::eventCount(window, "UpdateClassState"), 1);
        QCOMPARE(ClassFixture::lastDetail(window, "UpdateClassState"),
                 QString("{\"success\":false,\"value\":{}}"));
        // The tag joins the step and the code of the answer: step 3 and the scenario's 500 give
        // 3_500. The text that is no JSON has no such code and gives 3_0 below.
        QCOMPARE(LastErrorTag::instance().take(), QString("3_500"));
        QVERIFY(!window.teacherView());
        // Not JSON at all: the step tag carries 0.
        ClassFixture::call(window, "'WsClassState', 'not json'");
        QTRY_COMPARE(ClassFixture::eventCount(window, "UpdateClassState"), 2);
        QCOMPARE(LastErrorTag::instance().take(), QString("3_0"));
        QCOMPARE(window.lastClassState(), QString("not json")); // a failed answer keeps its text
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    // The progress cancels in two steps: 1 leaves both downloads alone, 2 ends the game package,
    // and 3 ends the stage package as well.
    void serverClassStateCancels_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("gameCancelled");
        QTest::addColumn<bool>("stageCancelled");
        QTest::newRow("1") << 1 << false << false;
        QTest::newRow("2") << 2 << true << false;
        QTest::newRow("3") << 3 << true << true;
    }

    // Starts two slow downloads, hands them to the window and lets the page report the lesson's
    // progress. Which of them were cancelled is read from the download log.
    void serverClassStateCancels()
    {
        QFETCH(int, state);
        QFETCH(bool, gameCancelled);
        QFETCH(bool, stageCancelled);
        // Two pre-class packages that the school server serves slowly.
        QVERIFY(f.server.addScenario({ { "path", "/files/" }, { "delayMs", 4000 } }));
        DownloadManager::instance()->startSchedule();
        // Both packages load the same address, so the key tells them apart: it names the saved
        // file and appears in the cancel line. With the state in it, as in game2 and stage2, the
        // rows do not share keys either.
        auto resource = [this](ResourceType type, const QString &key) {
            DownloadResource r;
            r.resourceType = type;
            r.resourceKey = key;
            r.needExtract = false;
            r.needRecord = false;
            DownloadInfo info;
            info.source.urls << DownloadUrl { f.server.url() + "/files/tenminutes/wordmatch.zip", 10, 1 };
            info.savePath = f.logs.filePath(key + ".zip");
            r.downloadInfos << info;
            return r;
        };
        CCourvaleClassWindow window(nullptr, nullptr);
        QVERIFY(ClassFixture::join(window));
        DownloadTask *game = DownloadManager::instance()->downloadResource(
            resource(ResourceTenMinutesPackage, QStringLiteral("game%1").arg(state)));
        DownloadTask *stage = DownloadManager::instance()->downloadResource(
            resource(ResourceTenMinutesStage, QStringLiteral("stage%1").arg(state)));
        window.setPreClassDownloadTasks(game, stage);
        // The cancel line is written for a task that is processing, so the state must not be sent
        // before both requests have reached the server. The delay of 4 seconds keeps them open
        // meanwhile.
        QTRY_VERIFY(f.server.captured("/files/").size() >= 2); // both are under way
        // A text is not the page's integer: nothing.
        ClassFixture::call(window, QStringLiteral("'SetServerClassState', '%1'").arg(state));
        ClassFixture::call(window, QStringLiteral("'SetServerClassState', %1").arg(state));
        QTRY_COMPARE(window.serverClassState(), state);
        const QString line = "[Download] cancel current task:%1 which is processing";
        QTRY_COMPARE(f.logCount(line.arg(QStringLiteral("game%1").arg(state))), gameCancelled ? 1 : 0);
        QTRY_COMPARE(f.logCount(line.arg(QStringLiteral("stage%1").arg(state))), stageCancelled ? 1 : 0);
        // Where no cancel is expected, the comparisons above pass at once with 0. The second look
        // after 300 ms catches a cancel that comes late.
        QTest::qWait(300);
        QCOMPARE(f.logCount(line.arg(QStringLiteral("game%1").arg(state))), gameCancelled ? 1 : 0);
        QCOMPARE(f.logCount(line.arg(QStringLiteral("stage%1").arg(state))), stageCancelled ? 1 : 0);
        // The text and the integer carried the same number, so a single line shows that only the
        // integer was taken.
        QCOMPARE(f.logCount(QStringLiteral("[CLIENT] m_eServerClassState=%1").arg(state)), 1);
        // The window gives up the two tasks before the class ends and before the manager cancels
        // what is left, so it no longer refers to them by then.
        window.setPreClassDownloadTasks(nullptr, nullptr);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        DownloadManager::instance()->cancelAllDownloadTask();
    }

    // The guide depends on a stored flag: 0 means still to be shown, and showing it stores 1. The
    // case follows the flag through a first showing and a later answer that must not bring the
    // guide back.
    void muteGuideOnce()
    {
        // init() has set the flag to 1 for the other cases. It is put back to 0 before the join,
        // since the page's own first class state counts as an answer too.
        CConfigManager::GetInstance()->SetShowMuteGuide(0);
        CCourvaleClassWindow window(nullptr, nullptr);
        window.show();
        QVERIFY(ClassFixture::join(window));
        // Two answers within the wait: one guide, after the last one.
        ClassFixture::call(window, "'WsClassState', '{}'");
        ClassFixture::call(window, "'UpdateClassState'");
        QTRY_COMPARE(ClassFixture::eventCount(window, "UpdateClassState"), 2);
        QTRY_VERIFY(window.muteGuideView()->isVisible());
        // The guide covers the whole class window, at the same position and size.
        QCOMPARE(window.muteGuideView()->geometry(), window.geometry());
        QCOMPARE(CConfigManager::GetInstance()->GetShowMuteGuide(), 1);
        window.muteGuideView()->hideView();
        QTRY_VERIFY(!window.muteGuideView()->isVisible());
        ClassFixture::call(window, "'WsClassState', '{}'");
        QTRY_COMPARE(ClassFixture::eventCount(window, "UpdateClassState"), 3);
        // A guide appears only some time after an answer, so looking at once would prove nothing.
        QTest::qWait(600);
        QVERIFY(!window.muteGuideView()->isVisible());
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    // Only the platform Agora is applied; another name and a missing deviceConfig both leave the
    // encoder and the stream records untouched.
    void deviceConfig_data()
    {
        QTest::addColumn<QString>("hostData");
        QTest::addColumn<bool>("applied");
        QTest::newRow("Agora") << "{\"result\":{\"deviceConfig\":{\"platform\":\"Agora\"}}}" << true;
        QTest::newRow("other platform")
            << "{\"result\":{\"deviceConfig\":{\"platform\":\"Other\"}}}" << false;
        QTest::newRow("empty") << "{\"result\":{}}" << false;
    }

    void deviceConfig()
    {
        QFETCH(QString, hostData);
        QFETCH(bool, applied);
        // The configuration lives in the application's data centre, not in the window, and has to
        // be in place before the join, when the page's first request already uses it.
        testApp()->center->SetAppHostConfig(hostData);
        QVERIFY(AnalyticsEvents::clear(f.server));
        CCourvaleClassWindow window(nullptr, nullptr);
        QVERIFY(ClassFixture::join(window));
        // The hand-over reloaded the policy: the profile of this case after it.
        const QSharedPointer<StreamTypePolicy> policy = testApp()->center->GetStreamPolicy();
        // The numbers are set by the case itself so that they can be found again in the encoder
        // call: 320, 180 and 300 are looked for there.
        policy->Reset();
        policy->SetVideoProfile({ 320, 180, 12, 300 });
        // The page's own request at its start applied the configuration once already.
        SimJournal::reset();
        // Log and journal start again after the join, so the line and the encoder call counted
        // below belong to the requests made from here on.
        f.clearLog();
        ClassFixture::call(window, "'GetClassState'");
        QTRY_COMPARE(ClassFixture::eventCount(window, "GetClassState"), 2);
        // The line is expected once in all three rows, also where nothing is applied. What
        // separates the rows is the encoder count and the records.
        QTRY_VERIFY(f.logCount("[CLIENT] applyed deviceConfig. deviceConfig:") == 1);
        // The update asks for no device configuration.
        ClassFixture::call(window, "'UpdateClassState'");
        QTRY_COMPARE(ClassFixture::eventCount(window, "UpdateClassState"), 1);
        // The journal covers both the GetClassState and the UpdateClassState call. A count of 1
        // therefore also shows that the update did not configure the encoder again.
        int encoder = 0;
        for (const QString &e : SimJournal::calls()) {
            if (e.startsWith("setVideoEncoderConfiguration")) {
                ++encoder;
                QVERIFY2(e.contains("320") && e.contains("180") && e.contains("300"), qPrintable(e));
            }
        }
        QCOMPARE(encoder, applied ? 1 : 0);
        // One record for each of the two requests.
        const QList<QJsonObject> events
            = AnalyticsEvents::waitNamed(f.server, "stream_type", applied ? 2 : 0, 5000);
        // For the rows without a record the wait above asks for 0, so a wrong record gets 1.5
        // seconds to arrive. The 2 of the Agora row are the page's own request and the call above:
        // the events were cleared before the join, the encoder journal only after it.
        QTest::qWait(applied ? 0 : 1500);
        QCOMPARE(AnalyticsEvents::named(f.server, "stream_type").size(), applied ? 2 : 0);
        if (applied) {
            QCOMPARE(events.last().value("room_id").toString(), QString("cls-1001"));
            QCOMPARE(events.last().value("stream_type_teacher").toBool(), true);
        }
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        // The data centre outlives this case, so the Agora configuration is left in it for the
        // cases that follow.
        testApp()->center->SetAppHostConfig("{\"result\":{\"deviceConfig\":{\"platform\":\"Agora\"}}}");
    }

    // Values of other types, missing levels, odd students: read as missing, never a crash.
    void mutatedStatesDoNotCrash()
    {
        // Feeds 300 damaged copies of one good state straight into the answer handler of a window
        // that is in class.
        CCourvaleClassWindow window(nullptr, nullptr);
        QVERIFY(ClassFixture::join(window));
        const QJsonObject base
            = QJsonDocument::fromJson(stateText(3001, { 20001, 20002 }, true, "{\"show\":true}").toUtf8())
                  .object();
        // One value of each JSON kind, with a negative and a fractional number. The last has the
        // right key with the wrong kind below it: put in place of stageState, its value is a text
        // where an object with open is expected.
        const QJsonValue odd[] = { QJsonValue(),
                                   QJsonValue(true),
                                   QJsonValue(-7),
                                   QJsonValue(2.5),
                                   QJsonValue("x"),
                                   QJsonArray { 1, "a" },
                                   QJsonObject { { "value", "y" } } };
        // The fixed seed gives the same 300 states on every run, so a failure can be repeated.
        QRandomGenerator random(29);
        // A std::function, because the lambda has to call itself by name for the nested levels.
        std::function<QJsonValue(const QJsonValue &, int)> mutate
            = [&](const QJsonValue &v, int depth) -> QJsonValue {
            // About one value in five is replaced, whatever its kind, and everything deeper than
            // level 5. At depth 0 this can hit the whole state.
            if (random.bounded(5) == 0 || depth > 5)
                return odd[random.bounded(int(std::size(odd)))];
            if (v.isObject()) {
                QJsonObject o = v.toObject();
                // keys() returns a list of its own, so removing entries from the object does not
                // disturb the loop. About one key in six goes, the others are mutated one level
                // deeper.
                for (const QString &key : o.keys()) {
                    if (random.bounded(6) == 0)
                        o.remove(key);
                    else
                        o[key] = mutate(o[key], depth + 1);
                }
                return o;
            }
            if (v.isArray()) {
                QJsonArray a;
                for (const QJsonValue &e : v.toArray())
                    a.append(mutate(e, depth + 1));
                return a;
            }
            return v;
        };
        for (int i = 0; i < 300; ++i) {
            const QJsonValue mutated = mutate(base, 0);
            // A JSON document holds an object or an array at its top. A state that was replaced by
            // a number or a text is therefore wrapped in an array, so -7 is sent as [-7].
            const QString text = mutated.isObject()
                ? QString::fromUtf8(QJsonDocument(mutated.toObject()).toJson())
                : QString::fromUtf8(QJsonDocument(QJsonArray { mutated }).toJson());
            // The first argument alternates, so both the get and the update path see damaged
            // states.
            window.onResponseGetClassState(i % 2 == 0, 0, QString(), text);
        }
        // A cut text as well.
        window.onResponseGetClassState(false, 0, QString(), stateText(3001, { 20001 }).left(40));
        // Beyond surviving, the window must still have its page, and the tiles and icons must have
        // stayed in pairs, whatever students the damaged states created.
        QVERIFY(window.cefWindow());
        QVERIFY(window.studentViews().size() == window.studentIconViews().size());
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    // The watch needs three things together: the teaching role (0 in these rows), the detection
    // switched on, and a state of 2 or 3. Each false row takes away exactly one of them.
    void clockStates_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("lowMic");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("watchStarted");
        QTest::newRow("teacher, within") << 0 << true << 2 << true;
        QTest::newRow("teacher, after") << 0 << true << 3 << true;
        QTest::newRow("teacher, before") << 0 << true << 1 << false;
        QTest::newRow("teacher, detection off") << 0 << false << 2 << false;
        QTest::newRow("student, within") << 1 << true << 2 << false;
    }

    // The clock's change reaches the tiles; a teaching client's no-microphone watch starts with the class.
    void clockStates()
    {
        QFETCH(int, role);
        QFETCH(bool, lowMic);
        QFETCH(int, state);
        QFETCH(bool, watchStarted);
        CCourvaleClassWindow window(nullptr, nullptr);
        window.show();
        QVERIFY(ClassFixture::join(window));
        // The triggers and the role are set before the state changes, because the change is the
        // moment that decides whether the watch starts and with what interval.
        ZorvanServerTriggers triggers;
        triggers.lowMicDetectEnable = lowMic;
        triggers.nonMicInterval = 45000;
        window.SetServerTriggers(triggers);
        window.setLocalUser(20001, CCourvaleClassWindow::RoleType(role));
        ClassFixture::call(window, "'WsClassState', " + ClassFixture::jsText(stateText(3001, { 20001 })));
        QTRY_COMPARE(ClassFixture::eventCount(window, "UpdateClassState"), 1);
        QCOMPARE(window.studentViews().size(), 2); // the seed's classmate 20002 stays
        // The change is reported by a direct call, so the case does not wait for the class clock.
        window.onClassStateChanged(ClassState(state));
        QCOMPARE(int(window.classState()), state);
        // The watch is found by its position in the window's list of timers. A timer added or
        // removed before it moves this index.
        QTimer *watch = window.timers().at(8);
        QCOMPARE(watch->isActive(), watchStarted);
        if (watchStarted)
            QCOMPARE(watch->interval(), 45000);
        // The state has to arrive in the QML root item of the tile and of the icon, where the
        // drawing reads it.
        QTRY_COMPARE(window.teacherView()->rootObject()->property("classState").toInt(), state);
        QCOMPARE(window.studentIconViews().first()->rootObject()->property("classState").toInt(), state);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    // Two answers of the first class are held back for 2.5 seconds while the window moves on to a
    // second class. They must be dropped on arrival, and the second class must still take its own
    // answers. Each scenario applies once, so the second class gets the seed's answers again.
    void lateAnswerOfThePreviousClass()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        QVERIFY(ClassFixture::join(window));
        f.clearLog();
        // The first class's next status and tag answers come late, with a teacher of their own.
        QVERIFY(f.server.addScenario(
            { { "path", kStatusPath },
              { "times", 1 },
              { "delayMs", 2500 },
              { "body", QString("{\"code\":0,\"result\":%1}").arg(stateText(7777, { 7778 })) } }));
        QVERIFY(f.server.addScenario({ { "path", kTagPath },
                                       { "times", 1 },
                                       { "delayMs", 2500 },
                                       { "body", "{\"code\":0,\"result\":{\"late\":true}}" } }));
        ClassFixture::call(window, "'GetClassState'");
        // The first request came from the page's start, the second is the delayed one. Leaving
        // before it has reached the server would give the delayed answer to the next class's
        // request instead.
        QTRY_VERIFY(capturedQueries(f.server, kStatusPath).size() == 2);
        // The next class takes over before the answers arrive (the worker
        // asks for the tags once the status is answered); the join waits
        // for the new page's own class state, answered after the late one.
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        QVERIFY(ClassFixture::join(window, ClassFixture::course("cls-1002")));
        // The log was cleared after the first join, so the two lines are the late tag answer and
        // the one of the new class. Only when both are in do the checks below mean anything.
        QTRY_COMPARE_WITH_TIMEOUT(f.logCount("[REVAPI] Get_Student_Evaluation"), 2, 10000);
        QTest::qWait(500);
        QVERIFY(!window.teacherView() || window.teacherView()->getUid() != 7777);
        QVERIFY(!studentUids(window).contains(7778));
        QVERIFY(!window.tagList().contains("late"));
        QVERIFY(!ClassFixture::lastDetail(window, "GetClassState").contains("7777"));
        // One dropped line for each kind shows that the late answers did arrive and were
        // recognised; the checks above would also pass if they had never come.
        QCOMPARE(f.logCount("[CLIENT] class state answer of an earlier class dropped"), 1);
        QCOMPARE(f.logCount("[CLIENT] tag list answer of an earlier class dropped"), 1);
        // The class's own answers apply.
        ClassFixture::call(window, "'UpdateClassState'");
        QTRY_COMPARE(ClassFixture::eventCount(window, "UpdateClassState"), 1);
        QTRY_VERIFY(window.teacherView());
        QCOMPARE(window.teacherView()->getUid(), 3001);
        // The newest status query names the second class, so the update was asked for with the
        // class id of the current course.
        QVERIFY(capturedQueries(f.server, kStatusPath).last().contains("classroomId=cls-1002"));
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }
};

CLASS_FIXTURE_MAIN(TestClassExchange)

#include "tst_classexchange.moc"
