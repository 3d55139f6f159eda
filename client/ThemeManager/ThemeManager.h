#pragma once

#include "ThemeManager/ThemeInfo.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <mutex>

// The interface themes installed as folders beside the program (Res/<name>/
// with an info.config). Picks the theme whose window of dates contains now
// and whose version requirement this client meets; the main window can switch
// by name.
//
// Threads: lives on the GUI thread. currentTheme() is also called from the
// QML image thread; it hands out a copy of the shared pointer under a lock,
// and the ThemeInfo objects are never changed after loading.
class ThemeManager : public QObject
{
    Q_OBJECT
public:
    // Loads the themes of CommonFunc::getResDir() for this client's version.
    ThemeManager();
    // Loads the themes of themesDir for the given client version.
    ThemeManager(const QString &themesDir, const QString &clientVersion);

    QSharedPointer<ThemeInfo> currentTheme() const;
    // The theme of that exact name becomes current; an unknown name clears
    // the current theme. Emits signalThemeChanged when the current theme
    // changes. Returns true.
    bool setCurrentTheme(QString name);

    QList<QSharedPointer<ThemeInfo>> themes() const { return m_themes; }

    // Whether clientVersion meets required: dotted numbers compared left to
    // right, the first unequal part decides, a missing part counts as 0; an
    // empty requirement always passes.
    static bool versionMeets(const QString &clientVersion, const QString &required);

signals:
    void signalThemeChanged();

private:
    void parseLocalThemeList();
    bool readThemeConfig(ThemeInfo &theme);
    void offerTheme(const QSharedPointer<ThemeInfo> &theme);
    void changeCurrent(const QSharedPointer<ThemeInfo> &theme);

    QString m_themesDir;
    QString m_clientVersion;
    QList<QSharedPointer<ThemeInfo>> m_themes;
    // std::mutex rather than QMutex: the thread sanitizer sees it.
    mutable std::mutex m_currentMutex;
    QSharedPointer<ThemeInfo> m_current;
};
