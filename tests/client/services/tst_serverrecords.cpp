// The server records read from JSON: triggers, users, courses, stickers and
// the ten-minute material, each from full replies, replies with members
// missing or of the wrong JSON type, and the named fallbacks.

#include "RecordMaps.h"

#include "DownloadManager/CoursewarePackage.h"
#include "services/Zorvan10MinutesInfo.h"
#include "services/ZorvanServerTriggers.h"
#include "services/ZorvanStudent.h"
#include "services/ZorvanStudentAiCourse.h"
#include "services/ZorvanTeacher.h"
#include "services/ZorvanTeacherCourse.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

// Feeds JSON replies to the server records and compares the result with a freshly built record. In
// the table-driven record tests, toMap turns both into maps and sameFields applies a row's
// expected values to the fresh one, so a field that a row does not list must equal its default.
// Many tests read twice into one object, which shows what a later reply overwrites and what it
// leaves. A trigger group that is missing keeps its old values, while users and courses are
// rewritten by every reply. The ten-minute paths depend on the config folder that initTestCase
// redirects before the tests run.
Q_DECLARE_METATYPE(QVariantMap)

class TestServerRecords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void triggers_data();
    void triggers();
    void triggersReminderKeepsTheGroup();

    void student_data();
    void student();
    void teacher();

    void course_data();
    void course();
    void teacherCourse();
    void classroomInfoRereadsTheVariant();
    void checkInfo_data();
    void checkInfo();
    void resetGivesADefaultRecord();

    void tenMinutes();
    void tenMinutesNames_data();
    void tenMinutesNames();

private:
    // Removes the folder when the test object is destroyed, so it lasts through all the tests.
    QTemporaryDir m_config;
};

void TestServerRecords::initTestCase()
{
    // When this fails, Qt Test runs none of the test functions, so no path is built on a folder
    // that does not exist.
    QVERIFY(m_config.isValid());
    // The resource folder of the ten-minute paths lies below it.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
}

// ---- triggers ---------------------------------------------------------------

void TestServerRecords::triggers_data()
{
    QTest::addColumn<QStringList>("texts"); // parsed in order into one record
    QTest::addColumn<QVariantMap>("expected"); // changes from the defaults

    // With no texts the parse loop does not run, so this row compares two untouched records and
    // shows that the defaults are stable.
    QTest::newRow("fresh record") << QStringList() << QVariantMap();
    QTest::newRow("empty object") << QStringList { "{}" } << QVariantMap();
    // A text that does not parse offers no groups, so everything keeps its default. Compare the
    // next row but one, where an empty group does change the fields.
    QTest::newRow("not JSON") << QStringList { "{\"network\":" } << QVariantMap();
    QTest::newRow("array") << QStringList { "[{\"network\":{}}]" } << QVariantMap();
    // The presence of the group is enough to rewrite all seven fields. Members that are missing
    // become false or 0 and do not keep the defaults: networkShow, for one, starts as true.
    QTest::newRow("empty network") << QStringList { R"({"network":{}})" }
                                   << QVariantMap { { "networkUpload", false },  { "networkShow", false },
                                                    { "networkZeroBad", false }, { "factorA", 0.0 },
                                                    { "factorB", 0.0 },          { "factorQ", 0.0 },
                                                    { "networkPeriod", 0 } };
    // A text where an object is expected reads like {}, so the outcome is that of the row above.
    // The ardMath group below treats this case differently.
    QTest::newRow("network of another type counts as empty")
        << QStringList { R"({"network":"on"})" }
        << QVariantMap { { "networkUpload", false }, { "networkShow", false }, { "networkZeroBad", false },
                         { "factorA", 0.0 },         { "factorB", 0.0 },       { "factorQ", 0.0 },
                         { "networkPeriod", 0 } };
    // show and zeroBad are true in the reply but not listed as changes, because true is their
    // default as well.
    QTest::newRow("full network")
        << QStringList { R"({"network":{"upload":false,"show":true,"zeroBad":true,"factorA":0.5,"factorB":1.5,
                                      "factorQ":4,"period":20}})" }
        << QVariantMap { { "networkUpload", false },
                         { "factorA", 0.5 },
                         { "factorB", 1.5 },
                         { "factorQ", 4.0 },
                         { "networkPeriod", 20 } };
    // No type is converted: the text "true" and the number 1 both read as false, and "0.5" reads
    // as 0. Only zeroBad has the right type, and its true equals the default. factorB and factorQ
    // are absent and read 0 too.
    QTest::newRow("wrong member types take the fallback") << QStringList {
        R"({"network":{"upload":"true","show":1,"zeroBad":true,"factorA":"0.5","period":{}}})"
    } << QVariantMap { { "networkUpload", false }, { "networkShow", false }, { "factorA", 0.0 },
                       { "factorB", 0.0 },         { "factorQ", 0.0 },       { "networkPeriod", 0 } };
    // Here the missing members take named fallbacks such as 25 and 30000, where the network group
    // uses plain zeros.
    QTest::newRow("lowMic with only the switch")
        << QStringList { R"({"lowMic":{"lowMicDetectEnable":true}})" }
        << QVariantMap { { "lowMicDetectEnable", true },
                         { "lowMicThreshold", 25 },
                         { "lowMicInterval", 30000 },
                         { "nonMicThreshold", 0 },
                         { "nonMicInterval", 60000 } };
    // "10" and true are no numbers, so the low-mic threshold and interval end at 25 and 30000.
    // Those are also the defaults, which is why the row lists only the two valid numbers.
    QTest::newRow("lowMic numbers as text fall back")
        << QStringList { R"({"lowMic":{"lowMicThreshold":"10","lowMicInterval":true,"nonMicThreshold":3,
                                     "nonMicInterval":9000}})" }
        << QVariantMap { { "nonMicThreshold", 3 }, { "nonMicInterval", 9000 } };
    // The first text moves the address away from its default, so that the return to it on the
    // second can be seen. An empty map means that every field is back at its default.
    QTest::newRow("empty email gives the contact address")
        << QStringList { R"({"email":{"teacherEmail":"x@y.invalid"}})", R"({"email":{}})" } << QVariantMap();
    QTest::newRow("empty teacherEmail text is kept") << QStringList { R"({"email":{"teacherEmail":""}})" }
                                                     << QVariantMap { { "teacherEmail", QString() } };
    // A group that is not an object leaves the earlier values alone, so "p" and "f" survive the
    // second text. The network group would have been emptied instead.
    QTest::newRow("ardMath as text is skipped")
        << QStringList { R"({"ardMath":{"popupUrl":"p","floatWinImgUrl":"f"}})", R"({"ardMath":"none"})" }
        << QVariantMap { { "popupUrl", "p" }, { "floatWinImgUrl", "f" } };
    // The second text names one member, and the other three must lose the "f", "b" and "i" of the
    // first, since a group is replaced as a whole and not merged.
    QTest::newRow("ardMath with only popupUrl")
        << QStringList { R"({"ardMath":{"popupUrl":"p","floatWinImgUrl":"f","buttonBannerUrl":"b",
                                      "popupImgUrl":"i"}})",
                         R"({"ardMath":{"popupUrl":"q"}})" }
        << QVariantMap { { "popupUrl", "q" } };
    // nsEnable becomes false although its default is true, because a missing member takes the
    // reader's fallback and not the value the record was built with.
    QTest::newRow("noise with only the Twirling strength")
        << QStringList { R"({"noise":{"noiseTwirlingConfig":-12.5}})" }
        << QVariantMap { { "noiseTwirlingConfig", -12.5 },
                         { "nsEnable", false },
                         { "noiseElevocConfig", 0.0 },
                         { "selectNoiseHandler", 0 } };
    // nsEnable is true in the reply but not listed, as that is its default. The whole number -3 is
    // read into a field that can also hold fractions.
    QTest::newRow("full noise")
        << QStringList { R"({"noise":{"selectNoiseHandler":2,"winTeacherShow":true,"winStudentShow":true,
                                    "nsEnable":true,"noiseTwirlingConfig":-3,"noiseElevocConfig":0.5}})" }
        << QVariantMap { { "selectNoiseHandler", 2 },
                         { "winTeacherShow", true },
                         { "winStudentShow", true },
                         { "noiseTwirlingConfig", -3.0 },
                         { "noiseElevocConfig", 0.5 } };
    // Groups are independent of each other: the second text holds only preview, so the three guide
    // fields stay as the first text set them.
    QTest::newRow("a later reply without a group keeps it")
        << QStringList { R"({"guide":{"show":true,"video":"v","play":"p"}})", R"({"preview":{"show":true}})" }
        << QVariantMap {
               { "guideShow", true }, { "guideVideo", "v" }, { "guidePlay", "p" }, { "previewShow", true }
           };
    // guide comes again with only play, so show and video fall back to their defaults and do not
    // stay at true and "v".
    QTest::newRow("a later reply with the group overwrites it all")
        << QStringList { R"({"guide":{"show":true,"video":"v","play":"p"}})", R"({"guide":{"play":"q"}})" }
        << QVariantMap { { "guidePlay", "q" } };
    // An unknown group is ignored and does not disturb its neighbours. The two intervals keep
    // fractions, so 1.25 is not cut to 1.
    QTest::newRow("the other groups")
        << QStringList { R"({"interactiveGames":{"winInteractive":true,"winGame":true},
                          "dataCollection":{"netMachine":true,"videoQuality":true,"netMachineInterval":1.25,
                                            "videoQualityInterval":7},
                          "othersMicVolume":{"upStageMicVolume":80},"unknown":{"x":1}})" }
        << QVariantMap { { "winInteractive", true },     { "winGame", true },
                         { "netMachine", true },         { "videoQuality", true },
                         { "netMachineInterval", 1.25 }, { "videoQualityInterval", 7.0 },
                         { "upStageMicVolume", 80 } };
    // 1e12 does not fit an int, so upStageMicVolume ends at its default. Numbers in range lose
    // their fraction toward zero: -3.9 becomes -3 and 2.7 becomes 2. factorA falls back to 0 for
    // 1e300.
    QTest::newRow("numbers beyond int fall back")
        << QStringList { R"({"othersMicVolume":{"upStageMicVolume":1e12,"downStageMicVolume":-3.9},
                          "network":{"factorA":1e300,"period":2.7}})" }
        << QVariantMap { { "downStageMicVolume", -3 }, { "networkUpload", false }, { "networkShow", false },
                         { "networkZeroBad", false },  { "factorA", 0.0 },         { "factorB", 0.0 },
                         { "factorQ", 0.0 },           { "networkPeriod", 2 } };
}

// All texts of a row go into the same record, which is what lets a row show how a later reply acts
// on an earlier one.
void TestServerRecords::triggers()
{
    QFETCH(QStringList, texts);
    QFETCH(QVariantMap, expected);
    ZorvanServerTriggers record;
    for (const QString &text : texts)
        record.fromJson(text);
    QVERIFY(sameFields(toMap(record), toMap(ZorvanServerTriggers()), expected));
}

void TestServerRecords::triggersReminderKeepsTheGroup()
{
    const ZorvanServerTriggers fresh;
    QCOMPARE(fresh.teacherEmail, QString::fromLatin1(ZorvanServerTriggers::DefaultTeacherEmail));
    QVERIFY(fresh.reminder.isEmpty());

    ZorvanServerTriggers record;
    // The group is not split into fields but written back as one JSON text, so members the record
    // knows nothing about survive. Parsing it again keeps the checks independent of member order
    // and spacing.
    record.fromJson(R"({"reminder":{"beforeClass":15,"text":"soon"}})");
    const QJsonDocument reminder = QJsonDocument::fromJson(record.reminder.toUtf8());
    QCOMPARE(reminder.object().value("beforeClass").toInt(), 15);
    QCOMPARE(reminder.object().value("text").toString(), QString("soon"));
    // Compact JSON would have no line breaks, so this tells the two output forms apart.
    QVERIFY2(record.reminder.contains('\n'), "indented JSON text");

    // With an array in place of the object, the 15 and "soon" of the first reply must not remain.
    record.fromJson(R"({"reminder":[1,2]})");
    QCOMPARE(QJsonDocument::fromJson(record.reminder.toUtf8()).object(), QJsonObject());
}

// ---- users ------------------------------------------------------------------

void TestServerRecords::student_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QVariantMap>("expected"); // changes from a fresh student

    // A fresh student is born in 1970, but a reply without a date reads 0 for all three parts, so
    // nearly every row has to list them.
    const QVariantMap zeroDate { { "birthYear", 0 }, { "birthMonth", 0 }, { "birthDay", 0 } };
    // The userId inside studentInfo lands in studentUserId, and the record's own userId stays out
    // of it. The day comes as the text "15" under the key birthday, while year and month are
    // numbers.
    QTest::newRow("full reply") << R"({"selfTestUrl":"s","rankLevelUrl":"r","vipInfo":"v",
               "studentInfo":{"userId":77,"age":7,"level":2,"campRemain":1,"mainRemain":20,"interestRemain":3,
                              "isNew":true,"birthYear":2018,"birthMonth":5,"birthday":"15","nickName":"Mia"}})"
                                << QVariantMap { { "selfTestUrl", "s" },
                                                 { "rankLevelUrl", "r" },
                                                 { "vipInfo", "v" },
                                                 { "studentUserId", 77 },
                                                 { "age", 7 },
                                                 { "level", 2 },
                                                 { "campRemain", 1 },
                                                 { "mainRemain", 20 },
                                                 { "interestRemain", 3 },
                                                 { "isNew", true },
                                                 { "birthYear", 2018 },
                                                 { "birthMonth", 5 },
                                                 { "birthDay", 15 },
                                                 { "nickName", "Mia" } };
    // The day is read from a text only, so the number 15 gives 0, while year and month are taken
    // as numbers in the same reply.
    QTest::newRow("birthday as a number reads 0")
        << R"({"studentInfo":{"birthYear":2018,"birthMonth":5,"birthday":15}})"
        << QVariantMap { { "birthYear", 2018 }, { "birthMonth", 5 }, { "birthDay", 0 } };
    QTest::newRow("birthday text that is no number reads 0")
        << R"({"studentInfo":{"birthday":"fifteen"}})" << zeroDate;
    // The three top-level texts do not depend on studentInfo, so they are read even when it is
    // missing.
    QVariantMap noInfo = zeroDate;
    noInfo.insert({ { "selfTestUrl", "s" }, { "rankLevelUrl", "r" }, { "vipInfo", "v" } });
    QTest::newRow("no studentInfo keeps the top level")
        << R"({"selfTestUrl":"s","rankLevelUrl":"r","vipInfo":"v"})" << noInfo;
    QTest::newRow("studentInfo of another type") << R"({"studentInfo":[1,2,3]})" << zeroDate;
    // Neither the text "7" for age nor the number 12 for nickName is converted. An object in
    // vipInfo is not turned into a text either, and null for level reads 0.
    QVariantMap wrongTypes = zeroDate;
    wrongTypes.insert("level", 0);
    QTest::newRow("wrong member types") << R"({"selfTestUrl":{},"rankLevelUrl":5,"vipInfo":{"level":1},
               "studentInfo":{"age":"7","isNew":"yes","nickName":12,"userId":true,"level":null}})"
                                        << wrongTypes;
    // A reply that does not parse still rewrites the student, so the age 9 and the name "Old" of
    // the first reply are gone. The triggers record keeps its values in that case.
    QTest::newRow("not JSON") << "<html>" << zeroDate;
}

void TestServerRecords::student()
{
    QFETCH(QString, reply);
    QFETCH(QVariantMap, expected);
    ZorvanStudent fresh;
    QCOMPARE(fresh.userId, 0);
    QCOMPARE(fresh.birthYear, 1970);

    // A first reply fills everything; the second must overwrite all of it.
    ZorvanStudent student;
    student.userId = 5; // from the sign-in answer: never touched by the reader
    // This reply carries a userId of 1, so the test would notice if it reached the 5 set above.
    student.fromJson(
        R"({"selfTestUrl":"old","studentInfo":{"age":9,"nickName":"Old","isNew":true,"userId":1}})");
    student.fromJson(reply);
    // The reply is kept word for word, whether or not it parsed.
    QCOMPARE(student.userInfo, reply);
    QVariantMap base = toMap(fresh);
    // The expected state is a fresh student plus the id from the sign-in, which neither reply may
    // change.
    base.insert("userId", 5);
    QVERIFY(sameFields(toMap(student), base, expected));
}

void TestServerRecords::teacher()
{
    ZorvanTeacher teacher;
    teacher.fromJson(R"({"name":"Ms Lee","teacherStatus":3})");
    QCOMPARE(teacher.name, QString("Ms Lee"));
    QCOMPARE(teacher.teacherStatus, 3);
    // The second reply has a name of the wrong type and no status, so both fields must be emptied
    // and not keep "Ms Lee" and 3.
    teacher.fromJson(R"({"name":7})");
    QCOMPARE(teacher.name, QString());
    QCOMPARE(teacher.teacherStatus, 0);
    QCOMPARE(teacher.userInfo, QString(R"({"name":7})"));

    // Deleted through the base pointer, as the data center does.
    QScopedPointer<ZorvanUser> user(new ZorvanTeacher);
    // The call goes through the base type and must reach the teacher's own reader, or name would
    // stay empty.
    user->fromJson(R"({"name":"X"})");
    QCOMPARE(static_cast<ZorvanTeacher *>(user.data())->name, QString("X"));
}

// ---- courses ----------------------------------------------------------------

void TestServerRecords::course_data()
{
    QTest::addColumn<QString>("kind"); // "base", "student" or "ai"
    QTest::addColumn<QString>("object");
    QTest::addColumn<QVariantMap>("expected"); // changes from a fresh record of the kind

    // The description joins level, real unit and lesson as 3-5-2. The 4 of unit has no part in it.
    QTest::newRow("description built from level, real unit and lesson")
        << "base"
        << R"({"level":3,"real_unit":5,"lesson":2,"unit":4})"
        << QVariantMap { { "level", 3 },
                         { "realUnit", 5 },
                         { "lesson", 2 },
                         { "unit", 4 },
                         { "courseTypeDesc", "3-5-2" } };
    // A description in the reply wins over the "3-5-2" that the same numbers would give.
    QTest::newRow("description given")
        << "base"
        << R"({"level":3,"real_unit":5,"lesson":2,"course_type_desc":"Trial"})"
        << QVariantMap { { "level", 3 }, { "realUnit", 5 }, { "lesson", 2 }, { "courseTypeDesc", "Trial" } };
    // The times are too large for 32 bits and need qint64. The .9 is cut off, not rounded up.
    // Level, real unit and lesson are absent, so the description is built from zeros.
    QTest::newRow("times with a fraction are cut")
        << "base"
        << R"({"class_start_time":1767254400000.9,"class_end_time":1767255900000,"course_id":"c1",
                         "topic":"Colours","course_type":1})"
        << QVariantMap { { "startTime", qint64(1767254400000) },
                         { "endTime", qint64(1767255900000) },
                         { "courseId", "c1" },
                         { "topic", "Colours" },
                         { "courseType", 1 },
                         { "courseTypeDesc", "0-0-0" } };
    // Numbers given as text are not converted, so level reads 0 and not 3. A description that is
    // an object counts as missing, which again gives "0-0-0".
    QTest::newRow("wrong types read empty")
        << "base"
        << R"({"class_start_time":"1767254400000","course_id":12,"level":"3","topic":["a"],
                         "course_type_desc":{}})"
        << QVariantMap { { "courseTypeDesc", "0-0-0" } };
    // Two keys are stored under other names: certificate sets certificateAvailable, and lock sets
    // locked.
    QTest::newRow("student keys")
        << "student"
        << R"({"evaluated":true,"certificate":true,"lock":true,"type":2,"teacher_id":31,
                            "browseCourseType":4})"
        << QVariantMap { { "evaluated", true },        { "certificateAvailable", true },
                         { "locked", true },           { "type", 2 },
                         { "teacherId", 31 },          { "browseCourseType", 4 },
                         { "courseTypeDesc", "0-0-0" } };
    // The first object in course() sets lock to true and type to 9, so this row shows that missing
    // keys bring both back to their defaults.
    QTest::newRow("student lock and type absent")
        << "student"
        << R"({"evaluated":true})" << QVariantMap { { "evaluated", true }, { "courseTypeDesc", "0-0-0" } };
    // The AI record has its own keys on top of the base ones. unlock_time loses its .5 in the same
    // way as the class times.
    QTest::newRow("ai keys")
        << "ai"
        << R"({"course_type":15,"course_label":"AI","teacher_name":"Ava","teacher_pic_url":"p",
                       "unlock_time":1767254400000.5,"course_status":1,"lock":true})"
        << QVariantMap { { "courseType", 15 },
                         { "courseLabel", "AI" },
                         { "teacherName", "Ava" },
                         { "teacherPicUrl", "p" },
                         { "unlockTime", qint64(1767254400000) },
                         { "courseStatus", 1 },
                         { "locked", true },
                         { "courseTypeDesc", "0-0-0" } };
    // An array has no members to read, so all the old values go, but the description is still
    // built. That is why "0-0-0" is listed even here.
    QTest::newRow("not an object") << "ai"
                                   << R"(["course_type",15])"
                                   << QVariantMap { { "courseTypeDesc", "0-0-0" } };
}

void TestServerRecords::course()
{
    QFETCH(QString, kind);
    QFETCH(QString, object);
    // The kind picks the record type to compare, since each one has its own fields and so its own
    // toMap result.
    QFETCH(QVariantMap, expected);
    // A first full object, so that the second read must overwrite everything.
    const QString first = R"({"course_type":9,"level":9,"real_unit":9,"lesson":9,"unit":9,"course_id":"old",
        "topic":"old","class_start_time":5,"class_end_time":6,"course_type_desc":"old","evaluated":true,
        "certificate":true,"lock":true,"type":9,"teacher_id":9,"browseCourseType":9,"course_label":"old",
        "teacher_name":"old","teacher_pic_url":"old","unlock_time":9,"course_status":9})";
    if (kind == "base") {
        ZorvanCourse course;
        course.fromJson(first);
        course.fromJson(object);
        QVERIFY(sameFields(toMap(course), toMap(ZorvanCourse()), expected));
        // The raw object must be that of the second read alone, without keys left over from the
        // first.
        QCOMPARE(course.rawJson, QJsonDocument::fromJson(object.toUtf8()).object());
    } else if (kind == "student") {
        ZorvanStudentCourse course;
        course.fromJson(first);
        course.fromJson(object);
        QVERIFY(sameFields(toMap(course), toMap(ZorvanStudentCourse()), expected));
    } else {
        // Held through the base type, so fromJson has to dispatch to the AI reader. The cast back
        // is valid because the object was built as that type.
        QSharedPointer<ZorvanCourse> course(new ZorvanStudentAiCourse);
        course->fromJson(first);
        course->fromJson(object);
        QVERIFY(sameFields(toMap(*course.staticCast<ZorvanStudentAiCourse>()), toMap(ZorvanStudentAiCourse()),
                           expected));
    }
}

void TestServerRecords::teacherCourse()
{
    ZorvanTeacherCourse course;
    // The teacher arrives as JSON text inside a string and needs a second parse, while the
    // students are plain objects. Ages are texts in both.
    course.fromJson(
        R"({"level":2,"teacher":"{\"teacher_id\":8,\"name\":\"Ms Lee\",\"head_img_url\":\"h\",\"age\":\"30\"}",
        "student_list":[{"student_id":1,"teacher_id":8,"name":"Mia","age":"7"},{"teacher_id":9,"name":"Tom"},
                        "not an object"]})");
    QCOMPARE(course.level, 2);
    QCOMPARE(course.teacher.id, 8);
    QCOMPARE(course.teacher.name, QString("Ms Lee"));
    QCOMPARE(course.teacher.headImgUrl, QString("h"));
    QCOMPARE(course.teacher.age, QString("30"));
    // The entry that is no object still takes a place in the list, as a student with an empty
    // name, so positions match the reply.
    QCOMPARE(course.students.size(), 3);
    QCOMPARE(course.students[0].id, 1); // student_id wins over teacher_id
    // Without a student_id the teacher_id is used as the id.
    QCOMPARE(course.students[1].id, 9);
    QCOMPARE(course.students[2].name, QString());

    // The teacher as an object instead of a JSON text.
    course.fromJson(R"({"teacher":{"teacher_id":8,"name":"Ms Lee"}})");
    // Only a text is parsed for the teacher, so an object empties the record. The missing
    // student_list likewise clears the three earlier students.
    QCOMPARE(course.teacher.id, 0);
    QCOMPARE(course.teacher.name, QString());
    QVERIFY(course.students.isEmpty());
}

void TestServerRecords::classroomInfoRereadsTheVariant()
{
    const QString reply
        = R"({"classroom":{"course_id":"cls-1","course_type":1,"level":1,"real_unit":2,"lesson":3,
        "class_start_time":100,"lock":true},
        "tag":"demo","gameConfigFlag":true,
        "courseware":{"version":"cw-1","md5":"AB12","urls":[{"url":"u1","frequency":10,"minSpeed":50},{"url":"u2"}]},
        "code":{"codeVersion":"code-2","md5":"cd34","urls":[{"url":"c1"}]},
        "resourceList":[{"pasterId":1001,"md5":"EE","urls":[{"url":"p"}]},{"md5":"ff"}]})";
    ZorvanStudentCourse course;
    course.ReadClassroomInfo(reply);
    QCOMPARE(course.courseId, QString("cls-1"));
    QCOMPARE(course.startTime, qint64(100));
    // locked belongs to the student record and not to the base, so this shows that the classroom
    // object goes through the student's own reader.
    QVERIFY(course.locked);
    QCOMPARE(course.tag, QString("demo"));
    QVERIFY(course.gameConfigFlag);
    QCOMPARE(course.coursewareVersion, QString("cw-1"));
    // Checksums are stored in lower case whatever the reply uses: "AB12" becomes "ab12", and the
    // paster's "EE" becomes "ee".
    QCOMPARE(course.coursewareSource.md5, QString("ab12"));
    QCOMPARE(course.coursewareSource.urls.size(), 2);
    QCOMPARE(course.coursewareSource.urls[0].minSpeed, 50);
    // The second url has no frequency and reads 0. It does not take over the 10 of the first.
    QCOMPARE(course.coursewareSource.urls[1].frequency, 0);
    QCOMPARE(course.codeVersion, QString("code-2"));
    QCOMPARE(course.codeSource.md5, QString("cd34"));
    QCOMPARE(course.pasters.size(), 2);
    QCOMPARE(course.pasters[0].pasterId, 1001);
    QCOMPARE(course.pasters[0].source.md5, QString("ee"));
    QCOMPARE(course.pasters[1].pasterId, 0); // missing: 0, not the constructor's 1000
    QCOMPARE(ZorvanPaster().pasterId, 1000);

    // Without `classroom` every base field is emptied, the courseware part still read.
    course.ReadClassroomInfo(R"({"tag":"t2","courseware":{"version":"cw-2"}})");
    QCOMPARE(course.courseId, QString());
    QCOMPARE(course.startTime, qint64(0));
    QCOMPARE(course.level, 0);
    QVERIFY(!course.locked);
    QCOMPARE(course.tag, QString("t2"));
    QCOMPARE(course.coursewareVersion, QString("cw-2"));
    // The new courseware object has only a version, so the old urls must go. The code, paster and
    // flag checks that follow show the same for parts missing from the reply altogether.
    QVERIFY(course.coursewareSource.urls.isEmpty());
    QVERIFY(course.codeSource.md5.isEmpty());
    QVERIFY(course.pasters.isEmpty());
    QVERIFY(!course.gameConfigFlag);
}

void TestServerRecords::checkInfo_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("coursewareRules");
    QTest::addColumn<int>("codeRules");

    // checkInfo is a string that itself holds a JSON array, hence the escaped quotes. The two
    // groups fill separate lists, here with one rule and two.
    QTest::newRow("both arrays")
        << R"({"versionBo":{"checkInfo":"[{\"file_path\":\"/a.js\",\"md5\":\"00\"}]"},
               "codeVersionBo":{"checkInfo":"[{\"file_path\":\"/b\",\"md5\":\"1\"},{\"file_path\":\"/c\",\"md5\":\"2\"}]"}})"
        << 1 << 2;
    // The inner text parses but is an object, and only an array yields rules, so the single entry
    // does not count as one.
    QTest::newRow("checkInfo holding an object")
        << R"({"versionBo":{"checkInfo":"{\"file_path\":\"/a.js\"}"},"codeVersionBo":{"checkInfo":"[]"}})"
        << 0 << 0;
    QTest::newRow("checkInfo as a JSON array, not a text")
        << R"({"versionBo":{"checkInfo":[{"file_path":"/a.js","md5":"00"}]}})" << 0 << 0;
    QTest::newRow("groups missing") << "{}" << 0 << 0;
    // The outer reply is valid and only the inner text is cut off. Nothing is taken from the part
    // before the cut.
    QTest::newRow("truncated checkInfo") << R"({"versionBo":{"checkInfo":"[{\"file_path\":"}})" << 0 << 0;
}

void TestServerRecords::checkInfo()
{
    QFETCH(QString, reply);
    QFETCH(int, coursewareRules);
    QFETCH(int, codeRules);
    ZorvanCourse course;
    // Reads three entries per group first, so a later reply with fewer or none has to replace
    // them; appending would give a count above the expected one.
    course.ReadCheckInfo(
        R"({"versionBo":{"checkInfo":"[{},{},{}]"},"codeVersionBo":{"checkInfo":"[{},{},{}]"}})");
    course.ReadCheckInfo(reply);
    QCOMPARE(course.coursewareRules.size(), coursewareRules);
    QCOMPARE(course.codeRules.size(), codeRules);
}

void TestServerRecords::resetGivesADefaultRecord()
{
    ZorvanStudentCourse course;
    course.fromJson(R"({"course_type":1,"level":3,"course_id":"x","class_start_time":9,"evaluated":true})");
    course.ReadCoursewareInfo(
        R"({"tag":"t","courseware":{"md5":"a","urls":[{"url":"u"}]},"resourceList":[{}]})");
    course.ReadCheckInfo(R"({"versionBo":{"checkInfo":"[{}]"}})");
    // Set by hand, because the JSON key of this name fills certificateAvailable in a student
    // record.
    course.certificate = true;
    course.Reset();
    // Copying into the base type drops the student's part, so the comparison covers just the
    // fields that Reset is expected to restore.
    const ZorvanCourse copy = course;
    QVERIFY(sameFields(toMap(copy), toMap(ZorvanCourse()), QVariantMap()));
    QVERIFY(copy.rawJson.isEmpty());
    QVERIFY(course.evaluated); // the variant's own fields are not the base record's
}

// ---- ten-minute material ----------------------------------------------------

void TestServerRecords::tenMinutes()
{
    Zorvan10MinutesInfo info;
    // The packages come in the order b, a, and both stages share a name, so the checks below can
    // tell sorting and replacing from plain reply order.
    const QString reply
        = R"({"packages":[{"name":"b","md5":"2","urls":[{"url":"ub"}],"checkFlag":1,"checkMd5":"cb"},
                                           {"name":"a","md5":"1","urls":[{"url":"ua"}],"checkFlag":"1"}],
                              "stage":[{"name":"s","md5":"9"},{"name":"s","md5":"8","checkFlag":true}]})";
    info.fromJson(reply);
    QCOMPARE(info.reply, reply);
    // The keys come out sorted by name, not in the order of the reply.
    QCOMPARE(info.packages.keys(), (QStringList { "a", "b" }));
    const DownloadInfo b = info.packages.value("b");
    // Both paths derive from the name: "b" is saved as b.zip and extracted to the folder b, side
    // by side under the resource root.
    QCOMPARE(b.savePath, ResourceRootPath() + "b.zip");
    QCOMPARE(b.extractPath, ResourceRootPath() + "b");
    QVERIFY(b.checkFlag);
    QCOMPARE(b.checkMd5, QString("cb"));
    QVERIFY(b.checkRules.isEmpty());
    QVERIFY(!info.packages.value("a").checkFlag); // only the number 1 sets it
    QCOMPARE(info.stages.size(), 1);
    QCOMPARE(info.stages.value("s").source.md5, QString("8")); // a later name replaces
    // true does not set the flag either, so neither a text nor a boolean stands in for the number.
    QVERIFY(!info.stages.value("s").checkFlag);

    const DownloadResource packages = info.GetPackagesResource();
    // The key joins the checksums with underscores in name order, so a's 1 comes before b's 2. It
    // changes when a checksum does, but not when the server merely reorders its list.
    QCOMPARE(packages.resourceKey, QString("1_2"));
    QCOMPARE(int(packages.resourceType), 3);
    QCOMPARE(packages.downloadInfos.size(), 2);
    QCOMPARE(packages.downloadInfos[0].source.md5, QString("1"));
    QVERIFY(packages.needExtract);
    QVERIFY(packages.cleanBeforeExtract);
    QVERIFY(packages.needRecord);
    QVERIFY(!packages.continueOnExtractError);
    const DownloadResource stages = info.GetStagesResource();
    // A single entry gives its checksum without an underscore. It is 8 because the second stage
    // named "s" replaced the first.
    QCOMPARE(stages.resourceKey, QString("8"));
    QCOMPARE(int(stages.resourceType), 4);

    // A reply without the arrays empties both maps.
    info.fromJson("{}");
    QVERIFY(info.packages.isEmpty());
    QVERIFY(info.stages.isEmpty());
    // With no entries there is nothing to join, so the key is empty.
    QCOMPARE(info.GetPackagesResource().resourceKey, QString());
}

void TestServerRecords::tenMinutesNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "wordmatch" << true;
    // Dots are allowed inside a name, while the rows below reject a name that is just "." or "..",
    // since those mean a folder.
    QTest::newRow("dots, dashes and underscores") << "stage-a_1.v2" << true;
    // Letters are not limited to ASCII, so a name in Chinese characters is accepted.
    QTest::newRow("letters of other scripts") << QString::fromUtf8("单词") << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("parent path") << "../../.bashrc" << false;
    QTest::newRow("slash") << "a/b" << false;
    // A backslash is refused just like a slash, as it separates folders on Windows.
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("absolute") << "/etc" << false;
    QTest::newRow("space") << "a b" << false;
    QTest::newRow("tilde") << "~" << false;
}

void TestServerRecords::tenMinutesNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    // Tests the rule by itself first. The rest of the function shows that fromJson applies it to
    // packages and stages.
    QCOMPARE(Zorvan10MinutesInfo::IsSafeName(name), accepted);

    QJsonObject entry { { "name", name }, { "md5", "m" } };
    QJsonObject good { { "name", "good" }, { "md5", "g" } };
    Zorvan10MinutesInfo info;
    // The reply is built by the JSON writer and not pasted together, so that a name with a
    // backslash is escaped and reaches the reader as given.
    info.fromJson(QString::fromUtf8(QJsonDocument(QJsonObject { { "packages", QJsonArray { entry, good } },
                                                                { "stage", QJsonArray { entry } } })
                                        .toJson()));
    QCOMPARE(info.packages.contains(name), accepted);
    QVERIFY(info.packages.contains("good")); // a skipped entry does not stop the others
    // The stage list holds just the name under test, so its size is 1 or 0, whereas packages also
    // has the good entry.
    QCOMPARE(info.stages.size(), accepted ? 1 : 0);
    for (const DownloadInfo &d : info.packages)
        QVERIFY(d.extractPath.startsWith(ResourceRootPath()));
}

QTEST_GUILESS_MAIN(TestServerRecords)
#include "tst_serverrecords.moc"
