/*
 * Applies a triggers text to the record group by group. For a group that is present, its members
 * are read with typed helpers that return a fallback on a missing or mistyped value; a group that
 * is absent leaves its fields alone. Successive texts therefore add up, and a partial text can
 * update one group without touching the rest. The fallbacks are not always the built-in defaults
 * of the record, so an absent group and an empty one can give different results.
 */
#include "services/ZorvanServerTriggers.h"

#include "DownloadManager/JsonRead.h"
#include "common/CommonFunc.h"

#include <QJsonDocument>
#include <QJsonObject>

// Constant-initialized, so records created during static initialization can already use it for
// their default address.
const char *const ZorvanServerTriggers::DefaultTeacherEmail = "teachers@tovrel.invalid";

namespace {

bool readBool(const QJsonObject &group, const char *key, bool fallback)
{
    return group.value(QLatin1String(key)).toBool(fallback);
}

int readInt(const QJsonObject &group, const char *key, int fallback)
{
    return JsonRead::toInt(group.value(QLatin1String(key)), fallback);
}

// Takes no fallback: a missing number becomes 0, whatever default the field started with.
float readFloat(const QJsonObject &group, const char *key)
{
    return JsonRead::toFloat(group.value(QLatin1String(key)), 0.0f);
}

double readDouble(const QJsonObject &group, const char *key)
{
    return group.value(QLatin1String(key)).toDouble(0.0);
}

QString readText(const QJsonObject &group, const char *key, const QString &fallback = QString())
{
    return group.value(QLatin1String(key)).toString(fallback);
}

// A present group of another JSON type counts as an empty object.
bool takeGroup(const QJsonObject &top, const char *key, QJsonObject *group)
{
    // Presence alone counts, so "network": null returns true with an empty group. When the key is
    // absent, `group` is left as it was and must not be read.
    const auto it = top.constFind(QLatin1String(key));
    if (it == top.constEnd())
        return false;
    *group = it.value().toObject();
    return true;
}

} // namespace

void ZorvanServerTriggers::fromJson(const QString &text)
{
    const QJsonObject top = CommonFunc::jsonObjectFromString(text);
    // Reused for all groups; it is replaced whole before the members are read, so no member leaks
    // from one group into the next.
    QJsonObject group;

    if (takeGroup(top, "network", &group)) {
        // An empty `network` object turns upload off and sets the period to 0, while a text
        // without `network` leaves a new record at true and 10.
        networkUpload = readBool(group, "upload", false);
        networkShow = readBool(group, "show", false);
        networkZeroBad = readBool(group, "zeroBad", false);
        factorA = readFloat(group, "factorA");
        factorB = readFloat(group, "factorB");
        factorQ = readFloat(group, "factorQ");
        networkPeriod = readInt(group, "period", 0);
    }
    if (takeGroup(top, "guide", &group)) {
        guideVideo = readText(group, "video");
        guidePlay = readText(group, "play");
        guideShow = readBool(group, "show", false);
    }
    // Stored as text without reading its members; a group of another type is stored as an empty
    // object.
    if (takeGroup(top, "reminder", &group))
        reminder = QString::fromUtf8(QJsonDocument(group).toJson(QJsonDocument::Indented));
    if (takeGroup(top, "preview", &group))
        previewShow = readBool(group, "show", false);
    if (takeGroup(top, "noise", &group)) {
        selectNoiseHandler = readInt(group, "selectNoiseHandler", 0);
        winTeacherShow = readBool(group, "winTeacherShow", false);
        winStudentShow = readBool(group, "winStudentShow", false);
        nsEnable = readBool(group, "nsEnable", false);
        noiseTwirlingConfig = readFloat(group, "noiseTwirlingConfig");
        noiseElevocConfig = readFloat(group, "noiseElevocConfig");
    }
    if (takeGroup(top, "lowMic", &group)) {
        lowMicDetectEnable = readBool(group, "lowMicDetectEnable", false);
        // These fallbacks equal the built-in defaults, so a member left out returns to its default
        // and does not keep the value of an earlier text.
        lowMicThreshold = readInt(group, "lowMicThreshold", 25);
        lowMicInterval = readInt(group, "lowMicInterval", 30000);
        nonMicThreshold = readInt(group, "nonMicThreshold", 0);
        nonMicInterval = readInt(group, "nonMicInterval", 60000);
    }
    if (takeGroup(top, "interactiveGames", &group)) {
        winInteractive = readBool(group, "winInteractive", false);
        winGame = readBool(group, "winGame", false);
    }
    if (takeGroup(top, "dataCollection", &group)) {
        netMachine = readBool(group, "netMachine", false);
        videoQuality = readBool(group, "videoQuality", false);
        netMachineInterval = readDouble(group, "netMachineInterval");
        videoQualityInterval = readDouble(group, "videoQualityInterval");
    }
    if (takeGroup(top, "othersMicVolume", &group)) {
        // With just `upStageMicVolume` at 80 in the group, the result is 80 and 50, even if the
        // second was 30 before.
        upStageMicVolume = readInt(group, "upStageMicVolume", 100);
        downStageMicVolume = readInt(group, "downStageMicVolume", 50);
    }
    if (takeGroup(top, "email", &group))
        teacherEmail = readText(group, "teacherEmail", QString::fromLatin1(DefaultTeacherEmail));
    // Unlike the other groups, a partner group of another type is skipped.
    const QJsonValue ardMath = top.value(QLatin1String("ardMath"));
    // A null `ardMath` therefore keeps the four URLs, where takeGroup would have led to clearing
    // them. An object that lacks one of them does clear that one.
    if (ardMath.isObject()) {
        group = ardMath.toObject();
        floatWinImgUrl = readText(group, "floatWinImgUrl");
        buttonBannerUrl = readText(group, "buttonBannerUrl");
        popupImgUrl = readText(group, "popupImgUrl");
        popupUrl = readText(group, "popupUrl");
    }
}
