/*
 * Turns a class record in JSON into a reminder and, when the student enters, into a join request.
 * showView keeps the raw text and sends the parsed fields to the QML; joinClass parses the kept
 * text again and passes the fields to the door keeper. Both go through parseClassData, so the
 * reminder and the join read the record by the same rules.
 */
#include "ClassWindow/CClassTipsView.h"

#include "ClassWindow/ClassViewCalls.h"
#include "common/ClientLog.h"

#include <QQmlContext>

#include <json/json.h>

#include <memory>

namespace {
// The class record as the course lists give it; a key that is missing or of
// another type reads as 0, "" or false.
struct ClassData
{
    QString courseId;
    uint courseType = 0;
    uint level = 0;
    uint unit = 0;
    uint lesson = 0;
    qlonglong startTime = 0;
    QString topic;
    bool certificate = false;
};

// Goes through a signed 64-bit value and keeps the low 32 bits, so -1 would read as 4294967295. A
// real number without a fraction, such as 3.0, counts as integral.
uint readUInt(const Json::Value &json, const char *key)
{
    const Json::Value &value = json[key];
    return value.isIntegral() ? uint(value.asLargestInt()) : 0;
}

QString readString(const Json::Value &json, const char *key)
{
    // The reference is const, so a missing key gives a null value instead of being inserted.
    const Json::Value &value = json[key];
    return value.isString() ? QString::fromStdString(value.asString()) : QString();
}

// False when the text is not a JSON object.
bool parseClassData(const QString &text, ClassData &data)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const std::string utf8 = text.toStdString();
    Json::Value json;
    std::string errors;
    // The object test matters as much as the parse: text such as [] or 5 is valid JSON, but its
    // values cannot be looked up by key.
    if (!reader->parse(utf8.data(), utf8.data() + utf8.size(), &json, &errors) || !json.isObject())
        return false;
    data.courseType = readUInt(json, "course_type");
    data.level = readUInt(json, "level");
    data.unit = readUInt(json, "unit");
    data.lesson = readUInt(json, "lesson");
    // The key is chosen by presence, not by type: a "start_time" holding a string gives 0 even if
    // "class_start_time" holds a number. "title" takes precedence over "topic" in the same way.
    const char *startKey = json.isMember("start_time") ? "start_time" : "class_start_time";
    data.startTime = json[startKey].isIntegral() ? qlonglong(json[startKey].asInt64()) : 0;
    data.topic = readString(json, json.isMember("title") ? "title" : "topic");
    data.certificate = json["certificate"].isBool() && json["certificate"].asBool();
    data.courseId = readString(json, "course_id");
    return true;
}
} // namespace

CClassTipsView::CClassTipsView(QObject *mainWindow, QObject *doorKeeper)
    : CBaseZoomWindow(nullptr, true, true)
    , m_pMainWindow(mainWindow)
    , m_pDoorKeeper(doorKeeper)
{
    setTitle(QStringLiteral("ClassTipsView"));
    setFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setModality(Qt::ApplicationModal);
    rootContext()->setContextProperty(QStringLiteral("ClassTipsView"), this);
    rootContext()->setContextProperty(QStringLiteral("MainView"), m_pMainWindow);
    ClassViewCalls::loadQml(this, QStringLiteral("ClassWindow/ClassTipsView.qml"));
}

void CClassTipsView::showView(QString sClassData, bool autoenter)
{
    // Kept before the check, so joinClass refers to the latest text even if that text was refused
    // and no reminder was shown.
    m_sClassData = sClassData;
    ClassData data;
    if (!parseClassData(sClassData, data)) {
        LOG_WARN("[CLIENT] ClassTipsView: the class data is no JSON object");
        return;
    }
    // The course id and the certificate flag are not part of the signal; joinClass takes them from
    // the kept text.
    emit signalShowView(data.topic, data.courseType, data.level, data.unit, data.lesson, data.startTime,
                        autoenter);
    showNormal();
}

void CClassTipsView::hideView()
{
    safe_hide();
}

void CClassTipsView::joinClass()
{
    safe_hide();
    // Done before the record is parsed, so open popups are closed even when the text turns out
    // unusable and no join follows.
    ClassViewCalls::call(m_pMainWindow, "CleanAllPopupWindow");
    ClassData data;
    if (!parseClassData(m_sClassData, data))
        return;
    // Q_ARG passes each type by name, so the order and the exact types have to match the door
    // keeper's JoinCourse; an int in place of a uint would not match.
    ClassViewCalls::call(m_pDoorKeeper, "JoinCourse", Q_ARG(QString, data.courseId),
                         Q_ARG(uint, data.courseType), Q_ARG(uint, data.level), Q_ARG(uint, data.unit),
                         Q_ARG(uint, data.lesson), Q_ARG(qlonglong, data.startTime),
                         Q_ARG(QString, data.topic), Q_ARG(bool, data.certificate), Q_ARG(bool, false));
}
