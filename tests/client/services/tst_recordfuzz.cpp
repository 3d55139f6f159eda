// Every server record reader on malformed input: truncated, byte-mutated and
// type-mutated copies of the school server's demo replies and of small
// fixtures, and texts nested around and beyond the parser's limit. The
// readers must neither crash nor let a ten-minute entry name a folder
// outside the resource folder.

#include "DownloadManager/CoursewarePackage.h"
#include "DownloadManager/DownloadSource.h"
#include "services/Zorvan10MinutesInfo.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanServerTriggers.h"
#include "services/ZorvanStudent.h"
#include "services/ZorvanStudentAiCourse.h"
#include "services/ZorvanStudentClassSchedule.h"
#include "services/ZorvanTeacher.h"
#include "services/ZorvanTeacherClassSchedule.h"
#include "services/ZorvanTeacherCourse.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <random>

namespace {

// The eight seed files come first, then three small inline replies, so a full set has 11 entries.
// A file that cannot be opened is left out here, and malformedReplies demands at least 8 entries.
QList<QByteArray> fixtures()
{
    QList<QByteArray> out;
    const QDir seed(QStringLiteral(SCHOOLSERVER_SEED_DATA));
    const QStringList names { "timetable.json",
                              "stagetests.json",
                              "triggers.json",
                              "userinfo.json",
                              "tenminutes.json",
                              "classroom/info.json",
                              "courseware/resource.json",
                              "courseware/checkinfo.json" };
    for (const QString &name : names) {
        QFile file(seed.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            out << file.readAll();
    }
    out << R"({"result":{"studentHost":"h","studentStaticHost":"s","deviceConfig":{"a":1},"dnsServers":["a","b"],
               "studentAutoLogin":true}})"
        << R"({"userId":1,"passToken":"t","serviceToken":"s"})"
        << R"({"courses":[{"course_id":"T1","teacher":"{\"teacher_id\":5,\"name\":\"n\"}",
                           "student_list":[{"student_id":9,"age":"7"}]}]})";
    return out;
}

// A value of a JSON type chosen to differ from what readers expect.
QJsonValue otherValue(std::mt19937 &random)
{
    switch (random() % 10) {
    case 0:
        return QJsonObject { { "x", 1 } };
    case 1:
        return QJsonArray { 1, "a", QJsonObject() };
    case 2:
        // A text that climbs out of a folder, for members that end up in paths.
        return QString("../../x");
    case 3:
        return 1e300;
    case 4:
        // One below the smallest 32-bit int, so a reader that narrows to int meets a value just
        // out of range.
        return -2147483649.0;
    case 5:
        return 3.75;
    case 6:
        return true;
    case 7:
        return QJsonValue(QJsonValue::Null);
    case 8:
        return QString();
    default:
        return QString("12");
    }
}

// Replaces the value itself about one time in six, otherwise descends into roughly a third of its
// members. Below depth 12 the value is always replaced, which bounds the recursion.
QJsonValue mutateValue(const QJsonValue &value, std::mt19937 &random, int depth)
{
    if (random() % 6 == 0 || depth > 12)
        return otherValue(random);
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        // Writing through the iterator changes the local copy, so the caller's value stays as it
        // was.
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (random() % 3 == 0)
                it.value() = mutateValue(it.value(), random, depth + 1);
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i) {
            if (random() % 3 == 0)
                array[i] = mutateValue(array[i], random, depth + 1);
        }
        return array;
    }
    return value;
}

// Overwrites one to four bytes in place, so the length stays the same. Two edits may hit the same
// position, and an empty text comes back unchanged.
QByteArray mutateBytes(QByteArray text, std::mt19937 &random)
{
    // Mostly JSON punctuation and digits, so that edits tend to hit the structure. The byte 0xff
    // never occurs in valid UTF-8.
    static const char alphabet[] = "{}[]\":,.-+e0123456789az\\ \x01\xff";
    const int edits = 1 + int(random() % 4);
    // The size less one leaves out the terminating zero of the literal.
    for (int i = 0; i < edits && !text.isEmpty(); ++i)
        text[int(random() % uint(text.size()))] = alphabet[random() % (sizeof(alphabet) - 1)];
    return text;
}

} // namespace

// Both tests push their texts through feed. It builds fresh records for each text but reuses the
// two data centers, so these also meet a malformed reply on top of whatever the previous one left.
class TestRecordFuzz : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void malformedReplies();
    void deepNesting();

private:
    void feed(const QString &text);

    // Declared before the data centers, so it is destroyed after them and the folder still exists
    // while they shut down.
    QTemporaryDir m_config;
    QScopedPointer<ZorvanDataCenter> m_student;
    QScopedPointer<ZorvanDataCenter> m_teacher;
    int m_fed = 0;
};

// The environment variable has to be set before the data centers are built, so that a config path
// looked up in their constructors already lies in the temporary folder.
void TestRecordFuzz::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    m_student.reset(new ZorvanDataCenter(1));
    m_teacher.reset(new ZorvanDataCenter(0));
}

// Most results are dropped, because surviving the call is what is tested. A failed QVERIFY2
// returns from this function only, so callers must ask currentTestFailed before they go on.
void TestRecordFuzz::feed(const QString &text)
{
    ++m_fed;
    ZorvanServerTriggers triggers;
    triggers.fromJson(text);
    ZorvanStudent student;
    student.fromJson(text);
    ZorvanTeacher teacher;
    teacher.fromJson(text);

    // Each course kind through all of its readers; the text stands for a
    // course object and for the classroom, courseware and check replies.
    const QList<QSharedPointer<ZorvanCourse>> courses {
        QSharedPointer<ZorvanCourse>(new ZorvanCourse), QSharedPointer<ZorvanCourse>(new ZorvanStudentCourse),
        QSharedPointer<ZorvanCourse>(new ZorvanStudentAiCourse),
        QSharedPointer<ZorvanCourse>(new ZorvanTeacherCourse)
    };
    for (const QSharedPointer<ZorvanCourse> &course : courses) {
        course->fromJson(text);
        course->ReadClassroomInfo(text);
        course->ReadCoursewareInfo(text);
        course->ReadCheckInfo(text);
        // Called before Reset, while the fields still hold what the malformed text left in them.
        CoursewareFolderPath(*course);
        course->Reset();
    }

    ZorvanStudentClassSchedule studentSchedule;
    studentSchedule.fromJson(text);
    studentSchedule.GetCourseList();
    // Level and phase come from the text just parsed, so the lookup also has to cope with values
    // outside the usual range.
    studentSchedule.GetPhaseCourseList(studentSchedule.GetCurrentLevel(), studentSchedule.GetCurrentPhase());
    studentSchedule.GetIntensivePhaseCourseList(1, 1);
    ZorvanTeacherClassSchedule teacherSchedule;
    teacherSchedule.fromJson(text);

    Zorvan10MinutesInfo tenMinutes;
    tenMinutes.fromJson(text);
    // cleanPath drops a trailing slash, so it is added again. Without it a sibling such as
    // "/res-old" would pass as lying inside "/res".
    const QString root = QDir::cleanPath(ResourceRootPath()) + "/";
    for (const DownloadInfo &info : tenMinutes.packages.values() + tenMinutes.stages.values()) {
        // cleanPath resolves ".." first: "/res/../x" becomes "/x" and fails the prefix test,
        // although the raw text starts with the root.
        QVERIFY2(QDir::cleanPath(info.extractPath).startsWith(root), qPrintable(info.extractPath));
        QVERIFY2(QDir::cleanPath(info.savePath).startsWith(root), qPrintable(info.savePath));
    }
    tenMinutes.GetPackagesResource();
    tenMinutes.GetStagesResource();

    DownloadSource source;
    source.fromJson(text);

    for (ZorvanDataCenter *center : { m_student.data(), m_teacher.data() }) {
        center->SetAppHostConfig(text);
        center->SetUserLoginInfo(text);
        center->SetUserInfo(text);
        center->SetServerTriggers(text);
        center->SetClassSchedule(text);
        center->GetCourseList();
    }
}

void TestRecordFuzz::malformedReplies()
{
    std::mt19937 random(20260101); // fixed: a failure can be replayed
    const QList<QByteArray> all = fixtures();
    QVERIFY(all.size() >= 8);
    for (const QByteArray &fixture : all) {
        // Truncated at about 60 points spread over the text.
        const int step = qMax(1, fixture.size() / 60);
        // A text of 3000 bytes is cut at 0, 50, 100 and so on; one below 120 bytes is cut at every
        // length. The complete text is not fed, and a cut may split a UTF-8 character.
        for (int length = 0; length < fixture.size(); length += step) {
            feed(QString::fromUtf8(fixture.left(length)));
            if (QTest::currentTestFailed())
                return;
        }
        for (int round = 0; round < 150; ++round) {
            feed(QString::fromUtf8(mutateBytes(fixture, random)));
            // When the root itself is replaced by something that is no object, toObject turns it
            // into an empty one and the fed text is "{}".
            const QJsonValue mutated = mutateValue(QJsonDocument::fromJson(fixture).object(), random, 0);
            feed(QString::fromUtf8(QJsonDocument(mutated.toObject()).toJson()));
            if (QTest::currentTestFailed())
                return;
        }
    }
    qInfo("fed %d malformed replies", m_fed);
}

void TestRecordFuzz::deepNesting()
{
    // Around the parser's nesting limit and far beyond it, closed and open,
    // alone, as a member of every fixture and inside a JSON text that a
    // record reads from a string member.
    const auto arrays = [](int depth, bool closed) {
        return QByteArray(depth, '[') + (closed ? QByteArray(depth, ']') : QByteArray());
    };
    const auto objects = [](int depth, bool closed) {
        // Depth 2 gives {"a":{"a":1}} when closed and {"a":{"a":1 when open.
        return QByteArray(R"({"a":)").repeated(depth) + "1"
            + (closed ? QByteArray(depth, '}') : QByteArray());
    };
    // The counter runs on from the other test, so the report needs the difference.
    const int before = m_fed;
    QList<QByteArray> deep;
    // Qt's JSON parser gives up beyond 1024 levels. As a member the text sits one level deeper, so
    // 1023 and 1024 then reach 1024 and 1025.
    for (int depth : { 1000, 1023, 1024, 1025, 2000, 20000 }) {
        deep << arrays(depth, true) << arrays(depth, false) << objects(depth, true) << objects(depth, false);
    }
    for (const QByteArray &text : qAsConst(deep)) {
        feed(QString::fromUtf8(text));
        for (const QByteArray &fixture : fixtures()) {
            // The deep text goes in front of the fixture's own members: {"b":1} becomes
            // {"deep":[[]],"b":1}. A fixture that does not start with a brace has no place for a
            // member.
            if (fixture.startsWith('{'))
                feed(QString::fromUtf8("{\"deep\":" + text + "," + fixture.mid(1)));
        }
        QByteArray escaped = text;
        // With its quotes escaped the text stays inside the string, so the outer reply parses and
        // the depth shows only when the inner text is parsed. The deep texts hold no backslashes
        // that would need the same.
        escaped.replace('"', "\\\"");
        feed(QString::fromUtf8(R"({"courses":[{"course_id":"T1","teacher":")" + escaped + R"("}]})"));
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("fed %d deeply nested replies", m_fed - before);
}

QTEST_GUILESS_MAIN(TestRecordFuzz)
#include "tst_recordfuzz.moc"
