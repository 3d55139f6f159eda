#pragma once

#include <QObject>
#include <QQuickImageProvider>

// The updater window's image provider ("image://external/"): an id is a path
// in the resources (":/...") or on disk; a suffix "/<count>,<index>" cuts one
// cell out of a picture of equal states, rows for a positive count, columns
// for a negative one. A decimal id equal to the registered key serves the
// picture registered from code. May be called on Qt Quick's loader threads.
class ExternalImageProvider : public QObject, public QQuickImageProvider
{
    Q_OBJECT
public:
    explicit ExternalImageProvider(QObject *parent = nullptr);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // Set before any request that uses them.
    static void setImage(const QImage &image);
    static void setImageKey(qint64 key);
};
