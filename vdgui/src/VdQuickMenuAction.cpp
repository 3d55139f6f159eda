/*
 * Holds the state of one declared menu item and notifies when it changes. VdQuickMenu reads the
 * getters while building a QMenu and routes clicks to on_qaction_triggered, which brings the
 * stored state up to date before passing them on. The state lives in a private object that a
 * derived class may replace with a larger one.
 */
#include "VdQuickMenuAction.h"

#include "VdQuickMenuPrivate.h"

VdQuickMenuAction::VdQuickMenuAction(QObject *parent)
    : QObject(parent)
    , d_ptr(new VdQuickMenuActionPrivate(this))
{
}

// Takes ownership of d; VdQuickMenu passes its extended private object this way.
VdQuickMenuAction::VdQuickMenuAction(VdQuickMenuActionPrivate *d, QObject *parent)
    : QObject(parent)
    , d_ptr(d)
{
}

VdQuickMenuAction::~VdQuickMenuAction()
{
    // The virtual destructor of the private class makes this right for the extended object too.
    delete d_ptr;
}

bool VdQuickMenuAction::enabled() const
{
    return d_ptr->enabled;
}
bool VdQuickMenuAction::isSeparator() const
{
    return d_ptr->separator;
}
bool VdQuickMenuAction::isCheckable() const
{
    return d_ptr->checkable;
}
bool VdQuickMenuAction::isChecked() const
{
    return d_ptr->checked;
}
bool VdQuickMenuAction::isVisible() const
{
    return d_ptr->visible;
}
QString VdQuickMenuAction::text() const
{
    return d_ptr->text;
}
QString VdQuickMenuAction::icon() const
{
    return d_ptr->icon;
}

void VdQuickMenuAction::setEnabled(bool enabled)
{
    // Staying silent on an equal value keeps QML bindings from running needlessly.
    if (d_ptr->enabled == enabled)
        return;
    d_ptr->enabled = enabled;
    emit enabledChanged();
}

void VdQuickMenuAction::setSeparator(bool separator)
{
    // Works one way: once an action is a separator, a later false has no effect.
    if (!d_ptr->separator)
        d_ptr->separator = separator;
}

void VdQuickMenuAction::setCheckable(bool checkable)
{
    d_ptr->checkable = checkable;
}

void VdQuickMenuAction::setChecked(bool checked)
{
    if (d_ptr->checked == checked)
        return;
    d_ptr->checked = checked;
    emit checkedChanged();
}

void VdQuickMenuAction::setVisible(bool visible)
{
    if (d_ptr->visible == visible)
        return;
    d_ptr->visible = visible;
    emit visibleChanged();
}

void VdQuickMenuAction::setText(const QString &text)
{
    if (d_ptr->text == text)
        return;
    d_ptr->text = text;
    emit textChanged();
}

void VdQuickMenuAction::setIcon(const QString &icon)
{
    if (d_ptr->icon == icon)
        return;
    d_ptr->icon = icon;
    emit iconChanged();
}

void VdQuickMenuAction::on_qaction_triggered(bool checked)
{
    // The state is stored first, so a handler of triggered already reads the new value.
    if (checked != d_ptr->checked) {
        d_ptr->checked = checked;
        emit checkedChanged();
    }
    emit triggered(checked);
}
