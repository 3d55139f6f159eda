// The analytics event model and the event catalogue: one table over every
// event class, and the JSON form of an event.
#include "TestApp.h"
#include "TestEnv.h"

#include "common/ClientSystemInfo.h"
#include "common/CommonAPI.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"
#include "services/analytics/KXActionRecordAdTipDisable.h"
#include "services/analytics/KXActionRecordAdTipShow.h"
#include "services/analytics/KXActionRecordArdmoorLink.h"
#include "services/analytics/KXActionRecordCefError.h"
#include "services/analytics/KXActionRecordClientCrash.h"
#include "services/analytics/KXActionRecordCommonData.h"
#include "services/analytics/KXActionRecordDownloadCourseware.h"
#include "services/analytics/KXActionRecordDroppedClass.h"
#include "services/analytics/KXActionRecordEndExercise.h"
#include "services/analytics/KXActionRecordEnterClass.h"
#include "services/analytics/KXActionRecordEnterOutline.h"
#include "services/analytics/KXActionRecordErrorInExercise.h"
#include "services/analytics/KXActionRecordExtractCourseware.h"
#include "services/analytics/KXActionRecordEyeProtection.h"
#include "services/analytics/KXActionRecordGotoReviewChoice.h"
#include "services/analytics/KXActionRecordGotoReviewTips.h"
#include "services/analytics/KXActionRecordHelp.h"
#include "services/analytics/KXActionRecordHttpRequestResult.h"
#include "services/analytics/KXActionRecordInstall.h"
#include "services/analytics/KXActionRecordJsonWriter.h"
#include "services/analytics/KXActionRecordLayoutState.h"
#include "services/analytics/KXActionRecordLeaveChannel.h"
#include "services/analytics/KXActionRecordLeaveClass.h"
#include "services/analytics/KXActionRecordLeavePreview.h"
#include "services/analytics/KXActionRecordLowMicDetected.h"
#include "services/analytics/KXActionRecordModelBase.h"
#include "services/analytics/KXActionRecordMuteStudentAV.h"
#include "services/analytics/KXActionRecordOfflineClass.h"
#include "services/analytics/KXActionRecordPing.h"
#include "services/analytics/KXActionRecordRegisterRate.h"
#include "services/analytics/KXActionRecordReloadCourselist.h"
#include "services/analytics/KXActionRecordRestartClass.h"
#include "services/analytics/KXActionRecordReviewQuestionFinished.h"
#include "services/analytics/KXActionRecordStartApp.h"
#include "services/analytics/KXActionRecordStartEnterClass.h"
#include "services/analytics/KXActionRecordStartExercise.h"
#include "services/analytics/KXActionRecordStartPreview.h"
#include "services/analytics/KXActionRecordStreamType.h"
#include "services/analytics/KXActionRecordUpdateChoice.h"
#include "services/analytics/KXActionRecordUpdateTip.h"
#include "services/analytics/KXActionRecordUserLogin.h"
#include "services/analytics/KXActionRecordUserRegister.h"
#include "services/analytics/KXActionRecordUserShortMsg.h"
#include "services/analytics/KXActionRecordWebInternal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {
using Factory = KXActionRecordModelBase *(*)();
// Makes a default-constructed event behind the base pointer. The signature is the same for every
// T, so make<T> fits the Factory column of the table. The caller owns the result; catalogue() puts
// it into a unique_ptr.
template<typename T> KXActionRecordModelBase *make()
{
    return new T;
}

// One data field as the catalogue writes it: "name type" or "name type (default)".
struct Field
{
    QString name;
    QString type;
    // Without the parentheses. Empty means that the catalogue names no default, and defaultOf()
    // then takes "", false or 0.
    QString defaultText;
};

// Cuts the text at the commas and each piece at single spaces: "source int (3)" gives name
// "source", type "int", default "3". Every piece needs at least a name and a type with exactly one
// space between them. Where the table breaks a string literal in mid-field, the space has to stand
// at one side of the break.
QList<Field> parseFields(const QString &text)
{
    QList<Field> fields;
    // An event without fields has the text "". Skipping empty parts gives an empty list for it,
    // instead of one empty part that has no words.at(1).
    for (const QString &part : text.split(',', Qt::SkipEmptyParts)) {
        const QStringList words = part.trimmed().split(' ');
        Field f { words.at(0), words.at(1), QString() };
        // Takes off the parentheses: "(client)" has 8 characters, so mid(1, 6) leaves "client". A
        // default can't contain a space or a comma, as both were used for splitting.
        if (words.size() > 2)
            f.defaultText = words.at(2).mid(1, words.at(2).size() - 2);
        fields.append(f);
    }
    return fields;
}

// The ids are compared with QMetaProperty::userType(). A type name that isn't listed here gives
// UnknownType, so a slip in the table fails its row and doesn't pass unseen.
int metaTypeOf(const QString &type)
{
    if (type == "QString")
        return QMetaType::QString;
    if (type == "bool")
        return QMetaType::Bool;
    if (type == "int")
        return QMetaType::Int;
    if (type == "qlonglong")
        return QMetaType::LongLong;
    if (type == "double")
        return QMetaType::Double;
    if (type == "float")
        return QMetaType::Float;
    return QMetaType::UnknownType;
}

// The start value as JSON: empty text, false, 0 unless the catalogue names one.
QJsonValue defaultOf(const Field &f)
{
    if (f.type == "QString")
        return f.defaultText;
    if (f.type == "bool")
        return f.defaultText == "true";
    // JSON has one kind of number, so int, qlonglong, double and float fields all start as a
    // double: "-1" becomes -1.0, no default becomes 0.0.
    return f.defaultText.isEmpty() ? 0.0 : f.defaultText.toDouble();
}

// A value other than the default, per type.
QVariant otherValue(const Field &f)
{
    // The field name makes each text different, so two swapped fields show up. The rest takes the
    // writer through quotes, a backslash, control characters, DEL and characters of several UTF-8
    // bytes, the emoji being a surrogate pair in the QString.
    if (f.type == "QString")
        return QString("v_" + f.name + " \"q\" \\ /\n\t\x01\x7f 中文 😀");
    // The opposite of the start value: a field with "(true)" gets false, one without a default
    // gets true.
    if (f.type == "bool")
        return f.defaultText != "true";
    if (f.type == "int")
        return 7;
    // Too large for 32 bits, so a field cut to an int would show, but well below 2^53, so it stays
    // exact as a JSON number.
    if (f.type == "qlonglong")
        return qlonglong(1700000000123LL);
    if (f.type == "double")
        return 2.5;
    // Reached for float. Like 2.5 above, 0.25 is exact in binary, so the step from float to double
    // changes nothing and the values can be compared directly.
    return 0.25f;
}

// Parses the event's text back with Qt. Text that is not valid JSON gives an empty object, so the
// checks on keys and values that follow fail in the calling test.
QJsonObject jsonOf(const KXActionRecordModelBase &event)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(event.toJson().toUtf8(), &error);
    return error.error == QJsonParseError::NoError ? doc.object() : QJsonObject();
}

// The event JSON as Qt's own objects and writer give it: every property of
// the common data, the base's three entries, the data fields over setData's
// object, one indented document.
QByteArray qtReference(const KXActionRecordModelBase &event)
{
    // The order of the inserts doesn't affect the text, because QJsonObject keeps its keys sorted.
    QJsonObject envelope;
    const QMetaObject *common = event.commonData->metaObject();
    // Starting at propertyOffset() leaves out what the class inherits, above all QObject's
    // objectName.
    for (int i = common->propertyOffset(); i < common->propertyCount(); ++i)
        envelope.insert(common->property(i).name(), common->property(i).read(event.commonData).toString());
    envelope.insert("eventName", event.eventName);
    envelope.insert("eventTime", double(event.eventTime));
    envelope.insert("authRequired", event.authRequired);
    // A copy of setData's object comes first; the inserts below then replace entries of the same
    // name, which gives the event's own properties precedence.
    QJsonObject data = event.data;
    const QMetaObject *meta = event.metaObject();
    // For an object of the base class itself, propertyOffset() would point at the base's own
    // properties, which are no data fields. For a derived event only the properties of its most
    // derived class are read; catalogue() makes sure that no class lies between it and the base.
    if (meta != &KXActionRecordModelBase::staticMetaObject) {
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            data.insert(meta->property(i).name(), QJsonValue::fromVariant(meta->property(i).read(&event)));
    }
    envelope.insert("data", data);
    return QJsonDocument(envelope).toJson(QJsonDocument::Indented);
}

// What Qt writes for one value.
QByteArray qtValueText(const QJsonValue &value)
{
    // QJsonDocument takes an array or an object but no bare value, so the value goes into an array
    // of one and the brackets are cut off again: "[2.5]" has 5 characters, and mid(1, 3) leaves
    // "2.5".
    const QByteArray doc = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return doc.mid(1, doc.size() - 2);
}

// In the order of QJsonObject::keys(), which is sorted. The tests compare the whole list, so a new
// common field must be added here at its sorted place.
const QStringList kTopLevelKeys { "$carrier",    "$network_type", "$os",    "$os_name",
                                  "$os_version", "authRequired",  "client", "client_version",
                                  "cpu",         "cpu_frequency", "data",   "device_id",
                                  "eventName",   "eventTime",     "memory", "resolution" };
} // namespace

// Lets the function pointer travel through the test table, in addColumn<Factory>() and QFETCH. The
// macro specialises a Qt template and must stand in the global namespace, which is why the unnamed
// namespace is closed before it and opened again further down.
Q_DECLARE_METATYPE(Factory)

class TestAnalyticsModel : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds the slots by name: catalogue_data() fills the table and catalogue() then runs
    // once for each row. The other pairs work the same way, so a test and its _data slot have to
    // be renamed together.
    void catalogue_data();
    void catalogue();
    void commonFields();
    void clientByUserKind_data();
    void clientByUserKind();
    void setDataAndOwnProperties();
    void numbersInJson();
    void writerMatchesQt_data();
    void writerMatchesQt();
};

namespace {
// Adds one row, named by number and class, such as "1 KXActionRecordStartApp". The class name
// comes from the static meta-object, so no event is created while the table is built.
template<typename T> void row(int id, const char *name, bool auth, const char *fields)
{
    // The values must follow the order and the exact types of the addColumn() calls in
    // catalogue_data(); hence the explicit Factory and the conversions to QString.
    QTest::newRow(qPrintable(QString("%1 %2").arg(id).arg(T::staticMetaObject.className())))
        << Factory(&make<T>) << id << QString::fromUtf8(name) << auth << QString::fromUtf8(fields);
}
} // namespace

// The expected values are written out by hand and not read from the classes, so a renamed,
// retyped, added or moved property fails its row until the table is changed too. The numbers have
// gaps: 17 is followed by 22, and 43 by 45.
void TestAnalyticsModel::catalogue_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<int>("typeId");
    QTest::addColumn<QString>("eventName");
    QTest::addColumn<bool>("authRequired");
    QTest::addColumn<QString>("fields");
    // No fields: the "data" object of this event must be there, but empty.
    row<KXActionRecordStartApp>(1, "$AppStart", false, "");
    row<KXActionRecordReloadCourselist>(
        2, "reload_course_list", true,
        "success bool, fail_reason QString, duration qlonglong, fail_reason_type QString");
    row<KXActionRecordDownloadCourseware>(
        3, "download_file", true,
        "success bool, code int, url QString, duration qlonglong, course_size double, network_speed double, "
        "room_id QString, resource_type int, course_type int, lul QString, courseware_version QString, "
        "class_time qlonglong, file_type int, md5 QString");
    row<KXActionRecordEnterClass>(
        4, "enter_class", true,
        "success bool, fail_reason QString, mode QString, duration qlonglong, room_id QString, course_type "
        "int, lul QString, role QString, class_time qlonglong, class_start_time qlonglong, source int (3), "
        "courseware_version QString, fail_reason_type QString, timestamp_join_agora qlonglong, "
        "timestamp_courseware_loaded qlonglong, enter_class_classroominfo int, "
        "enter_class_downloadcourseware int, enter_class_initbrowser int, enter_class_initcourseware int, "
        "enter_class_classtoken int, enter_class_classstate int, enter_class_joinagorachannel int");
    row<KXActionRecordRestartClass>(5, "restart_class", true,
                                    "room_id QString, course_type int, lul QString, class_time qlonglong, "
                                    "page QString, courseware_version QString");
    row<KXActionRecordDroppedClass>(6, "dropped_class", true,
                                    "dropped_type int, room_id QString, course_type int, lul QString, "
                                    "class_time qlonglong, page QString, courseware_version QString");
    row<KXActionRecordLeaveClass>(7, "leave_class", true,
                                  "class_start_time qlonglong, room_id QString, course_type int, lul "
                                  "QString, page QString, courseware_version QString");
    row<KXActionRecordStartExercise>(
        8, "start_exercise", true,
        "room_id QString, lul QString, course_type int, model QString, success bool, fail_reason QString, "
        "duration qlonglong, fail_reason_type QString");
    row<KXActionRecordErrorInExercise>(
        9, "answer_error", true,
        "room_id QString, record_id QString, question_id QString, question_type int, lul QString, "
        "course_type int, model QString, success bool, fail_reason QString, courseware_version QString, "
        "fail_reason_type QString");
    // question_id is an int here and in review_question_finished, but a QString in answer_error.
    // The types are checked, so a row can't simply be copied from its neighbour.
    row<KXActionRecordEndExercise>(10, "end_exercise", true,
                                   "room_id QString, record_id QString, lul QString, course_type int, model "
                                   "QString, success bool, fail_reason QString, question_id int, "
                                   "question_type int, courseware_version QString, fail_reason_type QString");
    row<KXActionRecordLayoutState>(11, "layout_state", true, "layout_state QString, join_classroom bool");
    row<KXActionRecordEnterOutline>(
        12, "client_course_info", true,
        "fail_reason_type QString, fail_reason QString, success bool, lul QString");
    row<KXActionRecordStartPreview>(13, "client_start_prepare", true,
                                    "lul QString, course_type int, courseware_version QString");
    row<KXActionRecordLeavePreview>(
        14, "client_prepare", true,
        "lul QString, course_type int, courseware_version QString, prepare_map_id int, prepare_index int, "
        "question_type int, success bool, fail_reason QString, fail_reason_type QString");
    row<KXActionRecordUserLogin>(
        15, "client_login", false,
        "phone_number QString, fail_reason QString, fail_reason_type QString, success bool");
    // The same four fields as client_login, with the last two the other way round. The order
    // counts, since catalogue() compares the property names as a list.
    row<KXActionRecordUserRegister>(
        16, "client_register", false,
        "phone_number QString, fail_reason QString, success bool, fail_reason_type QString");
    row<KXActionRecordUserShortMsg>(
        17, "client_verify", false,
        "phone_number QString, fail_reason QString, success bool, fail_reason_type QString");
    row<KXActionRecordHttpRequestResult>(22, "client_buried_point", false,
                                         "url QString, api QString, startTime qlonglong, duration qlonglong, "
                                         "userId int, libCode int, httpCode int, serverCode int");
    row<KXActionRecordExtractCourseware>(
        23, "extract_file", true,
        "duration qlonglong, room_id QString, resource_type int, course_type int, lul QString, file_type "
        "int, md5 QString, code int");
    row<KXActionRecordMuteStudentAV>(
        24, "mute_student_av", true,
        "room_id QString, mute_type QString, mute_source QString, mute_target QString, mute_av_enable bool");
    row<KXActionRecordLeaveChannel>(25, "agora_leave_channel", true,
                                    "room_id QString, userId int, duration int");
    row<KXActionRecordLowMicDetected>(26, "low_mic_sound_detected", true, "userId int, room_id QString");
    row<KXActionRecordUpdateTip>(27, "client_update_tip", true,
                                 "update_type QString, remote_client_version QString");
    row<KXActionRecordUpdateChoice>(28, "client_update_choice", true,
                                    "update_choice bool, success bool (true), remote_client_version QString");
    // userId is text here, in cef_error and in the two gotoreview events, while other events carry
    // it as an int.
    row<KXActionRecordClientCrash>(29, "client_crash", false,
                                   "userId QString, crash_guid QString, crash_app_name QString");
    // No properties of its own: the content comes through setData() alone, as
    // setDataAndOwnProperties() shows.
    row<KXActionRecordWebInternal>(30, "courseware_internal", true, "");
    row<KXActionRecordCefError>(31, "cef_error", true, "userId QString, fail_reason QString");
    row<KXActionRecordStartEnterClass>(32, "start_enter_class", true,
                                       "class_start_time qlonglong, room_id QString, course_type int, lul "
                                       "QString, class_time qlonglong, mode QString");
    row<KXActionRecordOfflineClass>(33, "offline_class", true,
                                    "class_start_time qlonglong, room_id QString, course_type int, lul "
                                    "QString, class_time qlonglong, mode QString, offline_reason int (1)");
    row<KXActionRecordReviewQuestionFinished>(
        34, "review_question_finished", true,
        "room_id QString, record_id QString, lul QString, course_type int, model QString, question_id int, "
        "question_type int, courseware_version QString, count int");
    row<KXActionRecordHelp>(35, "click_help", true,
                            "room_id QString, help_desc QString, click_help_result QString");
    // ping_loss is the one float in the table; it takes the last branch of otherValue().
    row<KXActionRecordPing>(36, "start_ping", false,
                            "ping_delay int, ping_loss float, url QString, url_type int");
    row<KXActionRecordAdTipShow>(37, "ad_show", true, "adId int, duration int, adOrigin QString (client)");
    row<KXActionRecordAdTipDisable>(38, "ad_disable", true, "adId int");
    row<KXActionRecordEyeProtection>(39, "eye_protection", true, "eye_protection bool");
    row<KXActionRecordGotoReviewTips>(40, "client_gotoreview_tip", false,
                                      "userId QString, room_id QString, class_start_time qlonglong");
    row<KXActionRecordGotoReviewChoice>(
        41, "client_gotoreview_choice", false,
        "userId QString, room_id QString, class_start_time qlonglong, gotoreview_choice bool");
    // The two bools start as true, so here otherValue() sets them to false.
    row<KXActionRecordStreamType>(
        42, "stream_type", true,
        "room_id QString, stream_type_teacher bool (true), stream_type_student bool (true), "
        "stream_type_teacher_reason int, stream_type_student_reason int");
    row<KXActionRecordInstall>(43, "first_launch_app", false, "success bool (true)");
    row<KXActionRecordRegisterRate>(45, "client_register_rate", false, "type QString");
    // The empty name is the expected start value: eventName must still appear in the JSON, as an
    // empty string.
    row<KXActionRecordArdmoorLink>(46, "", false, "entrance_code int (-1), userId int (-1)");
}

// Takes one event class through three states: the fresh object, its JSON with all start values,
// and its JSON after every field was given another value.
void TestAnalyticsModel::catalogue()
{
    QFETCH(Factory, factory);
    QFETCH(int, typeId);
    QFETCH(QString, eventName);
    QFETCH(bool, authRequired);
    QFETCH(QString, fields);
    std::unique_ptr<KXActionRecordModelBase> event(factory());
    QCOMPARE(event->typeId, typeId);
    QCOMPARE(event->eventName, eventName);
    QCOMPARE(event->authRequired, authRequired);
    // The constructor leaves the time at 0.
    QCOMPARE(event->eventTime, qint64(0));

    // The class's own properties are exactly the catalogue's fields, in its order.
    const QList<Field> expected = parseFields(fields);
    const QMetaObject *meta = event->metaObject();
    // Each event derives directly from the base. With a class in between, propertyOffset() would
    // pass over the fields of that class, here and in qtReference().
    QCOMPARE(meta->superClass(), &KXActionRecordModelBase::staticMetaObject);
    QStringList own;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        own << QString::fromLatin1(meta->property(i).name());
    QStringList names;
    for (const Field &f : expected)
        names << f.name;
    QCOMPARE(own, names);

    // Compares the bytes, so indentation, key order, escapes and number format count as well,
    // which the parsed object used below no longer shows.
    QCOMPARE(event->toJson().toUtf8(), qtReference(*event));
    QJsonObject json = jsonOf(*event);
    QCOMPARE(json.keys(), kTopLevelKeys);
    QCOMPARE(json.value("eventName").toString(), eventName);
    // The argument of toBool() is what a missing or non-bool entry yields. Passing the opposite of
    // the expected value makes such an entry fail; for an expected false it would yield true.
    QCOMPARE(json.value("authRequired").toBool(!authRequired), authRequired);
    QJsonObject data = json.value("data").toObject();
    // Together with the contains() check in the loop, the equal size proves that no further entry
    // is in the data.
    QCOMPARE(data.size(), expected.size());
    for (const Field &f : expected) {
        // The name lists were found equal above, so indexOfProperty() can't give -1 here.
        const QMetaProperty p = meta->property(meta->indexOfProperty(qPrintable(f.name)));
        QVERIFY2(p.isReadable() && p.isWritable() && !p.hasNotifySignal(), qPrintable(f.name));
        QCOMPARE(p.userType(), metaTypeOf(f.type));
        // Defaults, empty strings included, are written.
        QVERIFY2(data.contains(f.name), qPrintable(f.name));
        const QJsonValue value = data.value(f.name);
        // false, 0 and "" are different JSON types, so a bool field written as 0 fails here.
        QCOMPARE(value.type(), defaultOf(f).type());
        QCOMPARE(value, defaultOf(f));
    }

    // Values set through the meta-object system come out in the data object.
    for (const Field &f : expected)
        QVERIFY(event->setProperty(qPrintable(f.name), otherValue(f)));
    // setProperty() returns true only for a declared property that took the value. An undeclared
    // name would become a dynamic property and return false, so at this point every field really
    // holds its new value.
    QCOMPARE(event->toJson().toUtf8(), qtReference(*event));
    data = jsonOf(*event).value("data").toObject();
    for (const Field &f : expected)
        QCOMPARE(data.value(f.name), QJsonValue::fromVariant(otherValue(f)));
}

void TestAnalyticsModel::commonFields()
{
    // Without a data center, "client" has to fall back to "student", which is checked below. The
    // reset comes before the event is built, so the event can't pick up a center at any stage.
    testApp()->center.reset();
    KXActionRecordStartApp event;
    event.eventTime = 1700000000123LL;
    const QJsonObject json = jsonOf(event);
    QCOMPARE(json.keys(), kTopLevelKeys);
    for (const QString &key : kTopLevelKeys) {
        // These three are a bool, an object and a number. Every other entry must be a string, even
        // such values as memory and cpu_frequency.
        if (key == "authRequired" || key == "data" || key == "eventTime")
            continue;
        QVERIFY2(json.value(key).isString(), qPrintable(key));
    }
    QCOMPARE(json.value("$os").toString(), QString("windows"));
    QCOMPARE(json.value("$carrier").toString(), QString("unknown"));
    // Depends on the network of the machine that runs the test, so each of the three words is
    // accepted.
    QVERIFY(QStringList({ "wire", "wireless", "unknown" }).contains(json.value("$network_type").toString()));
    // These values differ from machine to machine, so the expected ones are asked for at run time
    // and not written down.
    QCOMPARE(json.value("client_version").toString(), GetClientVersion());
    QCOMPARE(json.value("device_id").toString(), GetDeviceId());
    QCOMPARE(json.value("cpu").toString(), GetProcessorName());
    QCOMPARE(json.value("memory").toString(), GetMemorySize());
    QCOMPARE(json.value("cpu_frequency").toString(), GetCpuFrequency());
    QCOMPARE(json.value("resolution").toString(), GetScreenResolution());
    QCOMPARE(json.value("$os_version").toString(), GetOsVersionName());
    QCOMPARE(json.value("$os_name").toString(), GetOsProductName());
    QCOMPARE(json.value("client").toString(), QString("student")); // no data center
    // Needed besides the next check: toVariant().toLongLong() would also accept the digits as a
    // string.
    QVERIFY(json.value("eventTime").isDouble());
    QCOMPARE(json.value("eventTime").toVariant().toLongLong(), 1700000000123LL);
    // As in catalogue(), the argument is the wrong answer, so a missing entry fails.
    QCOMPARE(json.value("authRequired").toBool(true), false);
    QCOMPARE(json.value("data").toObject(), QJsonObject()); // an event without fields
    // The event number and the object name never reach the JSON.
    const QString text = event.toJson();
    // Searches the whole text and not just the top-level keys, so it also covers "data".
    QVERIFY(!text.contains("typeId"));
    QVERIFY(!text.contains("objectName"));
    // Indented, keys sorted.
    QCOMPARE(text.toUtf8(), QJsonDocument(json).toJson(QJsonDocument::Indented));
}

// Only kind 0 counts as teacher; support and record are reported as "student" just like kind 1.
void TestAnalyticsModel::clientByUserKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("client");
    QTest::newRow("teacher") << 0 << "teacher";
    QTest::newRow("student") << 1 << "student";
    QTest::newRow("support") << 2 << "student";
    QTest::newRow("record") << 3 << "student";
}

void TestAnalyticsModel::clientByUserKind()
{
    QFETCH(int, kind);
    QFETCH(QString, client);
    // The center is in place before the event is created, as the event takes "client" from the
    // application's current data center.
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(kind);
    KXActionRecordUserLogin event;
    QCOMPARE(jsonOf(event).value("client").toString(), client);
    // Leaves the application without a data center again for the tests that follow.
    testApp()->center.reset();
}

void TestAnalyticsModel::setDataAndOwnProperties()
{
    // The courseware page's own event: the page's object is the whole "data".
    KXActionRecordWebInternal page;
    // Text, number and nested object: the page's values must come through with their types and
    // structure unchanged.
    const QJsonObject pageData { { "action", "turn_page" },
                                 { "page", 3 },
                                 { "nested", QJsonObject { { "a", true } } } };
    page.setData(pageData);
    QCOMPARE(jsonOf(page).value("data").toObject(), pageData);

    // An own property wins over a same-named key; other keys stay.
    KXActionRecordCefError error;
    error.fail_reason = "load_timeout";
    // Called after the property was set, so the later call does not win: the property still comes
    // out in the JSON.
    error.setData({ { "fail_reason", "from data" }, { "extra", 1 } });
    const QJsonObject data = jsonOf(error).value("data").toObject();
    QCOMPARE(data.value("fail_reason").toString(), QString("load_timeout"));
    QCOMPARE(data.value("extra").toInt(), 1);
    QCOMPARE(data.value("userId").toString(), QString(""));
    // fail_reason, userId and extra. The shared name counts once, and the size also proves that
    // the empty userId was written, since toString() gives "" for a missing entry too.
    QCOMPARE(data.size(), 3);

    // The partner-page event names itself only when the recorder does.
    KXActionRecordArdmoorLink link;
    QCOMPARE(jsonOf(link).value("eventName").toString(), QString());
    link.eventName = "moorlet_entrance_click";
    link.entrance_code = 3;
    const QJsonObject linkJson = jsonOf(link);
    QCOMPARE(linkJson.value("eventName").toString(), QString("moorlet_entrance_click"));
    QCOMPARE(linkJson.value("data").toObject().value("entrance_code").toInt(), 3);
    // Not set above, so it keeps its start value. A missing entry would give 0 from toInt() and
    // fail.
    QCOMPARE(linkJson.value("data").toObject().value("userId").toInt(), -1);
}

void TestAnalyticsModel::numbersInJson()
{
    KXActionRecordHttpRequestResult event;
    event.startTime = 1700000000123LL; // millisecond times stay exact
    event.duration = (1LL << 53) + 1; // beyond 2^53 a JSON number (a double) rounds
    event.userId = -5;
    const QJsonObject data = jsonOf(event).value("data").toObject();
    QCOMPARE(data.value("startTime").toVariant().toLongLong(), 1700000000123LL);
    // 2^53 + 1 = 9007199254740993 lies halfway between two doubles and rounds to the even one,
    // 9007199254740992, which is 2^53.
    QCOMPARE(data.value("duration").toDouble(), double(1LL << 53));
    QCOMPARE(data.value("userId").toInt(), -5);

    KXActionRecordPing ping;
    // 0.125 is exact in binary, so it survives the way from float through double to text.
    ping.ping_loss = 0.125f;
    ping.ping_delay = 38;
    const QJsonObject pingData = jsonOf(ping).value("data").toObject();
    QVERIFY(pingData.value("ping_loss").isDouble());
    QCOMPARE(pingData.value("ping_loss").toDouble(), 0.125);
    QCOMPARE(pingData.value("ping_delay").toInt(), 38);
}

void TestAnalyticsModel::writerMatchesQt_data()
{
    QTest::addColumn<QJsonValue>("value");
    // All 32 control characters in one string, beginning with U+0000, so the writer has to go by
    // the length and not by a terminating zero.
    QString controls;
    for (ushort c = 0; c < 0x20; ++c)
        controls += QChar(c);
    QTest::newRow("controls") << QJsonValue(controls);
    QTest::newRow("escapes") << QJsonValue("\"quoted\" back\\slash /slash \x7f");
    QTest::newRow("chinese and emoji") << QJsonValue("中文 é 😀");
    // A high surrogate before "x", a low one after it and a high one at the very end: none forms a
    // pair, and the last has nothing behind it to look at. The writer must treat each as Qt does.
    QTest::newRow("lone surrogates") << QJsonValue(QString(QChar(0xd800)) + "x" + QChar(0xdc00)
                                                   + QChar(0xd83d));
    QTest::newRow("empty") << QJsonValue("");
    // Covers both zeros, fractions, values on either side of the change to exponent form, and the
    // limits of 64-bit integers: 2^63 is just too large for a qint64, -2^63 is the smallest one.
    // NaN and the infinities have no JSON number; Qt writes null for them.
    const double numbers[] = { 0.0,
                               -0.0,
                               1,
                               -1,
                               2.5,
                               0.1,
                               0.30000000000000004,
                               1e-7,
                               1e-5,
                               1e15,
                               1e17,
                               1e20,
                               1e300,
                               1700000000123.0,
                               9007199254740993.0,
                               123456789012345678.0,
                               9223372036854775808.0,
                               18446744073709551616.0,
                               -9223372036854775808.0,
                               double(0.1f),
                               -2147483648.0,
                               std::nan(""),
                               INFINITY,
                               -INFINITY };
    // 17 significant digits tell any two doubles apart, so 0.1 and double(0.1f) get different row
    // names.
    for (double d : numbers)
        QTest::newRow(qPrintable(QString("number %1").arg(d, 0, 'g', 17))) << QJsonValue(d);
}

// Checks the writer twice for each value: alone against Qt's text for it, then inside a whole
// event against qtReference().
void TestAnalyticsModel::writerMatchesQt()
{
    QFETCH(QJsonValue, value);
    QByteArray mine;
    // The table holds only strings and numbers, so whatever is not a string goes to
    // appendNumber().
    if (value.isString())
        KXActionRecordJsonWriter::appendString(mine, value.toString());
    else
        KXActionRecordJsonWriter::appendNumber(mine, value.toDouble());
    QCOMPARE(mine, qtValueText(value));

    // Integer fields beyond 2^53 go through a double, as in Qt.
    KXActionRecordHttpRequestResult event;
    // As a double, 2^63 - 1 rounds up to 2^63, and the start time below, -(2^53 + 1), rounds to
    // -2^53.
    event.duration = std::numeric_limits<qlonglong>::max();
    event.startTime = -((1LL << 53) + 1);
    // Rows with a number leave the URL empty; their value enters the event through setData()
    // below.
    event.url = value.isString() ? value.toString() : QString();
    QCOMPARE(event.toJson().toUtf8(), qtReference(event));
    event.setData({ { "extra", value } }); // Qt's own writer
    QCOMPARE(event.toJson().toUtf8(), qtReference(event));
}

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    // Has to live until qExec() returns, since the tests reach its data center through testApp().
    TestApp app(argc, argv);
    TestAnalyticsModel test;
    // qExec() returns 0 if no test failed, and this becomes the exit code of the program.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_analytics_model.moc"
