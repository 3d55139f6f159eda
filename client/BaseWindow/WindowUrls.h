#pragma once

#include <QString>
#include <QUrl>

// URLs and paths that every QML window of the client builds on. Each constant
// is built once and then returned as a copy.

// "qrc:/qml/" + file, the source of a QML window ("ClassWindow/CommonPopup.qml").
QUrl getQmlUrl(const QString &file);
// "image://external/:Res/": the built-in images through the provider "external".
QString getResourceUrl();
// The image prefix of the current theme: getResourceUrl() for none, "default"
// or an empty name, else "image://external/<app dir>/Res/<theme>/".
QString getResourceLocal();
// The application directory followed by "/".
QString getAppPath();
// ":/Qml/fontconfig.xml"
QString getFontConfigPath();
