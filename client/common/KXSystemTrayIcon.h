#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

class QMenu;

// The client's icon in the notification area and its balloon messages. Qt
// docks the icon once a notification area appears on the display; with none
// nothing shows and balloons are dropped.
//
// Threads: the GUI thread.
class KXSystemTrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit KXSystemTrayIcon(QObject *parent = nullptr);
    ~KXSystemTrayIcon() override;

    void setIcon(const QIcon &icon);
    void setToolTip(const QString &tip);
    void setContextMenu(QMenu *menu);
    // Title and message the other way round from the tray's own call.
    void showMessage(const QString &message, const QString &title,
                     QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::Information,
                     int milliseconds = 10000);

    // For the application's checks; null when there is none.
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }

private:
    QSystemTrayIcon *m_trayIcon = nullptr;
};
