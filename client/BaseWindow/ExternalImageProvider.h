#pragma once

#include <QObject>
#include <QQuickImageProvider>

// The QML image provider "external": images named by a file or resource path,
// optionally cut to one frame of a sprite strip ("<file>/<count>,<index>",
// count < 0 for a row of frames) or to a rectangle ("<file>/<x>:<y>:<w>:<h>").
// A file missing in the current theme's folder (<app dir>/Res/<theme>/) is
// read from the built-in ":Res" instead.
//
// Keeps no state: the QML engine calls requestImage on its image-reading
// thread, which reads only the theme manager's current theme and the files.
class ExternalImageProvider : public QObject, public QQuickImageProvider
{
    Q_OBJECT
public:
    explicit ExternalImageProvider(QObject *parent);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
