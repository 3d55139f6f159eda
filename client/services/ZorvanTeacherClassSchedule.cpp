#include "services/ZorvanTeacherClassSchedule.h"

#include "DownloadManager/JsonRead.h"
#include "services/ZorvanTeacherCourse.h"

#include <QJsonDocument>

void ZorvanTeacherClassSchedule::fromJson(const QString &text)
{
    m_courses.clear();
    const QJsonArray list = JsonRead::objectFromText(text).value(QLatin1String("courses")).toArray();
    for (const QJsonValue &value : list) {
        QSharedPointer<ZorvanCourse> course(new ZorvanTeacherCourse);
        course->fromJson(QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
        m_courses.append(course);
    }
}
