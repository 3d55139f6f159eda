#include "Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <memory>
#include <mutex>

namespace winapi {
namespace {

std::mutex g_storeLock;

// Entry names inside a key's group: the key's own marker, and one entry per
// value ("v_" + name) so that value names never meet the marker or a sub key.
const QString kKeyMarker = QStringLiteral("k");
const QString kValuePrefix = QStringLiteral("v_");

QString rootName(RegistryRoot root)
{
    switch (root) {
    case RegistryRoot::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case RegistryRoot::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case RegistryRoot::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RegistryRoot::Users:
        return QStringLiteral("HKEY_USERS");
    case RegistryRoot::CurrentConfig:
        break;
    }
    return QStringLiteral("HKEY_CURRENT_CONFIG");
}

// "Root/a/b" for "A\b\" (lower case, empty names dropped); "" when no name is left.
QString groupOf(RegistryRoot root, const std::string &path)
{
    QString p = QString::fromUtf8(path.c_str()).toLower();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList names = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (names.isEmpty())
        return QString();
    return rootName(root) + QLatin1Char('/') + names.join(QLatin1Char('/'));
}

QString valueEntry(const std::string &name)
{
    // Separators would open groups: they are kept as escapes in the entry name.
    QString n = QString::fromUtf8(name.c_str()).toLower();
    n.replace(QLatin1Char('%'), QLatin1String("%25"));
    n.replace(QLatin1Char('/'), QLatin1String("%2F"));
    n.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return kValuePrefix + n;
}

// nullptr when the user has no configuration folder to keep the store in.
QSettings *openStore()
{
    const QString file = QString::fromStdString(RegistryStorePath());
    if (file.isEmpty())
        return nullptr;
    QDir().mkpath(QFileInfo(file).absolutePath());
    return new QSettings(file, QSettings::IniFormat);
}

bool exists(QSettings &store, const QString &group)
{
    return store.contains(group + QLatin1Char('/') + kKeyMarker);
}

// One call's hold on a key: its group, the store lock and the open store.
// `store` is null when the path names no key or there is no store; the store
// is declared after the lock so that it is written back before the lock goes.
struct KeyAccess
{
    QString group;
    std::unique_lock<std::mutex> lock;
    std::unique_ptr<QSettings> store;
};

KeyAccess openKey(RegistryRoot root, const std::string &path)
{
    KeyAccess key;
    key.group = groupOf(root, path);
    if (key.group.isEmpty())
        return key;
    key.lock = std::unique_lock<std::mutex>(g_storeLock);
    key.store.reset(openStore());
    return key;
}

} // namespace

std::string RegistryStorePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        return std::string();
    return (base + QStringLiteral("/Tovrel/registry.ini")).toStdString();
}

bool RegCreateKey(RegistryRoot root, const std::string &path)
{
    const KeyAccess key = openKey(root, path);
    if (!key.store)
        return false;
    // Every key on the way down exists afterwards, as with the registry.
    const QStringList names = key.group.split(QLatin1Char('/'));
    QString prefix = names.first();
    for (int i = 1; i < names.size(); ++i) {
        prefix += QLatin1Char('/') + names.at(i);
        if (!exists(*key.store, prefix))
            key.store->setValue(prefix + QLatin1Char('/') + kKeyMarker, 1);
    }
    key.store->sync();
    return key.store->status() == QSettings::NoError;
}

bool RegKeyExists(RegistryRoot root, const std::string &path)
{
    const KeyAccess key = openKey(root, path);
    if (!key.store)
        return false;
    return exists(*key.store, key.group);
}

bool RegSetString(RegistryRoot root, const std::string &path, const std::string &name,
                  const std::string &value)
{
    const KeyAccess key = openKey(root, path);
    if (!key.store)
        return false;
    if (!exists(*key.store, key.group))
        return false;
    key.store->setValue(key.group + QLatin1Char('/') + valueEntry(name), QString::fromUtf8(value.c_str()));
    key.store->sync();
    return key.store->status() == QSettings::NoError;
}

bool RegQueryString(RegistryRoot root, const std::string &path, const std::string &name, std::string &value)
{
    const KeyAccess key = openKey(root, path);
    if (!key.store)
        return false;
    const QString entry = key.group + QLatin1Char('/') + valueEntry(name);
    if (!exists(*key.store, key.group) || !key.store->contains(entry))
        return false;
    value = key.store->value(entry).toString().toStdString();
    return true;
}

std::vector<std::string> RegSubKeys(RegistryRoot root, const std::string &path)
{
    std::vector<std::string> keys;
    const KeyAccess key = openKey(root, path);
    if (!key.store)
        return keys;
    key.store->beginGroup(key.group);
    for (const QString &child : key.store->childGroups())
        keys.push_back(child.toStdString());
    key.store->endGroup();
    return keys;
}

bool RegDeleteKey(RegistryRoot root, const std::string &path)
{
    const KeyAccess key = openKey(root, path);
    if (!key.store)
        return false;
    if (!exists(*key.store, key.group))
        return false;
    key.store->beginGroup(key.group);
    const bool hasSubKeys = !key.store->childGroups().isEmpty();
    key.store->endGroup();
    if (hasSubKeys)
        return false;
    key.store->remove(key.group);
    key.store->sync();
    return key.store->status() == QSettings::NoError;
}

} // namespace winapi
