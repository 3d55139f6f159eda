/*
 * Loads the theme folders that have a usable config and keeps one theme, or none, as current.
 * Construction does the whole load: each theme read is listed and then offered, and the offer
 * makes it current if the client version and the time window allow. Both the offer and
 * setCurrentTheme end in changeCurrent, which stores the shared pointer under the mutex and emits
 * the signal. No receiver can be connected during construction, so the initial theme has to be
 * fetched with currentTheme.
 */
#include "ThemeManager/ThemeManager.h"

#include "common/ClientLog.h"
#include "common/CommonAPI.h"
#include "common/CommonFunc.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStringList>
#include <QTextStream>

ThemeManager::ThemeManager()
    : ThemeManager(CommonFunc::getResDir(), GetClientVersion())
{
}

ThemeManager::ThemeManager(const QString &themesDir, const QString &clientVersion)
    : m_themesDir(themesDir)
    , m_clientVersion(clientVersion)
{
    parseLocalThemeList();
}

QSharedPointer<ThemeInfo> ThemeManager::currentTheme() const
{
    std::lock_guard<std::mutex> lock(m_currentMutex);
    return m_current;
}

bool ThemeManager::setCurrentTheme(QString name)
{
    QSharedPointer<ThemeInfo> found;
    for (const auto &theme : qAsConst(m_themes)) {
        if (theme->name == name) {
            found = theme;
            break;
        }
    }
    // An unknown name leaves found null, which clears the current theme. Version and time window
    // are not checked on this path.
    changeCurrent(found);
    return true;
}

void ThemeManager::changeCurrent(const QSharedPointer<ThemeInfo> &theme)
{
    {
        std::lock_guard<std::mutex> lock(m_currentMutex);
        if (m_current == theme)
            return;
        m_current = theme;
    }
    // Emitted after the lock is released: a directly connected slot that calls currentTheme would
    // otherwise lock the same non-recursive mutex twice.
    emit signalThemeChanged();
}

bool ThemeManager::versionMeets(const QString &clientVersion, const QString &required)
{
    if (required.isEmpty())
        return true;
    const QStringList client = clientVersion.split(QLatin1Char('.'));
    const QStringList need = required.split(QLatin1Char('.'));
    const int n = qMax(client.size(), need.size());
    // Parts are compared as numbers, missing ones as 0: 1.10 meets 1.9 because 10 > 9, and 2.1
    // meets 2.1.0.
    for (int i = 0; i < n; ++i) {
        const int c = i < client.size() ? client.at(i).toInt() : 0;
        const int r = i < need.size() ? need.at(i).toInt() : 0;
        if (c != r)
            return c > r;
    }
    return true;
}

void ThemeManager::parseLocalThemeList()
{
    const QDir dir(m_themesDir);
    if (!dir.exists()) {
        LOG_INFO("ThemeDir %s is not exist", m_themesDir.toUtf8().constData());
        return;
    }
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isFile())
            continue;
        auto theme = QSharedPointer<ThemeInfo>::create();
        theme->name = entry.fileName();
        if (readThemeConfig(*theme)) {
            m_themes.append(theme);
            // When several folders qualify, the last one listed stays current.
            offerTheme(theme);
        } else {
            LOG_ERROR("Theme %s's config not exist", theme->name.toUtf8().constData());
        }
    }
}

bool ThemeManager::readThemeConfig(ThemeInfo &theme)
{
    QString text;
    QFile file(QDir(m_themesDir).filePath(theme.name + QStringLiteral("/info.config")));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        text = QString::fromUtf8(file.readAll());
    const QJsonObject config = CommonFunc::jsonObjectFromString(text);
    if (config.isEmpty())
        return false;
    // A missing time reads as 0; an end of 0 is long past, so offerTheme does not pick that theme,
    // though it stays selectable by name.
    theme.startTime = qint64(config.value(QStringLiteral("start_time")).toDouble(0));
    theme.endTime = qint64(config.value(QStringLiteral("end_time")).toDouble(0));
    theme.md5 = config.value(QStringLiteral("md5")).toString();
    theme.effectVersion = config.value(QStringLiteral("effect_version")).toString();
    return true;
}

void ThemeManager::offerTheme(const QSharedPointer<ThemeInfo> &theme)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (versionMeets(m_clientVersion, theme->effectVersion) && theme->startTime <= now
        && now <= theme->endTime)
        changeCurrent(theme);
}
