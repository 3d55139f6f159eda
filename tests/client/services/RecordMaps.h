/*
 * Flattens records into QVariantMaps keyed by field name and compares such maps, so that a test
 * row spells out just the fields it expects to change. A caller can pass toMap of the record
 * before a reply as the base, toMap of it afterwards as the actual state, and a small map of
 * expected changes to sameFields. The course overloads build on one another from base to derived
 * class, so a derived record's map also holds its inherited fields. The keys must agree
 * throughout: sameFields rejects an expected key that the base lacks.
 */
#pragma once

// Records as field maps, so that one table row can say which fields a reply
// changes and the test checks that every other field kept its value.

#include "services/ZorvanServerTriggers.h"
#include "services/ZorvanStudent.h"
#include "services/ZorvanStudentAiCourse.h"

#include <QVariantMap>
#include <QtTest>

#include <cmath>

// The float members are widened to double because sameFields chooses its 32-bit comparison by the
// Double type. A field without an entry here takes no part in the comparison, since sameFields
// walks the map's keys.
inline QVariantMap toMap(const ZorvanServerTriggers &t)
{
    return {
        { "networkUpload", t.networkUpload },
        { "networkShow", t.networkShow },
        { "networkZeroBad", t.networkZeroBad },
        { "factorA", double(t.factorA) },
        { "factorB", double(t.factorB) },
        { "factorQ", double(t.factorQ) },
        { "networkPeriod", t.networkPeriod },
        { "guideVideo", t.guideVideo },
        { "guidePlay", t.guidePlay },
        { "guideShow", t.guideShow },
        { "previewShow", t.previewShow },
        { "selectNoiseHandler", t.selectNoiseHandler },
        { "winTeacherShow", t.winTeacherShow },
        { "winStudentShow", t.winStudentShow },
        { "nsEnable", t.nsEnable },
        { "noiseTwirlingConfig", double(t.noiseTwirlingConfig) },
        { "noiseElevocConfig", double(t.noiseElevocConfig) },
        { "lowMicDetectEnable", t.lowMicDetectEnable },
        { "lowMicThreshold", t.lowMicThreshold },
        { "lowMicInterval", t.lowMicInterval },
        { "nonMicThreshold", t.nonMicThreshold },
        { "nonMicInterval", t.nonMicInterval },
        { "winInteractive", t.winInteractive },
        { "winGame", t.winGame },
        { "netMachine", t.netMachine },
        { "videoQuality", t.videoQuality },
        { "netMachineInterval", t.netMachineInterval },
        { "videoQualityInterval", t.videoQualityInterval },
        { "upStageMicVolume", t.upStageMicVolume },
        { "downStageMicVolume", t.downStageMicVolume },
        { "reminder", t.reminder },
        { "teacherEmail", t.teacherEmail },
        { "floatWinImgUrl", t.floatWinImgUrl },
        { "buttonBannerUrl", t.buttonBannerUrl },
        { "popupImgUrl", t.popupImgUrl },
        { "popupUrl", t.popupUrl },
    };
}

inline QVariantMap toMap(const ZorvanStudent &s)
{
    return {
        { "userId", s.userId },
        { "token", s.token },
        { "loginInfo", s.loginInfo },
        { "studentUserId", s.studentUserId },
        { "age", s.age },
        { "level", s.level },
        { "campRemain", s.campRemain },
        { "mainRemain", s.mainRemain },
        { "interestRemain", s.interestRemain },
        { "isNew", s.isNew },
        { "birthYear", s.birthYear },
        { "birthMonth", s.birthMonth },
        { "birthDay", s.birthDay },
        { "nickName", s.nickName },
        { "selfTestUrl", s.selfTestUrl },
        { "rankLevelUrl", s.rankLevelUrl },
        { "vipInfo", s.vipInfo },
    };
}

// Nested data is reduced to what a table row can state: a source becomes its md5 and its number of
// URLs, and rules and pasters become counts. Replacing one URL by another therefore leaves the map
// equal as long as the md5 stays the same.
inline QVariantMap toMap(const ZorvanCourse &c)
{
    return {
        { "courseType", c.courseType },
        { "courseTypeDesc", c.courseTypeDesc },
        { "level", c.level },
        { "realUnit", c.realUnit },
        { "lesson", c.lesson },
        { "unit", c.unit },
        { "startTime", c.startTime },
        { "endTime", c.endTime },
        { "courseId", c.courseId },
        { "topic", c.topic },
        { "tag", c.tag },
        { "coursewareVersion", c.coursewareVersion },
        { "coursewareMd5", c.coursewareSource.md5 },
        { "coursewareUrls", c.coursewareSource.urls.size() },
        { "coursewareRules", c.coursewareRules.size() },
        { "codeVersion", c.codeVersion },
        { "codeMd5", c.codeSource.md5 },
        { "codeUrls", c.codeSource.urls.size() },
        { "codeRules", c.codeRules.size() },
        { "pasters", c.pasters.size() },
        { "gameConfigFlag", c.gameConfigFlag },
        { "certificate", c.certificate },
    };
}

inline QVariantMap toMap(const ZorvanStudentCourse &c)
{
    // The cast selects the ZorvanCourse overload; without it the call would pick this same
    // function and recurse without end.
    QVariantMap map = toMap(static_cast<const ZorvanCourse &>(c));
    map.insert({
        { "evaluated", c.evaluated },
        { "certificateAvailable", c.certificateAvailable },
        { "locked", c.locked },
        { "type", c.type },
        { "teacherId", c.teacherId },
        { "browseCourseType", c.browseCourseType },
    });
    return map;
}

inline QVariantMap toMap(const ZorvanStudentAiCourse &c)
{
    // Starts from the 28 entries of the student course map, 22 of them from ZorvanCourse, and adds
    // five.
    QVariantMap map = toMap(static_cast<const ZorvanStudentCourse &>(c));
    map.insert({
        { "courseLabel", c.courseLabel },
        { "teacherName", c.teacherName },
        { "teacherPicUrl", c.teacherPicUrl },
        { "unlockTime", c.unlockTime },
        { "courseStatus", c.courseStatus },
    });
    return map;
}

// `expected` overlaid on `base` must equal `actual`, field by field; floats
// are compared as the 32-bit values they were stored as.
inline bool sameFields(const QVariantMap &actual, QVariantMap base, const QVariantMap &expected)
{
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        // Without this check a misspelt key would be added to the base and then look like a wrong
        // value in the record.
        if (!base.contains(it.key())) {
            qWarning("unknown field %s", qPrintable(it.key()));
            return false;
        }
        base.insert(it.key(), it.value());
    }
    bool same = true;
    for (auto it = base.constBegin(); it != base.constEnd(); ++it) {
        const QVariant got = actual.value(it.key());
        const QVariant want = it.value();
        bool equal;
        // A double on one side is enough, so an expected integer 15 matches a stored 15.0.
        // Narrowing both sides lets an expected 0.1 match a float field: the stored value widens
        // to about 0.1000000015, and both narrow to the same float.
        if (want.userType() == QMetaType::Double || got.userType() == QMetaType::Double)
            equal = float(got.toDouble()) == float(want.toDouble());
        else
            equal = got == want;
        if (!equal) {
            qWarning("field %s: got %s, want %s", qPrintable(it.key()), qPrintable(got.toString()),
                     qPrintable(want.toString()));
            // The loop goes on after a mismatch, so one run reports each differing field.
            same = false;
        }
    }
    return same;
}
