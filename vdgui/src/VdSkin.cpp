/*
 * Keeps an ordered list of skins, whose first entry is the default, and a pointer to the current
 * skin. Entries are held by shared pointer, so the current skin stays usable after removeSkin
 * drops it from the list. Skins that are single files are Qt resource files: registerSkin swaps
 * their mounts when a skin is chosen by name or by entry, while folders need no mount.
 */
#include "VdSkin.h"

#include "VdApi.h"

#include <QDebug>
#include <QFileInfo>
#include <QResource>

namespace {
bool isFileOrFolder(const QString &url)
{
    const QFileInfo info(url);
    return info.exists() && (info.isDir() || info.isFile());
}
} // namespace

VdSkin::VdSkin()
    : QObject(nullptr)
{
}

VdSkin::~VdSkin() = default;

QString VdSkin::skinName() const
{
    return m_current ? m_current->name : QString();
}

QString VdSkin::getSkinResUrl() const
{
    return m_current ? m_current->url : QString();
}

QString VdSkin::getDefaultSkinResUrl() const
{
    return m_skins.isEmpty() ? QString() : m_skins.first()->url;
}

// The old file is unregistered before the new one is registered, so updateSkin can pass the same
// skin twice to have its file read again. Either argument may be null.
void VdSkin::registerSkin(const SkinPtr &oldSkin, const SkinPtr &newSkin)
{
    // The default skin's file stays mounted.
    if (oldSkin && !oldSkin->isFolder && !m_skins.isEmpty() && oldSkin->url != m_skins.first()->url)
        QResource::unregisterResource(oldSkin->url);
    if (newSkin && !newSkin->isFolder)
        QResource::registerResource(newSkin->url);
}

// On an empty list this puts in a blank entry, which then holds the first place; a later addSkin
// appends behind it and does not become the default.
VdSkin::SkinPtr VdSkin::defaultEntry()
{
    if (m_skins.isEmpty())
        m_skins.append(SkinPtr::create());
    return m_skins.first();
}

bool VdSkin::setDefaultSkin(QString name, QString prefix, QString url)
{
    SkinPtr skin = defaultEntry();
    if (!isFileOrFolder(url))
        qWarning() << "VdSkin::setDefaultSkin"
                   << "url is not a vaild file or directory";
    skin->name = name;
    skin->prefix = prefix;
    skin->url = url;
    QResource::registerResource(url);
    emit defaultSkinChanged();
    return true;
}

bool VdSkin::addSkin(QString name, QString prefix, QString url)
{
    if (name.isEmpty()) {
        qDebug() << "skin name is empty!";
        return false;
    }
    if (prefix.isEmpty())
        qWarning() << "skin prefix is null";
    if (url.isEmpty())
        qWarning() << "skin url is null";
    if (!isFileOrFolder(url)) {
        qWarning() << "url is not a vaild file or directory";
        return false;
    }
    SkinPtr skin = SkinPtr::create();
    skin->name = name;
    skin->prefix = prefix;
    skin->url = url;
    skin->isFolder = QFileInfo(url).isDir();
    const bool first = m_skins.isEmpty();
    m_skins.append(skin);
    // The first skin becomes the default and is mounted at once; later ones wait until they are
    // chosen.
    if (first) {
        QResource::registerResource(url);
        emit defaultSkinChanged();
    }
    return true;
}

bool VdSkin::removeSkin(QString name)
{
    for (int i = 0; i < m_skins.size(); ++i) {
        if (m_skins.at(i)->name == name) {
            m_skins.removeAt(i);
            return true;
        }
    }
    qWarning() << "VdSkin::removeSkin"
               << " the skin named: " << name << "is not exist";
    return false;
}

void VdSkin::setSkin(int index)
{
    // A negative index means the default skin. On an empty list even 0 ends in the warning, and
    // the current skin stays as it was.
    if (index < 0)
        index = 0;
    if (index < m_skins.size()) {
        m_current = m_skins.at(index);
        return;
    }
    qWarning() << "VdSkin::setSkin"
               << " invalid skin index" << index;
}

void VdSkin::setSkin(QString skinName)
{
    for (const SkinPtr &skin : qAsConst(m_skins)) {
        if (skin->name == skinName) {
            registerSkin(m_current, skin);
            m_current = skin;
            return;
        }
    }
}

void VdSkin::setSkin(const SkinPtr &skin)
{
    registerSkin(m_current, skin);
    m_current = skin;
    emit skinNameChanged();
}

void VdSkin::updateSkin(QString skinName)
{
    for (const SkinPtr &skin : qAsConst(m_skins)) {
        if (skin->name == skinName) {
            registerSkin(skin, skin);
            return;
        }
    }
}

void VdSkin::setCurrentSkinPath(QString path)
{
    // An entry made here is not in m_skins, so it cannot be found by name. If the current skin is
    // a list entry, the new path shows up in the list too.
    if (!m_current)
        m_current = SkinPtr::create();
    m_current->url = VdApi::qmlResToNativePath(path);
    emit skinNameChanged();
}

void VdSkin::setDefaultskinPath(QString path)
{
    defaultEntry()->url = VdApi::qmlResToNativePath(path);
    emit defaultSkinChanged();
}
