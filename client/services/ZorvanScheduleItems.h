#pragma once

// The small value records of the class schedule: levels, phases, intensive
// phases with their topics, and stage tests. They are copied freely; the
// lessons inside them are shared pointers, so copies share the course objects.

#include "services/ZorvanCourse.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// One phase of a level with its lessons (ZorvanStudentCourse each).
struct ZorvanPhaseItem
{
    int phase = 0;
    int phaseId = 0;
    bool locked = false;
    bool phaseActive = false;
    ZorvanCourseList courses;
    QJsonArray rawCourseList;

    void fromJsonObject(const QJsonObject &object);
};

struct ZorvanTopicItem
{
    QString topicZh;
    QString topicEn;
};

// One phase of an intensive level; it carries its own level number.
struct ZorvanIntensivePhaseItem : public ZorvanPhaseItem
{
    int level = 0;
    QString phaseTopicZh;
    QString phaseTopicEn;
    QString phaseDesc;
    QString phaseIcon;
    int phaseStatus = 0;
    QList<ZorvanTopicItem> topics;

    void fromJsonObject(const QJsonObject &object);
};

// One regular level.
struct ZorvanLevelItem
{
    int level = 0;
    bool levelActive = false;
    QList<ZorvanPhaseItem> phases;
    QJsonArray rawPhaseList;

    void fromJsonObject(const QJsonObject &object);
};

// One intensive level: its phases live in `intensivePhases`; the inherited
// `phases` stays empty.
struct ZorvanLevelNode : public ZorvanLevelItem
{
    QList<ZorvanIntensivePhaseItem> intensivePhases;

    void fromJsonObject(const QJsonObject &object);
};

struct ZorvanStageTest
{
    int id = 0;
    int type = 0;
    int state = 0;
    int current = 0;
    QString name;
    QString url;
    QString result;
    QJsonObject raw;

    void fromJsonObject(const QJsonObject &object);
};
