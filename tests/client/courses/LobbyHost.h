#pragma once

#include <QQuickView>
#include <QStringList>

// A main view standing in for the lobby window: it records the two notices
// the course controller and its tips object send to the window.
class LobbyHost : public QQuickView
{
    Q_OBJECT
public:
    QStringList calls;
    Q_INVOKABLE void LoginLoadingEnd() { calls << QStringLiteral("LoginLoadingEnd"); }
    Q_INVOKABLE void ShowClassTipsView(QString strClassData, bool autoenter)
    {
        calls << QStringLiteral("ShowClassTipsView %1 %2")
                     .arg(strClassData, autoenter ? QStringLiteral("true") : QStringLiteral("false"));
    }
};
