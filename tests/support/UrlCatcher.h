#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Takes the URLs that QDesktopServices would hand to the desktop, once it is
// installed for a scheme: QDesktopServices::setUrlHandler(scheme, &catcher, "open").
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};
