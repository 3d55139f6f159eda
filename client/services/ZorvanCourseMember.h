#pragma once

#include <QJsonObject>
#include <QString>

// A teacher or student of a teacher's lesson.
struct ZorvanCourseMember
{
    int id = 0; // `student_id` when the object has that key, else `teacher_id`
    QString headImgUrl;
    QString name;
    QString age; // kept as text

    void fromJsonObject(const QJsonObject &object);
};
