#pragma once

#include "VdGlobal.h"

#include <QObject>
#include <QQuickImageProvider>
#include <QString>

#include <mutex>

class QPixmap;

// The "tileimage" image provider: plain images by path with a fall-back from
// the current skin's folder to the default one, single tiles of image strips
// ("<path>/<count>,<index>"; a negative count cuts a row) and images masked
// by a second one ("&mask:<mask>&<source>").
//
// Threads: requestImage runs where the QML engine reads images (its image
// reader thread); setResUrl on the GUI thread. Both URLs are guarded by the
// mutex.
class VDGUI_EXPORT vdImageProvider : public QObject, public QQuickImageProvider
{
    Q_OBJECT
public:
    explicit vdImageProvider(const QString &defaultResUrl = QString());
    ~vdImageProvider() override;

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
    QString getAvailableImagePath(const QString &path);
    // Strips the mask part off id; *mask receives the loaded mask, which the
    // caller deletes.
    bool isMaskImage(QString &id, QPixmap **mask);
    void setResUrl(const QString &skinResUrl, const QString &defaultResUrl);

private:
    QString m_defaultResUrl;
    QString m_skinResUrl;
    // A standard mutex, so that the thread sanitizer sees the locking.
    std::mutex m_mutex;
};
