// The data center: records by user kind, host data, sign-in data and its
// clearing, triggers, clock helpers, the interface.ini flags (read beside a
// temporary copy of this program), and readers on the GUI thread while the
// server-call worker's thread swaps schedules and host data.

#include "Agora/StreamTypePolicy.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanStudent.h"
#include "services/ZorvanStudentClassSchedule.h"
#include "services/ZorvanTeacher.h"
#include "services/ZorvanTeacherClassSchedule.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Turns JSON built in code into the text form that the data center's setters take.
QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A file that can't be opened gives an empty array, so a missing seed shows up as wrong field
// values in the test and not as an error of its own.
QByteArray readSeed(const QString &name)
{
    QFile file(QStringLiteral(SCHOOLSERVER_SEED_DATA "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Host data naming every role's keys. Built in code: moc's scanner misreads
// "//" inside a raw string that spans lines.
QString hostData()
{
    // Each role's addresses end in a different letter, so a value read from the wrong role's key
    // shows. Profile type 40 likewise differs from the built-in 36.
    const QJsonObject result { { "studentHost", "https://api.s" },
                               { "studentStaticHost", "https://static.s" },
                               { "teacherHost", "https://api.t" },
                               { "teacherStaticHost", "https://static.t" },
                               { "supportHost", "https://api.o" },
                               { "supportStaticHost", "https://static.o" },
                               { "deviceConfig",
                                 QJsonObject { { "platform", "Agora" }, { "teacherVideoProfileType", 40 } } },
                               { "dnsServers", QJsonArray { "a", "b" } },
                               { "studentAutoLogin", true },
                               { "teacherAutoLogin", true },
                               { "invalid", false } };
    return text({ { "code", 0 }, { "result", result } });
}

// A schedule whose every lesson id starts with `tag`, `count` lessons long.
QString schedule(const QString &tag, int count)
{
    // The reply yields count + 1 courses, because one from other_course_list follows the level's
    // lessons: tag A and count 3 give A0, A1, A2 and Aother. The current level is set to count,
    // which ties the two numbers together; readersWhileTheWorkerSwaps uses that to detect a mix of
    // replies.
    QJsonArray lessons;
    for (int i = 0; i < count; ++i)
        lessons.append(QJsonObject { { "course_id", QString("%1%2").arg(tag).arg(i) }, { "level", 1 } });
    return text({ { "current_level", count },
                  { "level_list",
                    QJsonArray { QJsonObject {
                        { "level", 1 },
                        { "phase_list",
                          QJsonArray { QJsonObject { { "phase", 1 }, { "course_list", lessons } } } } } } },
                  { "other_course_list", QJsonArray { QJsonObject { { "course_id", tag + "other" } } } } });
}

// Body of the child process that interfaceIni starts: it builds a data center, prints four
// settings as one line of JSON and exits. The settings are read beside the running program, so
// each case needs a process started from its own directory.
int childMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ZorvanDataCenter center(1);
    const QJsonObject flags { { "develop", center.IsDevelop() },
                              { "online", center.IsUseOnlineDevelopCourseware() },
                              { "lowDevice", center.IsLowDeviceWhenAward() },
                              { "selfTestUrl", center.GetLocalSelfTestUrl() } };
    // QJsonObject keeps its keys sorted, so the line runs develop, lowDevice, online, selfTestUrl
    // whatever the order above, and the expected strings in interfaceIni_data rely on that. The
    // temporary byte array lives until the printf statement ends, so the pointer stays valid
    // during the call.
    printf("%s\n", QJsonDocument(flags).toJson(QJsonDocument::Compact).constData());
    return 0;
}

} // namespace

class TestDataCenter : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once before the other slots, so the process is prepared before
    // the first data center is built.
    void initTestCase() { TestEnv::prepareProcess(); }
    void recordsByKind_data();
    void recordsByKind();
    void hostConfig_data();
    void hostConfig();
    void hostConfigDefaults();
    void loginInfo_data();
    void loginInfo();
    void userSnapshots();
    void clearUserInfo();
    void triggers();
    void clock();
    void schedule();
    void streamPolicy();
    void interfaceIni_data();
    void interfaceIni();
    void readersWhileTheWorkerSwaps();
};

// Kind 0 alone is a teacher; kinds 1, 2 and 3 share the student types for both record and
// schedule.
void TestDataCenter::recordsByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("teacher");
    QTest::newRow("teacher") << 0 << true;
    QTest::newRow("student") << 1 << false;
    QTest::newRow("support") << 2 << false;
    QTest::newRow("record") << 3 << false;
}

void TestDataCenter::recordsByKind()
{
    QFETCH(int, kind);
    QFETCH(bool, teacher);
    ZorvanDataCenter center(kind);
    QCOMPARE(center.GetUserType(), kind);
    // Both types are tried: one cast has to succeed and the other to give null, so an object of
    // neither type fails as well.
    QCOMPARE(dynamic_cast<ZorvanTeacher *>(center.GetUser().data()) != nullptr, teacher);
    QCOMPARE(dynamic_cast<ZorvanStudent *>(center.GetUser().data()) != nullptr, !teacher);
    QCOMPARE(dynamic_cast<ZorvanTeacherClassSchedule *>(center.GetClassSchedule().data()) != nullptr,
             teacher);
    QCOMPARE(dynamic_cast<ZorvanStudentClassSchedule *>(center.GetClassSchedule().data()) != nullptr,
             !teacher);
    // The kind survives a new schedule and a new user.
    center.SetClassSchedule("{}");
    center.SetUserInfo("{}");
    QCOMPARE(dynamic_cast<ZorvanTeacherClassSchedule *>(center.GetClassSchedule().data()) != nullptr,
             teacher);
    QCOMPARE(dynamic_cast<ZorvanTeacher *>(center.GetUser().data()) != nullptr, teacher);
}

// Since hostConfig first applies a complete reply, an empty expectation here means that the
// earlier value was cleared, not that it was never set.
void TestDataCenter::hostConfig_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("staticHost");
    QTest::addColumn<QString>("dns");
    QTest::addColumn<bool>("autoLogin");
    QTest::addColumn<QJsonObject>("device");

    const QJsonObject device { { "platform", "Agora" }, { "teacherVideoProfileType", 40 } };
    QTest::newRow("student") << 1 << hostData() << "https://api.s"
                             << "https://static.s"
                             << "a,b" << true << device;
    QTest::newRow("teacher") << 0 << hostData() << "https://api.t"
                             << "https://static.t"
                             << "a,b" << true << device;
    // The reply sets auto-login for student and teacher; neither flag may carry over to the
    // support kind.
    QTest::newRow("support never signs in automatically") << 2 << hostData() << "https://api.o"
                                                          << "https://static.o"
                                                          << "a,b" << false << device;
    // DNS servers and device settings aren't tied to a role, so this kind still receives them.
    QTest::newRow("record kind reads no role keys") << 3 << hostData() << ""
                                                    << ""
                                                    << "a,b" << false << device;
    // A reply that can't be parsed empties the fields. The device settings become an empty object
    // and don't return to the defaults that hostConfigDefaults checks.
    QTest::newRow("not JSON") << 1 << "<html>"
                              << ""
                              << ""
                              << "" << false << QJsonObject();
    QTest::newRow("result of another type") << 1 << R"({"code":0,"result":"x"})"
                                            << ""
                                            << ""
                                            << "" << false << QJsonObject();
    // Values are accepted by their exact JSON type: the number 1 isn't an address, the string
    // "true" isn't a boolean, and text doesn't pass for a list or an object.
    QTest::newRow("wrong member types")
        << 1
        << R"({"result":{"studentHost":1,"studentStaticHost":{},"dnsServers":"a,b","studentAutoLogin":"true",
                              "deviceConfig":"{}"}})"
        << ""
        << ""
        << "" << false << QJsonObject();
    // The 2 turns into an empty element that keeps its place, so joining with commas gives "a,,c"
    // and not "a,c".
    QTest::newRow("dns elements of other types read empty") << 1 << R"({"result":{"dnsServers":["a",2,"c"]}})"
                                                            << ""
                                                            << ""
                                                            << "a,,c" << false << QJsonObject();
}

void TestDataCenter::hostConfig()
{
    QFETCH(int, kind);
    QFETCH(QString, reply);
    QFETCH(QString, host);
    QFETCH(QString, staticHost);
    QFETCH(QString, dns);
    QFETCH(bool, autoLogin);
    QFETCH(QJsonObject, device);
    ZorvanDataCenter center(kind);
    center.SetAppHostConfig(hostData()); // a second reply overwrites all
    center.SetAppHostConfig(reply);
    const AppHostConfig config = center.GetAppHostConfig();
    // The reply text is kept unchanged even when it can't be parsed.
    QCOMPARE(config.baseConfig, reply);
    QCOMPARE(config.interfaceDomain, host);
    QCOMPARE(config.staticHost, staticHost);
    QCOMPARE(config.dnsServers, dns);
    QCOMPARE(config.autoLogin, autoLogin);
    // deviceConfig holds JSON as text, so it is parsed before comparing and key order doesn't
    // matter. The isObject check tells "{}" from an empty or broken string, which would also
    // compare equal to an empty object.
    const QJsonDocument deviceConfig = QJsonDocument::fromJson(config.deviceConfig.toUtf8());
    QVERIFY(deviceConfig.isObject());
    QCOMPARE(deviceConfig.object(), device);
}

void TestDataCenter::hostConfigDefaults()
{
    ZorvanDataCenter center(1);
    const AppHostConfig config = center.GetAppHostConfig();
    QVERIFY(config.baseConfig.isEmpty());
    QVERIFY(config.interfaceDomain.isEmpty());
    QVERIFY(config.staticHost.isEmpty());
    QVERIFY(config.dnsServers.isEmpty());
    QVERIFY(!config.autoLogin);
    // Here the text itself is compared, so spacing and the alphabetical key order count as well.
    QCOMPARE(config.deviceConfig,
             QString("{\"platform\":\"Agora\",\"studentVideoProfileType\":36,"
                     "\"systemStreamAdjustEnable\":false,\"teacherVideoProfileType\":36}"));
}

void TestDataCenter::loginInfo_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("token");
    // Holds both tokens, so a row shows which one its kind picks: the service token for a teacher,
    // the pass token for student and support, and none for kind 3.
    const QString both = R"({"userId":20001,"passToken":"p-token","serviceToken":"s-token"})";
    QTest::newRow("student pass token") << 1 << both << 20001 << "p-token";
    QTest::newRow("support pass token") << 2 << both << 20001 << "p-token";
    QTest::newRow("teacher service token") << 0 << both << 20001 << "s-token";
    QTest::newRow("record kind has no token") << 3 << both << 20001 << "";
    QTest::newRow("not JSON") << 1 << "userId=1" << 0 << "";
    // The string "20001" isn't converted to a user id, and the number 5 isn't taken as a token.
    QTest::newRow("wrong types") << 1 << R"({"userId":"20001","passToken":5})" << 0 << "";
}

void TestDataCenter::loginInfo()
{
    QFETCH(int, kind);
    QFETCH(QString, login);
    QFETCH(int, userId);
    QFETCH(QString, token);
    ZorvanDataCenter center(kind);
    // Signs in with other values first, so a row that expects 0 or an empty token also shows that
    // the old identity is gone.
    center.SetUserLoginInfo(R"({"userId":5,"passToken":"old","serviceToken":"old"})");
    center.SetUserLoginInfo(login);
    const QSharedPointer<ZorvanUser> user = center.GetUser();
    QCOMPARE(user->userId, userId);
    QCOMPARE(user->token, token);
    // The login text is stored as given, whether or not it could be parsed.
    QCOMPARE(user->loginInfo, login);
}

void TestDataCenter::userSnapshots()
{
    ZorvanDataCenter center(1);
    center.SetUserLoginInfo(R"({"userId":20001,"passToken":"t"})");
    const QSharedPointer<ZorvanUser> before = center.GetUser();
    // SetUserInfo puts a new record in place and leaves the one that the earlier pointer holds as
    // it was. The id and token of the sign-in have to be carried over into the new record.
    center.SetUserInfo(QString::fromUtf8(readSeed("userinfo.json")));
    const auto student = center.GetUser().staticCast<ZorvanStudent>();
    // The demo student, and the sign-in identity kept beside its profile.
    QCOMPARE(student->nickName, QString("Mia"));
    QCOMPARE(student->birthDay, 17);
    QCOMPARE(student->studentUserId, 20001);
    QCOMPARE(student->userId, 20001);
    QCOMPARE(student->token, QString("t"));
    QVERIFY(!student->rankLevelUrl.isEmpty());
    // A reader's earlier pointer is a snapshot: it never changes under it.
    QVERIFY(before.staticCast<ZorvanStudent>()->nickName.isEmpty());
    QCOMPARE(before->userId, 20001);
}

void TestDataCenter::clearUserInfo()
{
    ZorvanDataCenter center(1);
    center.SetUserLoginInfo(R"({"userId":20001,"passToken":"secret"})");
    center.SetUserInfo(R"({"studentInfo":{"nickName":"Mia"}})");
    // Clearing removes the token and the login text but keeps the user id and the profile.
    center.ClearUserInfo();
    const auto user = center.GetUser().staticCast<ZorvanStudent>();
    QVERIFY(user->token.isEmpty());
    QVERIFY(user->loginInfo.isEmpty());
    QCOMPARE(user->userId, 20001);
    QCOMPARE(user->nickName, QString("Mia"));
    // The next sign-in fills it again.
    center.SetUserLoginInfo(R"({"userId":20002,"passToken":"next"})");
    QCOMPARE(center.GetUser()->token, QString("next"));
}

void TestDataCenter::triggers()
{
    ZorvanDataCenter center(1);
    // Read before the first reply, so these are the built-in values.
    QVERIFY(center.GetServerTriggers().nsEnable);
    QCOMPARE(center.GetServerTriggers().lowMicInterval, 30000);
    center.SetServerTriggers(QString::fromUtf8(readSeed("triggers.json")));
    // A copy, which later replies can't alter; that is why the last check asks the center again.
    const ZorvanServerTriggers demo = center.GetServerTriggers();
    QCOMPARE(demo.selectNoiseHandler, 2);
    // -12.5 has an exact binary form, so the float compares equal without a tolerance. The same
    // holds for 30.5 below.
    QCOMPARE(demo.noiseTwirlingConfig, -12.5f);
    QCOMPARE(demo.networkPeriod, 15);
    QVERIFY(demo.guideShow);
    QCOMPARE(demo.upStageMicVolume, 90);
    QCOMPARE(demo.netMachineInterval, 30.5);
    QCOMPARE(demo.popupUrl, QString("{{server}}/pages/partner/popup"));
    // The reminder is JSON kept as text, so it takes a parse of its own to reach a member.
    QCOMPARE(QJsonDocument::fromJson(demo.reminder.toUtf8()).object().value("beforeClass").toInt(), 15);
    // Not JSON: nothing changes.
    center.SetServerTriggers("{");
    QCOMPARE(center.GetServerTriggers().upStageMicVolume, 90);
}

void TestDataCenter::clock()
{
    ZorvanDataCenter center(1);
    QCOMPARE(center.GetDiffTime(), qint64(0));
    // Local time read before and after the call brackets the result, so the check holds however
    // long the calls take.
    qint64 before = QDateTime::currentMSecsSinceEpoch();
    qint64 server = center.GetServerTime();
    QVERIFY(server >= before && server <= QDateTime::currentMSecsSinceEpoch());

    // The difference is local time minus server time, in milliseconds, and GetServerTime subtracts
    // it: with 5000, a local clock of 100000 gives a server time of 95000.
    center.SetDiffTime(5000);
    QCOMPARE(center.GetDiffTime(), qint64(5000));
    before = QDateTime::currentMSecsSinceEpoch();
    server = center.GetServerTime();
    QVERIFY(server >= before - 5000 && server <= QDateTime::currentMSecsSinceEpoch() - 5000);

    // A negative difference puts the server ahead, here by one day. The local clock in the check
    // may be read later than the one inside GetServerTime, and the 1000 milliseconds of slack
    // cover that gap.
    center.SetDiffTime(-86400000);
    QVERIFY(center.GetServerTime() > QDateTime::currentMSecsSinceEpoch() + 86400000 - 1000);

    center.SetPrepareTime(900000);
    QCOMPARE(center.GetPrepareTime(), qint64(900000));
    QVERIFY(!center.IsCourseListLoading());
    center.SetCourseListLoading(true);
    QVERIFY(center.IsCourseListLoading());
}

void TestDataCenter::schedule()
{
    ZorvanDataCenter center(1);
    QVERIFY(center.GetCourseList().isEmpty());
    // The leading :: is needed because inside this class the plain name means the test slot, which
    // hides the helper. Three lessons and the extra course give the 4 checked below.
    center.SetClassSchedule(::schedule("A", 3));
    const QSharedPointer<ZorvanClassSchedule> first = center.GetClassSchedule();
    QCOMPARE(center.GetCourseList().size(), 4);
    center.SetClassSchedule(::schedule("B", 1));
    QCOMPARE(center.GetCourseList().size(), 2);
    QCOMPARE(center.GetCourseList()[0]->courseId, QString("B0"));
    // The earlier schedule is whole and unchanged for whoever holds it.
    QCOMPARE(first->GetCourseList().size(), 4);
    QCOMPARE(first.staticCast<ZorvanStudentClassSchedule>()->GetCurrentLevel(), 3);

    // Parsed aside, a schedule is nobody's until it is published whole; a
    // null one publishes nothing.
    const QSharedPointer<ZorvanClassSchedule> aside = center.ParseClassSchedule(::schedule("C", 2));
    QCOMPARE(aside->GetCourseList().size(), 3);
    QCOMPARE(center.GetCourseList()[0]->courseId, QString("B0"));
    // Publishing puts the given object itself in place and not a copy, as the pointer comparison
    // shows.
    center.PublishClassSchedule(aside);
    QCOMPARE(center.GetClassSchedule().data(), aside.data());
    center.PublishClassSchedule(QSharedPointer<ZorvanClassSchedule>());
    QCOMPARE(center.GetClassSchedule().data(), aside.data());
}

void TestDataCenter::streamPolicy()
{
    ZorvanDataCenter center(1);
    // Repeated calls return the same policy object. It starts with both teacher and student high
    // and a null video profile.
    const QSharedPointer<StreamTypePolicy> policy = center.GetStreamPolicy();
    QVERIFY(policy);
    QCOMPARE(center.GetStreamPolicy().data(), policy.data());
    QVERIFY(policy->IsTeacherHigh());
    QVERIFY(policy->IsStudentHigh());
    QVERIFY(policy->GetVideoProfile().isNull());
}

void TestDataCenter::interfaceIni_data()
{
    QTest::addColumn<QString>("ini"); // null: no file
    QTest::addColumn<QString>("expected");
    // The address is 317 characters long, 17 of them before the x's, so the cut to 259 leaves 242
    // x's.
    const QString longUrl = "http://127.0.0.1/" + QString(300, 'x');
    // A null QString, unlike an empty one, tells interfaceIni to write no file.
    QTest::newRow("no file") << QString()
                             << R"({"develop":false,"lowDevice":false,"online":false,"selfTestUrl":""})";
    // A flag isn't limited to 0 and 1: 2 reads as true here, and so does -1 in the last row.
    QTest::newRow("flags")
        << "[region]\ndevelop=2\nUse_Online_Develop_Courseware=1\nAs_Low_Device_When_Award=0\n"
           "Local_Self_Test_Url=http://127.0.0.1:8080/self\n"
        << R"({"develop":true,"lowDevice":false,"online":true,"selfTestUrl":"http://127.0.0.1:8080/self"})";
    // The same key under another section has no effect, so the result equals that of a missing
    // file.
    QTest::newRow("other section")
        << "[performace]\ndevelop=1\n"
        << R"({"develop":false,"lowDevice":false,"online":false,"selfTestUrl":""})";
    // Section and key names match in either case: [REGION] and local_self_test_url work here just
    // as [region] and Local_Self_Test_Url do above.
    QTest::newRow("long address cut to 259")
        << "[REGION]\nAs_Low_Device_When_Award=-1\nlocal_self_test_url=" + longUrl + "\n"
        << QString(R"({"develop":false,"lowDevice":true,"online":false,"selfTestUrl":"%1"})")
               .arg(longUrl.left(259));
}

void TestDataCenter::interfaceIni()
{
    QFETCH(QString, ini);
    QFETCH(QString, expected);
    TempProgramDir program("tst_datacenter");
    QVERIFY(program.isValid());
    // The file has to be in place before the child starts, since the child reads it, prints and
    // exits.
    if (!ini.isNull())
        QVERIFY(program.writeFile("config/interface.ini", ini.toUtf8()));
    QProcess child;
    // The argument makes main run childMain. Without it the child would run this whole suite and
    // start children of its own.
    child.start(program.program(), { "--child" });
    // Returns false if the child couldn't be started or is still running after 30 seconds, which
    // fails the row.
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    // trimmed drops the line end that printf writes after the JSON.
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), expected);
}

void TestDataCenter::readersWhileTheWorkerSwaps()
{
    // The worker's thread rewrites the schedule, the host data and the clock
    // in a loop; the GUI thread reads all of it meanwhile and must always see
    // one whole reply, never a mix of two.
    ZorvanDataCenter center(1);
    // Schedule A has 6 lessons and the extra course, 7 in all, at level 6; B has 3 at level 2.
    // Size, level and id letter all differ, so a mix of the two can be recognised.
    const QString scheduleA = ::schedule("A", 6);
    const QString scheduleB = ::schedule("B", 2);
    const QString hostA
        = R"({"result":{"studentHost":"A","studentStaticHost":"A-static","dnsServers":["A"]}})";
    const QString hostB
        = R"({"result":{"studentHost":"B","studentStaticHost":"B-static","dnsServers":["B"]}})";
    // Set before the worker starts, so the first reads already find one of the two states and not
    // the empty defaults.
    center.SetClassSchedule(scheduleA);
    center.SetAppHostConfig(hostA);
    center.SetDiffTime(1000);

    std::atomic<bool> stop(false);
    std::atomic<int> swaps(0);
    // A standard thread: thread checkers see its join, which they cannot
    // see in QThread::wait.
    std::thread worker([&] {
        // Even rounds write A and odd rounds B. The setters are separate calls, so a reader may
        // meet schedule B beside host data A. The checks below therefore stay within one returned
        // result and don't compare schedule with host data or clock.
        for (int i = 0; !stop.load(); ++i) {
            const bool a = i % 2 == 0;
            center.SetClassSchedule(a ? scheduleA : scheduleB);
            center.SetAppHostConfig(a ? hostA : hostB);
            center.SetDiffTime(a ? 1000 : -1000);
            center.SetPrepareTime(i);
            // The worker reads too, so getters run on both threads at once and not just against
            // setters.
            center.GetCourseList();
            center.GetServerTime();
            ++swaps;
        }
    });
    // Stops the worker however this test ends, a failed check included.
    struct StopWorker
    {
        // The guard is declared after the flag, the thread and the center, so it is destroyed
        // first, while the objects the worker uses still exist.
        std::atomic<bool> &stop;
        std::thread &thread;
        // A failed QVERIFY or QCOMPARE returns from the test early. Destroying a std::thread that
        // is still joinable calls std::terminate, so the join belongs in a destructor that runs on
        // that path too.
        ~StopWorker()
        {
            // Must come before the join; in the other order the worker would keep looping and join
            // would never return.
            stop = true;
            thread.join();
        }
    } stopWorker { stop, worker };

    int reads = 0;
    // Goes on until both threads have done at least 2000 rounds, so a fast reader can't finish
    // before the worker has swapped often enough.
    while (swaps.load() < 2000 || reads < 2000) {
        // One returned list is checked from start to end. Asking the center again halfway could
        // bring the next reply and make a correct program fail.
        const ZorvanCourseList courses = center.GetCourseList();
        QVERIFY(courses.size() == 7 || courses.size() == 3);
        // The first letter of an id names its reply, also for the extra course, whose id is Aother
        // or Bother.
        const QChar tag = courses.first()->courseId.at(0);
        for (const QSharedPointer<ZorvanCourse> &course : courses)
            QCOMPARE(course->courseId.at(0), tag);
        QCOMPARE(courses.size(), tag == 'A' ? 7 : 3);

        const auto schedule = center.GetClassSchedule().staticCast<ZorvanStudentClassSchedule>();
        // Both numbers come from the one schedule held here: 6 + 1 is 7 for A and 2 + 1 is 3 for
        // B. A level from one reply with the courses of the other would break the equation.
        QCOMPARE(schedule->GetCurrentLevel() + 1, schedule->GetCourseList().size());

        const AppHostConfig host = center.GetAppHostConfig();
        // In reply A the three values are A, A-static and A, so two of them can be worked out from
        // interfaceDomain. The stored reply text must contain the static host as well, which ties
        // it to the same reply.
        QCOMPARE(host.staticHost, host.interfaceDomain + "-static");
        QCOMPARE(host.dnsServers, host.interfaceDomain);
        QVERIFY(host.baseConfig.contains(host.staticHost));

        // The two values the worker writes, the first of them also set before it starts, are the
        // valid results; 0 would mean the initial value came back.
        const qint64 diff = center.GetDiffTime();
        QVERIFY(diff == 1000 || diff == -1000);
        // arg replaces both %1 marks, so reads = 5 gives the name n5 and age 5, and the pair has
        // to match when read back. The worker doesn't write the user, so this thread exercises
        // that setter alongside the worker's.
        center.SetUserInfo(QString(R"({"studentInfo":{"nickName":"n%1","age":%1}})").arg(reads));
        const auto user = center.GetUser().staticCast<ZorvanStudent>();
        QCOMPARE(user->nickName, QString("n%1").arg(user->age));
        ++reads;
    }
}

// A main of its own takes the place of the Qt Test macro because the same program also serves as
// the child. The argument is checked first, since childMain creates its own QCoreApplication and a
// process may have just one. The value of qExec becomes the exit code, which is 0 when no test
// failed.
int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--child") == 0)
        return childMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestDataCenter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datacenter.moc"
