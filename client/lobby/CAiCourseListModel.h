#pragma once

#include "lobby/CCourseListModel.h"

// The AI courses: the lesson roles plus label, teacher, unlock time and
// status of each AI course record. GUI thread only.
class CAiCourseListModel : public CCourseListModel
{
    Q_OBJECT
public:
    enum AiRoles {
        CourseLabelRole = LastCourseRole + 1,
        TeacherNameRole,
        TeacherPicUrlRole,
        UnlockTimeRole,
        CourseStatusRole,
    };

    explicit CAiCourseListModel(CClassManager *manager);

    Q_INVOKABLE QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
};
