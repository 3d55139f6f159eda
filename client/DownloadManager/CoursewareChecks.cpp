/*
 * Compares files on disk with expected MD5 values. isContentKeepTheCheckFileRules first settles
 * whether the check file itself is acceptable, then parses it and passes its rules to
 * isContentKeepTheRules, which stops at the first one broken. isPackageFileMatchedMD5 stands apart
 * and tests a single file.
 */
#include "DownloadManager/CoursewareChecks.h"

#include "common/ClientLog.h"
#include "common/CommonFunc.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>

namespace CommonFunc {

bool isContentKeepTheRules(const QString &dirPath, const QJsonArray &rules)
{
    QElapsedTimer timer;
    timer.start();
    LOG_INFO("[Download] start check dirpath:%s", dirPath.toUtf8().constData());
    // A rule may name only the folder or files below it: its path is
    // normalised and must still be the folder's own or start with it. A
    // placeholder element (not an object, no "file_path") names the folder,
    // whose MD5 reads empty, as that of a missing file does.
    const QString folder = QDir::cleanPath(dirPath);
    // The closing slash matters: for folder "/c/a" the rule path "/../ab/x" normalises to
    // "/c/ab/x", which starts with "/c/a" but not with "/c/a/".
    const QString root = folder + QLatin1Char('/');
    bool result = true;
    for (const QJsonValue &value : rules) {
        const QJsonObject rule = value.toObject();
        // Joined without a separator, so "file_path" needs its leading slash: "/c/a" and "x.js"
        // would give "/c/ax.js", which fails as outside the folder.
        const QString file = QDir::cleanPath(dirPath + rule.value(QLatin1String("file_path")).toString());
        const QString expected = rule.value(QLatin1String("md5")).toString().toLower();
        if (file != folder && !file.startsWith(root)) {
            LOG_INFO("[Download] courseware content check failed,  file:%s leaves the folder",
                     file.toUtf8().constData());
            result = false;
            break;
        }
        const QString actual = getFileMd5(file).toLower();
        if (expected != actual) {
            LOG_INFO("[Download] courseware content check failed,  file:%s, serverMD5:%s, calMD5:%s",
                     file.toUtf8().constData(), expected.toUtf8().constData(), actual.toUtf8().constData());
            result = false;
            break;
        }
    }
    LOG_INFO("[Download] stop check dirpath:%s, duration(ms):%d", dirPath.toUtf8().constData(),
             static_cast<int>(timer.elapsed()));
    return result;
}

bool isContentKeepTheCheckFileRules(const QString &dirPath, const QString &serverMd5,
                                    const QString &checkFileName)
{
    const QString checkFile = dirPath + checkFileName;
    if (!serverMd5.isEmpty()) {
        const QString actual = getFileMd5(checkFile).toLower();
        // Only the computed value is lowered, so serverMd5 has to arrive in lower case.
        if (actual != serverMd5) {
            LOG_INFO("[Download] content check failed, file:%s, serverMD5:%s, calMD5:%s",
                     checkFile.toUtf8().constData(), serverMd5.toUtf8().constData(),
                     actual.toUtf8().constData());
            return false;
        }
    } else if (!QFile::exists(checkFile)) {
        // Neither an MD5 nor a file means there are no rules to hold. A file that exists is still
        // read and its rules applied, even without an MD5.
        return true;
    }
    QFile file(checkFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        LOG_INFO("[Download] content check failed, open failed file:%s", checkFile.toUtf8().constData());
        return false;
    }
    const QString content = QString::fromUtf8(file.readAll());
    return isContentKeepTheRules(dirPath, CommonFunc::jsonArrayFromString(content));
}

// Both strings are compared as they come, so "AB" does not match "ab".
bool isPackageFileMatchedMD5(const QString &filePath, const QString &fileMD5)
{
    const QString actual = getFileMd5(filePath);
    const bool matched = actual == fileMD5;
    LOG_INFO("[CLIENT] PackageFileMatchedMD5 Matched : [%d] \nfilePath:%s \ncalcMD5:%s \nfileMD5:%s",
             matched ? 1 : 0, filePath.toUtf8().constData(), actual.toUtf8().constData(),
             fileMD5.toUtf8().constData());
    return matched;
}

} // namespace CommonFunc
