/*
 * Turns the practice-material reply into two maps of download entries and, on request, into
 * download jobs. Each name is checked before any path is built from it. The maps sort by name, and
 * that order carries over into the job's file list and its key.
 */
#include "services/Zorvan10MinutesInfo.h"

#include "DownloadManager/CoursewarePackage.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace {

void readEntries(const QJsonArray &list, const char *group, QMap<QString, DownloadInfo> *entries)
{
    // Cleared first, so a reply without the array leaves no entries from an earlier one.
    entries->clear();
    for (const QJsonValue &value : list) {
        const QJsonObject element = value.toObject();
        const QString name = element.value(QLatin1String("name")).toString();
        if (!Zorvan10MinutesInfo::IsSafeName(name)) {
            LOG_WARN("[CLIENT] Get10MinutesInfo skips %s entry with unusable name:%s", group,
                     name.toUtf8().constData());
            continue;
        }
        DownloadInfo info;
        info.savePath = ResourceZipPath(name);
        info.extractPath = ResourceFolderPath(name);
        info.source.fromJsonObject(element);
        const QJsonValue flag = element.value(QLatin1String("checkFlag"));
        // Only the number 1 turns the check on; a JSON true or the string "1" leaves it off.
        info.checkFlag = flag.isDouble() && flag.toDouble() == 1.0;
        info.checkMd5 = element.value(QLatin1String("checkMd5")).toString();
        // When a name occurs twice, the later entry replaces the earlier one.
        entries->insert(name, info);
    }
}

DownloadResource buildResource(const QMap<QString, DownloadInfo> &entries, ResourceType type)
{
    DownloadResource resource;
    resource.needExtract = true;
    resource.cleanBeforeExtract = true;
    resource.needRecord = true;
    resource.continueOnExtractError = false;
    resource.resourceType = type;
    QStringList keys;
    for (const DownloadInfo &info : entries) {
        keys.append(info.source.md5);
        resource.downloadInfos.append(info);
    }
    // Entries a with MD5 "11" and b with "22" give "11_22" in whatever order the server listed
    // them. A changed MD5 changes the key; no entries give an empty key.
    resource.resourceKey = keys.join(QLatin1Char('_'));
    return resource;
}

} // namespace

bool Zorvan10MinutesInfo::IsSafeName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // isLetter and isDigit follow Unicode, so names in other scripts pass, while slashes, colons
    // and spaces do not.
    for (const QChar c : name) {
        if (!(c.isLetter() || c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('_')
              || c == QLatin1Char('-')))
            return false;
    }
    return true;
}

void Zorvan10MinutesInfo::fromJson(const QString &text)
{
    // Kept as received, including entries that are skipped below.
    reply = text;
    const QJsonObject object = CommonFunc::jsonObjectFromString(text);
    readEntries(object.value(QLatin1String("packages")).toArray(), "package", &packages);
    readEntries(object.value(QLatin1String("stage")).toArray(), "stage", &stages);
}

DownloadResource Zorvan10MinutesInfo::GetPackagesResource() const
{
    return buildResource(packages, ResourceTenMinutesPackage);
}

DownloadResource Zorvan10MinutesInfo::GetStagesResource() const
{
    return buildResource(stages, ResourceTenMinutesStage);
}
