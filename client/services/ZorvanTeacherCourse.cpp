#include "services/ZorvanTeacherCourse.h"

#include "common/CommonFunc.h"

void ZorvanTeacherCourse::fromJson(const QString &text)
{
    ZorvanCourse::fromJson(text);
    // The server sends the teacher as a JSON text inside the course object.
    teacher.fromJsonObject(
        CommonFunc::jsonObjectFromString(rawJson.value(QLatin1String("teacher")).toString()));
    students.clear();
    const QJsonArray list = rawJson.value(QLatin1String("student_list")).toArray();
    for (const QJsonValue &value : list) {
        ZorvanCourseMember member;
        member.fromJsonObject(value.toObject());
        students.append(member);
    }
}
