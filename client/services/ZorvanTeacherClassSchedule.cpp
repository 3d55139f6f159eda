/*
 * Rebuilds the flat lesson list from the reply's courses array; without that array the list ends
 * up empty. Each object goes back to text because the lesson reader takes text.
 */
#include "services/ZorvanTeacherClassSchedule.h"

#include "common/CommonFunc.h"
#include "services/ZorvanTeacherCourse.h"

#include <QJsonDocument>

void ZorvanTeacherClassSchedule::fromJson(const QString &text)
{
    m_courses.clear();
    const QJsonArray list = CommonFunc::jsonObjectFromString(text).value(QLatin1String("courses")).toArray();
    for (const QJsonValue &value : list) {
        QSharedPointer<ZorvanCourse> course(new ZorvanTeacherCourse);
        course->fromJson(QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
        m_courses.append(course);
    }
}
