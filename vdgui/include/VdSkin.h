#pragma once

#include "VdGlobal.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVector>

// The known skins (folders of images or compiled Qt resource files mounted
// under ":/") and the current one. Entry 0 of the list is the default skin.
// GUI thread only.
class VDGUI_EXPORT VdSkin : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString skinName READ skinName NOTIFY skinNameChanged)
public:
    struct SkinInfo
    {
        QString name;
        QString prefix;
        QString url;
        bool isFolder = false;
    };
    using SkinPtr = QSharedPointer<SkinInfo>;

    VdSkin();
    ~VdSkin() override;

    QString skinName() const;
    QString getSkinResUrl() const;
    QString getDefaultSkinResUrl() const;

    Q_INVOKABLE bool setDefaultSkin(QString name = QStringLiteral("default"), QString prefix = QString(),
                                    QString url = QString());
    Q_INVOKABLE bool addSkin(QString name, QString prefix, QString url);
    Q_INVOKABLE bool removeSkin(QString name);
    Q_INVOKABLE void setSkin(int index);
    Q_INVOKABLE void setSkin(QString skinName);
    Q_INVOKABLE void updateSkin(QString skinName);
    Q_INVOKABLE void setCurrentSkinPath(QString path);
    Q_INVOKABLE void setDefaultskinPath(QString path);

signals:
    void skinNameChanged();
    void defaultSkinChanged();

private:
    void registerSkin(const SkinPtr &oldSkin, const SkinPtr &newSkin);
    void setSkin(const SkinPtr &skin);
    SkinPtr defaultEntry();

    QVector<SkinPtr> m_skins;
    SkinPtr m_current;
};
