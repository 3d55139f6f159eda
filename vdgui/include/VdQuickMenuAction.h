#pragma once

#include "VdGlobal.h"

#include <QObject>
#include <QString>

class VdQuickMenuActionPrivate;

// One entry of a QML-declared menu ("VdMenuAction"). Its state is copied
// into a native QAction each time the menu opens; choosing the entry comes
// back as triggered(checked). GUI thread only.
class VDGUI_EXPORT VdQuickMenuAction : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool separator READ isSeparator WRITE setSeparator)
    Q_PROPERTY(bool checkable READ isCheckable WRITE setCheckable)
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked NOTIFY checkedChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY iconChanged)
public:
    explicit VdQuickMenuAction(QObject *parent = nullptr);
    ~VdQuickMenuAction() override;

    bool enabled() const;
    bool isSeparator() const;
    bool isCheckable() const;
    bool isChecked() const;
    bool isVisible() const;
    QString text() const;
    QString icon() const;
    void setEnabled(bool enabled);
    // Once a separator, always a separator.
    void setSeparator(bool separator);
    void setCheckable(bool checkable);
    void setChecked(bool checked);
    void setVisible(bool visible);
    void setText(const QString &text);
    void setIcon(const QString &icon);

    VdQuickMenuActionPrivate *d_func() const { return d_ptr; }

signals:
    void enabledChanged();
    void checkedChanged();
    void visibleChanged();
    void textChanged();
    void iconChanged();
    void triggered(bool checked);

protected slots:
    void on_qaction_triggered(bool checked);

protected:
    VdQuickMenuAction(VdQuickMenuActionPrivate *d, QObject *parent);
    VdQuickMenuActionPrivate *d_ptr;
};
