/*
 * Converts text between wide strings, UTF-8 and code page 936 by way of QString, and builds the
 * registry, version, disk and splitter helpers on top. Registry calls join a wide key and sub key
 * into one UTF-8 path for the winapi layer, and text read from it is turned back into wide text.
 * The splitter check reads its class ids through ReadRegistryString and then tests the named files
 * on disk, while registering and unregistering load one library and call an entry it exports. What
 * outlives a call is held in function-local statics, such as the codec and the version text.
 */
#include "common/CommonAPI.h"

#include "common/FileVersionInfo.h"

#include "DynamicLibrary.h"
#include "ModulePath.h"
#include "SystemFacts.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QTextCodec>

#include <memory>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Code page 936 is GBK; GB18030 is its superset where GBK is missing.
QTextCodec *codePage936()
{
    // Looked up once, on first use, and owned by Qt, so it is never deleted here. It stays null
    // when Qt has neither codec; both callers test for that.
    static QTextCodec *const codec = [] {
        QTextCodec *c = QTextCodec::codecForName("GBK");
        return c ? c : QTextCodec::codecForName("GB18030");
    }();
    return codec;
}

QString fromWide(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

} // namespace

namespace CommonAPI {

std::wstring Utf8ToWide(const std::string &text)
{
    if (text.empty())
        return std::wstring();
    // Malformed UTF-8 does not fail the call: Qt puts U+FFFD in its place.
    return QString::fromUtf8(text.data(), static_cast<int>(text.size())).toStdWString();
}

std::string WideToUtf8(const std::wstring &text)
{
    if (text.empty())
        return std::string();
    return fromWide(text).toUtf8().toStdString();
}

std::wstring MultiByteToWide(const std::string &text)
{
    QTextCodec *codec = codePage936();
    // A missing codec gives the same empty result as empty input, so a caller cannot tell the two
    // apart.
    if (text.empty() || !codec)
        return std::wstring();
    return codec->toUnicode(text.data(), static_cast<int>(text.size())).toStdWString();
}

std::string WideToMultiByte(const std::wstring &text)
{
    QTextCodec *codec = codePage936();
    if (text.empty() || !codec)
        return std::string();
    return codec->fromUnicode(fromWide(text)).toStdString();
}

void CreateDirectories(const std::wstring &path)
{
    QByteArray local = fromWide(path).replace(QLatin1Char('\\'), QLatin1Char('/')).toUtf8();
    int slash = local.indexOf('/');
    if (slash < 0)
        return;
    if (slash == 0)
        slash = local.indexOf('/', 1);
    // Works from the outermost folder inwards, since mkdir makes one level at a time. "/x/y/z.txt"
    // starts at index 2 and creates "/x/", then "/x/y/"; "z.txt" has no separator after it and is
    // left out. The loop ends when indexOf finds no further separator and gives -1.
    while (slash > 0) {
        const QByteArray prefix = local.left(slash + 1);
        if (::access(prefix.constData(), F_OK) != 0)
            ::mkdir(prefix.constData(), 0777); // a failure shows when the folder is used
        slash = local.indexOf('/', slash + 1);
    }
}

} // namespace CommonAPI

// ---- registry ----

namespace {

std::string registryPath(const std::wstring &key, const std::wstring &subKey)
{
    std::string path = CommonAPI::WideToUtf8(key);
    // Without a sub key the path is the key alone, with no trailing separator: "A" and "B" give
    // "A\B", "A" and "" give "A".
    if (!subKey.empty())
        path += "\\" + CommonAPI::WideToUtf8(subKey);
    return path;
}

} // namespace

namespace CommonAPI {

bool ReadRegistryString(const std::wstring &key, const std::wstring &subKey, std::wstring &value)
{
    // Cleared before the first return, so a failed read cannot leave the caller's old text behind.
    value.clear();
    std::string text;
    if (!winapi::RegQueryString(winapi::RegistryRoot::ClassesRoot, registryPath(key, subKey), std::string(),
                                text))
        return false;
    // The read buffer holds 1024 bytes of UTF-16 text with its terminator.
    const std::wstring wide = Utf8ToWide(text);
    // QString counts UTF-16 units, while the wide string holds a character beyond U+FFFF as one
    // element, so the size is taken from QString. 511 units plus the terminator make exactly 1024
    // bytes and pass; 512 make 1026 and fail.
    if ((QString::fromStdWString(wide).size() + 1) * 2 > 1024)
        return false;
    value = wide;
    return true;
}

bool WriteRegistryString(winapi::RegistryRoot root, const std::wstring &key, const std::wstring &subKey,
                         const std::wstring &valueName, const std::wstring &value)
{
    const std::string path = registryPath(key, subKey);
    if (!winapi::RegCreateKey(root, path))
        return false;
    // The key exists by now, but a value already stored under the name is left as it was: an empty
    // text does not clear it.
    if (value.empty())
        return true;
    return winapi::RegSetString(root, path, WideToUtf8(valueName), WideToUtf8(value));
}

bool DeleteRegistryKey(winapi::RegistryRoot root, const std::wstring &key, const std::wstring &subKey)
{
    const std::string path = WideToUtf8(key);
    if (!winapi::RegKeyExists(root, path))
        return false;
    // Nothing is deleted here. Going on would make registryPath return the parent key itself, and
    // that key would be the one deleted.
    if (subKey.empty())
        return true;
    return winapi::RegDeleteKey(root, registryPath(key, subKey));
}

} // namespace CommonAPI

// ---- program and disk values ----

QString GetClientVersion()
{
    // A standard mutex, so the thread sanitizer sees the first fill guarded
    // (Debian's Qt is not instrumented).
    static std::mutex lock;
    static QString version;
    std::lock_guard<std::mutex> locker(lock);
    if (!version.isEmpty())
        return version;
    std::unique_ptr<CommonAPI::CFileVersionInfo> info(CommonAPI::GetModuleVersionInfo());
    version = info ? QString::fromStdWString(info->ProductVersion()) : QStringLiteral("0.0.0.0");
    return version;
}

qint64 GetDiskSpaceMB(const QString &path, int which)
{
    if (which != 0 && which != 1)
        return 0;
    QString local = path;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Drive roots have no meaning here; the volume of "/" takes their place.
    static const QRegularExpression driveRoot(QStringLiteral("^[A-Za-z]:/?$"));
    // Runs after the separators are unified, so "C:", "C:/" and "C:\" all match; "C:/data" does
    // not and is passed on unchanged.
    if (driveRoot.match(local).hasMatch())
        local = QStringLiteral("/");
    uint64_t total = 0, free = 0;
    if (!winapi::GetDiskFreeSpace(local.toStdString(), total, free))
        return 0;
    // Whole mebibytes, rounded down: 1572864 bytes give 1, and less than 1048576 bytes give 0, the
    // same as a failure.
    return static_cast<qint64>((which == 0 ? total : free) / (1024 * 1024));
}

// ---- media splitter ----

namespace {

const wchar_t *const kSplitterClassIds[] = {
    L"CLSID\\{171252A0-8820-4AFE-9DF8-5C92B2D66B04}",
    L"CLSID\\{a19de2f2-2f74-4927-8436-61129d26c141}",
    L"CLSID\\{B98D13E7-55DB-4385-A33D-09FD1BA26338}",
};

std::string splitterFile()
{
    // No separator is added here, so the folder text has to end in one.
    return winapi::GetProgramDirectory() + "lav/LAVSplitter.ax";
}

} // namespace

bool IsLavSplitterRegistered()
{
    for (const wchar_t *classId : kSplitterClassIds) {
        std::wstring file;
        if (!CommonAPI::ReadRegistryString(classId, L"InprocServer32", file))
            return false;
        // An entry can outlast its file, so the registry alone does not decide: the file it names
        // must be there too. The first class id that fails ends the check.
        if (file.empty() || ::access(CommonAPI::WideToUtf8(file).c_str(), F_OK) != 0)
            return false;
    }
    return true;
}

bool RegisterLavSplitter()
{
    // This is the one path to true. After a first registration the caller learns of success by
    // asking again, when the class ids are found.
    if (IsLavSplitterRegistered())
        return true;
    void *library = winapi::LoadLibrary(splitterFile());
    if (!library)
        return false;
    using Entry = long (*)();
    if (auto registerServer = reinterpret_cast<Entry>(winapi::GetProcAddress(library, "DllRegisterServer")))
        registerServer();
    return false; // the library stays loaded
}

bool UnregisterLavSplitter()
{
    void *library = winapi::LoadLibrary(splitterFile());
    if (library) {
        using Entry = long (*)();
        if (auto unregisterServer
            = reinterpret_cast<Entry>(winapi::GetProcAddress(library, "DllUnregisterServer")))
            unregisterServer();
    }
    return false;
}
