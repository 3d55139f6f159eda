#pragma once

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>

class VdQuickMenuAction;

class VdQuickMenuActionPrivate
{
public:
    explicit VdQuickMenuActionPrivate(VdQuickMenuAction *owner)
        : q_ptr(owner)
    {
    }
    virtual ~VdQuickMenuActionPrivate() = default;

    VdQuickMenuAction *q_ptr;
    bool enabled = true;
    bool separator = false;
    bool checkable = false;
    bool checked = true;
    bool visible = true;
    QString text;
    QString icon;
};

class VdQuickMenuPrivate : public VdQuickMenuActionPrivate
{
public:
    using VdQuickMenuActionPrivate::VdQuickMenuActionPrivate;

    // Not owned: the QML declaration made them.
    QList<VdQuickMenuAction *> actions;
    QPointer<QMenu> menu;
};

namespace VdMenuStyle {
// Fills %1..%N of tmpl with values in one pass, so that a value containing
// "%1" or "%20" (a path, say) is inserted as it stands.
QString fill(const QString &tmpl, const QStringList &values);
} // namespace VdMenuStyle
