/*
 * Wraps one QSystemTrayIcon that is created and shown in the constructor, hidden in the
 * destructor, and reached through the forwarding setters and showMessage.
 */
#include "common/KXSystemTrayIcon.h"

#include <QMenu>

KXSystemTrayIcon::KXSystemTrayIcon(QObject *parent)
    : QObject(parent)
{
    m_trayIcon = new QSystemTrayIcon(this);
    // The student client's resources hold no such image: the icon stays empty
    // until the application sets its own.
    m_trayIcon->setIcon(QIcon(QStringLiteral(":/Res/mainwindow_head.png")));
    m_trayIcon->setToolTip(QStringLiteral("Tovrel"));
    m_trayIcon->show();
}

KXSystemTrayIcon::~KXSystemTrayIcon()
{
    // The tray icon is a child of this object, so it still exists here; the QObject base
    // destructor deletes it after this body has run.
    if (m_trayIcon)
        m_trayIcon->hide();
}

void KXSystemTrayIcon::setIcon(const QIcon &icon)
{
    if (m_trayIcon)
        m_trayIcon->setIcon(icon);
}

void KXSystemTrayIcon::setToolTip(const QString &tip)
{
    if (m_trayIcon)
        m_trayIcon->setToolTip(tip);
}

void KXSystemTrayIcon::setContextMenu(QMenu *menu)
{
    if (m_trayIcon)
        m_trayIcon->setContextMenu(menu);
}

void KXSystemTrayIcon::showMessage(const QString &message, const QString &title,
                                   QSystemTrayIcon::MessageIcon icon, int milliseconds)
{
    if (m_trayIcon)
        m_trayIcon->showMessage(title, message, icon, milliseconds);
}
