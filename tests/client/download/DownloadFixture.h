#pragma once

// What the worker and manager suites share: a files folder for the school
// server holding the seed packages and test-made archives, and the requests
// built from them as the door keeper and the class window build theirs.

#include "DownloadManager/DownloadResource.h"
#include "TestEnv.h"
#include "ZipFixture.h"
#include "common/CommonFunc.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace DownloadFixture {

inline const QString &seed()
{
    static const QString path = QStringLiteral(SCHOOLSERVER_SEED_DATA);
    return path;
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

inline QString md5Of(const QString &path)
{
    return QString::fromLatin1(TestEnv::fileMd5(path));
}

// The served folder: the seed packages, and beside them broken.zip (not a
// zip), slip.zip (an entry climbing out), link.zip (a link entry), wrong.zip
// (a good zip under another MD5) and big.bin (random, `bigBytes` long).
inline bool makeFilesDir(const QString &dir, qint64 bigBytes = 8 * 1024 * 1024)
{
    if (!QDir().mkpath(dir + "/courseware") || !QDir().mkpath(dir + "/tenminutes"))
        return false;
    for (const char *name : { "courseware/code.zip", "courseware/1_1_2_3.zip", "tenminutes/wordmatch.zip",
                              "tenminutes/stage-a.zip" }) {
        QFile::remove(dir + "/" + name);
        if (!QFile::copy(seed() + "/files/" + QString(name), dir + "/" + name))
            return false;
    }
    using namespace ZipFixture;
    QByteArray big(int(bigBytes), Qt::Uninitialized);
    QRandomGenerator generator(12);
    generator.fillRange(reinterpret_cast<quint32 *>(big.data()), big.size() / 4);
    return writeFile(dir + "/broken.zip", QByteArray(3000, 'b'))
        && write(dir + "/slip.zip", { file("fine.txt", "fine"), file("../../evil.txt", "evil") })
        && write(dir + "/link.zip", { linkTo("out", "/"), file("out/evil.txt", "evil") })
        && write(dir + "/wrong.zip", { file("code/app.js", "not the app") })
        && writeFile(dir + "/big.bin", big);
}

inline QJsonObject seedJson(const QString &relative)
{
    return QJsonDocument::fromJson(readFile(seed() + "/" + relative)).object();
}

inline DownloadSource sourceOf(const QString &md5, const QStringList &urls)
{
    DownloadSource source;
    source.md5 = md5;
    for (const QString &url : urls) {
        DownloadUrl address;
        address.url = url;
        address.frequency = 10;
        address.minSpeed = 1;
        source.urls << address;
    }
    return source;
}

// One archive of a request, saved as `save` and extracted into `extract`.
inline DownloadInfo info(const QString &save, const QString &extract, const DownloadSource &source,
                         const QJsonArray &rules = QJsonArray())
{
    DownloadInfo i;
    i.savePath = save;
    i.extractPath = extract;
    i.source = source;
    i.checkRules = rules;
    return i;
}

inline QJsonArray checkRules(const char *member)
{
    const QJsonObject versions = seedJson(QStringLiteral("courseware/checkinfo.json"));
    return CommonFunc::jsonArrayFromString(versions.value(member).toObject().value("checkInfo").toString());
}

// The seed lesson in `root`: the shared code package and the lesson's
// courseware, both extracted into root/1_1_2_3, with their check rules.
inline QList<DownloadInfo> seedLesson(const QString &server, const QString &root)
{
    const QString folder = root + "/1_1_2_3";
    return {
        info(root + "/code.zip", folder,
             sourceOf(QStringLiteral("794da3ea8eb20b6b7d22f386fb1ba869"),
                      { server + "/files/courseware/code.zip" }),
             checkRules("codeVersionBo")),
        info(root + "/1_1_2_3.zip", folder,
             sourceOf(QStringLiteral("927c822520973219b673e91061cf0ed9"),
                      { server + "/files/courseware/1_1_2_3.zip" }),
             checkRules("versionBo")),
    };
}

inline DownloadResource resource(const QString &key, ResourceType type, const QList<DownloadInfo> &infos)
{
    DownloadResource r;
    r.resourceKey = key;
    r.resourceType = type;
    r.downloadInfos = infos;
    return r;
}

} // namespace DownloadFixture
