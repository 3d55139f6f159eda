#pragma once

#include "VdGlobal.h"

#include <QQuickPaintedItem>

class VdFlashPlayerPrivate;

// Plays a Flash movie (".swf") in a QML scene: the control lives in a hidden
// container window and the item paints a snapshot of it every 50 ms while
// the movie plays, with an optional logo on top. Where no Flash control is
// installed (always on Linux) the item emits flashPluginLost() once, stays
// invisible and paints nothing. GUI thread only.
class VDGUI_EXPORT VdFlashPlayer : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource)
    Q_PROPERTY(QString logoImageSource READ logoImageSource WRITE setLogoImageSource)
public:
    explicit VdFlashPlayer(QQuickItem *parent = nullptr);
    ~VdFlashPlayer() override;

    bool flashCanWork() const;
    bool isPlaying() const;
    QString source() const;
    void setSource(const QString &url);
    QString logoImageSource() const;
    void setLogoImageSource(const QString &url);

    void paint(QPainter *painter) override;

signals:
    void flashPluginLost();
    void flashSourceChanged();

public slots:
    void play();
    void stop();

protected:
    void componentComplete() override;
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private slots:
    void OnReadyStateChange(int newState);

private:
    VdFlashPlayerPrivate *d;
    friend class VdFlashPlayerPrivate;
};
