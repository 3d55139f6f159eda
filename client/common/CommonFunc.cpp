/*
 * Wraps Qt's file, JSON, meta-object and timer classes in free functions. The file and folder
 * helpers turn their paths into "/" form before Qt sees them, and removing, sizing and copying a
 * folder work by calling themselves for each sub folder. Asset paths are plain strings built on
 * the application folder, whereas the update package path also depends on the data center's user
 * kind and creates its folder. The host look-up checks its names, runs an outside program and
 * blocks until it ends.
 */
#include "common/CommonFunc.h"

#include "common/ClientLog.h"
#include "common/CorvaleAppBase.h"
#include "common/SystemHelper.h"
#include "services/ZorvanDataCenter.h"

#include "ModulePath.h"
#include "PrivateFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Callers may hand over Windows-style paths; on this system "/" separates.
QString normalized(QString path)
{
    // A Linux file name may itself contain a backslash; such a file cannot be reached through
    // these helpers.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

QString applicationDir()
{
    // applicationDirPath needs an application object, so earlier calls take the folder from the
    // platform layer. Its trailing "/" is cut because the callers add their own; the root "/"
    // stays whole.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    QString dir = QString::fromStdString(winapi::GetProgramDirectory());
    if (dir.endsWith(QLatin1Char('/')) && dir.size() > 1)
        dir.chop(1);
    return dir;
}

// The data center's user kind; -1 without one.
int userKind()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    const QSharedPointer<ZorvanDataCenter> center
        = app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
    // The base class returns a null center, so a running application is not enough. -1 falls
    // outside the kinds that getUpdatePackagePath accepts.
    return center ? center->GetUserType() : -1;
}

// The folder exists afterwards as a folder (not a link) of this user with
// mode 0700; an existing one is narrowed to it.
bool makePrivateFolder(const QString &path)
{
    // Makes the parents only. The folder itself is left to EnsurePrivateFolder, so mkpath does not
    // create it first with the default mode.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return winapi::EnsurePrivateFolder(QFile::encodeName(path).toStdString());
}

// Property indexes run from the base class down, and QObject's objectName is index 0. Starting at
// 1 therefore skips just that one, and starting at propertyOffset() skips everything inherited.
// Members already in the JSON object stay unless a property has the same name.
void insertProperties(QObject *object, QJsonObject &json, int first)
{
    if (!object)
        return;
    const QMetaObject *meta = object->metaObject();
    for (int i = first; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        json.insert(QString::fromLatin1(property.name()), QJsonValue::fromVariant(property.read(object)));
    }
}

} // namespace

namespace CommonFunc {

bool isFileExist(const QString &path)
{
    return QFile::exists(normalized(path));
}

bool createFile(const QString &dirPath, const QString &fileName)
{
    const QString dirName = normalized(dirPath);
    QDir dir(dirName);
    if (!dir.exists()) {
        qDebug() << "不存在该路径";
        QDir().mkpath(dirName);
        return false;
    }
    const QString filePath = dir.filePath(normalized(fileName));
    // Tested before opening, because opening with WriteOnly would empty an existing file.
    if (QFile::exists(filePath)) {
        qDebug() << "文件存在";
        return true;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qDebug() << "打开失败";
        return false;
    }
    file.close();
    return true;
}

bool removeDir(const QString &dirPath)
{
    // QDir takes an empty path as the current folder, so without this test the working folder
    // would be emptied.
    if (dirPath.isEmpty())
        return false;
    QDir dir(normalized(dirPath));
    if (!dir.exists())
        return true;
    // Hidden entries too, and with System the entries Qt lists only so:
    // broken links, sockets and pipes. A folder left holding any of them
    // would stay on disk while its space was counted as freed.
    const QFileInfoList entries
        = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Failures inside the loop are not collected. An entry that could not be removed keeps its
    // folder non-empty, rmdir then fails, and the false result passes up through each outer level
    // in the same way.
    for (const QFileInfo &entry : entries) {
        // A link is removed as the link: following it would delete what lies
        // outside the folder.
        if (entry.isDir() && !entry.isSymLink())
            removeDir(entry.absoluteFilePath());
        else
            dir.remove(entry.fileName());
    }
    // Only the folder itself: its parents stay even when they are left empty.
    return QDir().rmdir(dir.absolutePath());
}

qint64 dirFileSize(const QString &dirPath)
{
    const QString path = normalized(dirPath);
    QDir dir(path);
    if (!dir.exists())
        return 0;
    qint64 size = 0;
    // Neither listing asks for hidden entries, so dot files and whole dot folders are left out and
    // the total can be smaller than what removeDir deletes.
    const QFileInfoList files = dir.entryInfoList(QDir::Files);
    for (const QFileInfo &file : files)
        size += file.size();
    const QStringList subDirs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &subDir : subDirs)
        size += dirFileSize(path + QDir::separator() + subDir);
    return size;
}

bool copyFileToPath(QString sourcePath, QString targetPath, bool coverFileIfExist)
{
    sourcePath = normalized(sourcePath);
    targetPath = normalized(targetPath);
    // With overwriting on, the target is removed before the copy, which for equal paths would
    // delete the source. This test comes before the existence check, so equal paths give true even
    // when no such file exists.
    if (sourcePath == targetPath)
        return true;
    if (!QFile::exists(sourcePath))
        return false;
    if (!QFile::exists(targetPath)) {
        // One level only; a deeper miss shows as a failed copy.
        const QString parent = QFileInfo(targetPath).absolutePath();
        if (!QDir(parent).exists())
            QDir().mkdir(parent);
    } else if (coverFileIfExist) {
        // QFile::copy does not overwrite, so the old file has to go first; if the copy then fails,
        // the old target is already gone. Without the flag an existing target stays and the call
        // gives false.
        QFile::remove(targetPath);
    }
    return QFile::copy(sourcePath, targetPath);
}

bool copyDirectoryFiles(const QString &sourceDir, const QString &targetDir, bool coverFileIfExist)
{
    QDir source(normalized(sourceDir));
    QDir target(normalized(targetDir));
    // Creates one level only, so the parent of the target must exist. In the recursion it does,
    // because each folder is made before its entries are copied.
    if (!target.exists() && !target.mkdir(target.absolutePath()))
        return false;
    const QFileInfoList entries = source.entryInfoList();
    for (const QFileInfo &entry : entries) {
        // The default listing includes both names. Following "." would copy the folder into itself
        // without end, and ".." would climb out of it.
        if (entry.fileName() == QLatin1String(".") || entry.fileName() == QLatin1String(".."))
            continue;
        if (entry.isDir()) {
            if (!copyDirectoryFiles(entry.filePath(), target.filePath(entry.fileName()), coverFileIfExist))
                return false;
            continue;
        }
        // When overwriting is off, a file already in the target makes the copy below fail and
        // stops the whole run. Entries copied before that point remain.
        if (coverFileIfExist && target.exists(entry.fileName()))
            target.remove(entry.fileName());
        if (!QFile::copy(entry.filePath(), target.filePath(entry.fileName())))
            return false;
    }
    return true;
}

QString getFileMd5(const QString &filePath)
{
    QFile file(normalized(filePath));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    // The size is read once, so bytes appended during the run are not hashed. A file of 10000
    // bytes is read as 4096, 4096 and 1808; an empty one skips the loop and gives the MD5 of no
    // data, not "".
    const qint64 total = file.size();
    qint64 done = 0;
    while (done < total) {
        const QByteArray chunk = file.read(qMin<qint64>(4096, total - done));
        // A read error, or a file that shrank meanwhile, gives no bytes. Without this exit done
        // would stop growing and the loop would not end.
        if (chunk.isEmpty())
            break;
        hash.addData(chunk);
        done += chunk.size();
    }
    file.close();
    return QString::fromLatin1(hash.result().toHex());
}

// Code 2, for example, gives "[2]No such file or directory".
QString formatSystemError(int code)
{
    // The untranslated description; a code without one gives an empty text.
    const char *text = strerrordesc_np(code);
    return QStringLiteral("[%1]%2").arg(code).arg(text ? QString::fromUtf8(text) : QString());
}

QString jsonObjectToString(const QJsonObject &object)
{
    // toJson indents by default, so the text spans several lines.
    return QString::fromUtf8(QJsonDocument(object).toJson());
}

QJsonObject jsonObjectFromString(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Broken text, an array and "{}" all end up as an empty object here.
    return document.isObject() ? document.object() : QJsonObject();
}

QJsonArray jsonArrayFromString(const QString &text, QJsonParseError *error)
{
    // The error reports syntax only: valid text that holds an object gives an empty array together
    // with NoError.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), error);
    return document.isArray() ? document.array() : QJsonArray();
}

void propertiesFromJson(QObject *object, const QJsonObject &json)
{
    if (!object)
        return;
    const QMetaObject *meta = object->metaObject();
    // Starts behind the inherited properties, so objectName and those of base classes are not
    // touched. A write that Qt refuses, for a read-only property or a value it cannot convert, is
    // passed over silently.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // An absent member gives an invalid variant: Qt resets the property or
        // writes its type's default.
        property.write(object, json.value(QString::fromLatin1(property.name())).toVariant());
    }
}

void propertiesToJson(QObject *object, QJsonObject &json)
{
    insertProperties(object, json, 1);
}

void ownPropertiesToJson(QObject *object, QJsonObject &json)
{
    if (object)
        insertProperties(object, json, object->metaObject()->propertyOffset());
}

void stopTimer(QTimer *timer)
{
    if (timer && timer->isActive())
        timer->stop();
}

void restartTimer(QTimer *timer, int msec)
{
    if (!timer)
        return;
    stopTimer(timer);
    // The full interval counts from here, whatever was left of an earlier run.
    timer->start(msec);
}

QString getFuAssetsDir()
{
    return QStringLiteral("%1/%2/").arg(applicationDir(), QStringLiteral("FuAssets"));
}

QString getPasterBundlePath(int id)
{
    return getFuAssetsDir() + QStringLiteral("/pasterResource_%1.bundle").arg(id);
}

QString getFuAssetsZipPath(int id)
{
    return getFuAssetsDir() + QStringLiteral("/%1.zip").arg(id);
}

QString getResDir()
{
    return QStringLiteral("%1/%2/").arg(applicationDir(), QStringLiteral("Res"));
}

QString getResPath(const QString &name)
{
    // The folder text already ends in "/", so this path has a single separator, unlike the zip
    // path below.
    return getResDir() + name;
}

QString getResZipPath(const QString &name)
{
    return getResDir() + QStringLiteral("/%1.zip").arg(name);
}

QString getUpdatePackagePath(bool exe)
{
    // Indexed by user kind, so the order matters: 0 is the first folder, 3 the last. A new entry
    // needs the range check below widened as well.
    static const char *const folders[]
        = { "TovrelTeacher", "TovrelStudent", "TovrelSupport", "TovrelRecord" };
    const int kind = userKind();
    if (kind < 0 || kind > 3)
        return QString();
    // The user's own cache, not the shared temporary folder: there another
    // local user could plant the file, or a link in its place, first.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/')
        + QLatin1String(folders[kind]);
    // An empty path means there is nowhere to store the package, so callers have to test for it
    // before writing.
    if (!makePrivateFolder(folder))
        return QString();
    return QDir::toNativeSeparators(
        folder + QLatin1Char('/') + (exe ? QStringLiteral("full-update.zip") : QStringLiteral("update.zip")));
}

QString NSLookupURL(const QString &url, const QString &dnsServer)
{
    // The URL needs its scheme: QUrl reads "example.com/a" as a path and gives an empty host.
    const QString host = QUrl(url).host(QUrl::FullyDecoded);
    if (!CSystemHelper::IsValidHost(host.toStdString())
        || !CSystemHelper::IsValidHost(dnsServer.toStdString()))
        return QString();
    QProcess lookup;
    // The arguments go to the program as a list, with no shell to interpret them.
    lookup.start(QStringLiteral("nslookup"), { QStringLiteral("-type=A"), host, dnsServer });
    // Waits without a time limit, so the calling thread stands still for as long as nslookup runs.
    // If the program cannot be started the wait ends at once and the result is empty. Only
    // standard output is returned, not error text.
    lookup.waitForFinished(-1);
    const QString result = QString::fromLocal8Bit(lookup.readAllStandardOutput());
    LOG_INFO("[CLIENT] the info of NSLookupURL is \nurl:%s  \ndns:%s  \nresult:%s", url.toUtf8().constData(),
             dnsServer.toUtf8().constData(), result.toUtf8().constData());
    return result;
}

bool isLowEndCpu()
{
    return isLowEndCpuName(QString::fromStdWString(CSystemHelper::GetCPUName()));
}

bool isLowEndCpuName(const QString &cpuName)
{
    // Empty parts are kept, so a leading or doubled space shifts the words and the name is judged
    // by an empty vendor or model.
    const QStringList parts = cpuName.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return false;
    const QString &vendor = parts.at(0);
    const QString &model = parts.at(1);
    if (vendor.startsWith(QLatin1String("Intel"), Qt::CaseInsensitive)) {
        return model.startsWith(QLatin1String("Celeron"), Qt::CaseInsensitive)
            || model.startsWith(QLatin1String("Pentium"), Qt::CaseInsensitive);
    }
    if (vendor.startsWith(QLatin1String("AMD"), Qt::CaseInsensitive)
        && model.startsWith(QLatin1String("A"), Qt::CaseInsensitive)) {
        const int dash = model.indexOf(QLatin1Char('-'));
        // Takes the digits between the "A" and the dash: "A8-7600" gives 8 and counts as low-end,
        // "A10-7800" gives 10 and does not. Text that is no number gives 0, which is how "Athlon"
        // comes out as low-end.
        const int number = (dash < 0 ? model : model.left(dash)).mid(1).toInt();
        return number < 10;
    }
    return false;
}

} // namespace CommonFunc
