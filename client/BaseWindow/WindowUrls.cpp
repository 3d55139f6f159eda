/*
 * Builds the strings from which QML windows load their sources and images. Only the theme prefix
 * varies at run time: it is worked out from the application's current theme on each call and falls
 * back on the fixed built-in prefix.
 */
#include "BaseWindow/WindowUrls.h"

#include "ThemeManager/ThemeManager.h"
#include "common/CorvaleAppBase.h"

#include <QCoreApplication>

QUrl getQmlUrl(const QString &file)
{
    static const QString prefix = QStringLiteral("qrc:/qml/");
    return QUrl(prefix + file);
}

QString getResourceUrl()
{
    static const QString url = QStringLiteral("image://external/:Res/");
    return url;
}

QString getResourceLocal()
{
    // Stays "default" when the application, its theme manager or a current theme is missing, so an
    // early call still gets the built-in images.
    QString name = QStringLiteral("default");
    if (CorvaleAppBase *app = CorvaleAppBase::instance()) {
        if (const QSharedPointer<ThemeManager> themes = app->themeManager()) {
            if (const QSharedPointer<ThemeInfo> theme = themes->currentTheme())
                name = theme->name;
        }
    }
    if (name != QLatin1String("default") && !name.isEmpty())
        return QStringLiteral("image://external/%1/Res/%2/")
            .arg(QCoreApplication::applicationDirPath(), name);
    return getResourceUrl();
}

QString getAppPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString getFontConfigPath()
{
    static const QString path = QStringLiteral(":/Qml/fontconfig.xml");
    return path;
}
