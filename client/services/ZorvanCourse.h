#pragma once

#include "DownloadManager/DownloadSource.h"
#include "services/ZorvanPaster.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>

// One scheduled lesson: what it is, when it runs, which classroom it is and,
// once the classroom information is in, its courseware, code package, content
// rules and stickers. Readers overwrite every field they own; a missing or
// mistyped member reads as 0, false or empty.
struct ZorvanCourse
{
    virtual ~ZorvanCourse() = default;

    int courseType = 0; // 15 marks an AI course
    QString courseTypeDesc;
    int level = 0;
    int realUnit = 0;
    int lesson = 0;
    int unit = 0;
    qint64 startTime = 0; // ms since the epoch, server time
    qint64 endTime = 0;
    QString courseId; // the classroom id of every classroom call
    QString topic;
    QJsonObject rawJson; // the course object of the last reader call
    QString tag;
    QString coursewareVersion;
    DownloadSource coursewareSource;
    QJsonArray coursewareRules; // content rules of the courseware package
    QString codeVersion;
    DownloadSource codeSource;
    QJsonArray codeRules; // content rules of the code package
    QList<ZorvanPaster> pasters;
    bool gameConfigFlag = false;
    bool certificate = false; // set by the door keeper from the join request

    // Reads one course object; variants first run this, then read their own
    // keys from `rawJson`.
    virtual void fromJson(const QString &text);

    // The classroom-information reply: its `classroom` object goes through
    // the variant's own reader, then the courseware part is read.
    void ReadClassroomInfo(const QString &text);
    // A reply with `courseware`, `code`, `tag`, `gameConfigFlag` and the
    // sticker list `resourceList`.
    void ReadCoursewareInfo(const QString &text);
    // The courseware check-information reply: the rules arrays, sent as texts.
    void ReadCheckInfo(const QString &text);
    // Every field of the base record back to its default.
    void Reset();
};

using ZorvanCourseList = QList<QSharedPointer<ZorvanCourse>>;

Q_DECLARE_METATYPE(ZorvanCourse)
Q_DECLARE_METATYPE(QList<QSharedPointer<ZorvanCourse>>)
