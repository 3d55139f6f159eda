/*
 * Shows a Flash movie inside a QML scene by painting a FlashControl into a QQuickPaintedItem.
 * setSource() creates the control on demand and loads the file, the control's ready state releases
 * painting, and play() starts a timer that keeps repainting the item. stop() destroys the control,
 * so the next play() sets it up and loads the movie again.
 */
#include "VdFlashPlayer.h"

#include "FlashHost.h"
#include "VdApi.h"

#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

// Owns the control, the logo and the timer and deletes them; the pointer to the player is only a
// back reference. Deleting the timer here also ends the callbacks that use this object.
class VdFlashPlayerPrivate
{
public:
    explicit VdFlashPlayerPrivate(VdFlashPlayer *p)
        : player(p)
    {
    }
    ~VdFlashPlayerPrivate()
    {
        delete axWidget;
        delete logo;
        delete refreshTimer;
    }

    static bool isFlashFile(const QString &path)
    {
        const QFileInfo info(path);
        // The suffix is compared without regard to case, so "A.SWF" passes if the file exists. An
        // empty path fails.
        return info.exists() && path.endsWith(QLatin1String(".swf"), Qt::CaseInsensitive);
    }
    void setUp();
    void loadMovie();
    void destroyControl()
    {
        delete axWidget;
        axWidget = nullptr;
    }

    QString source;
    QString logoImageSource;
    VdFlashPlayer *player;
    FlashControl *axWidget = nullptr;
    QPixmap *logo = nullptr;
    QTimer *refreshTimer = nullptr;
    bool initialized = false;
    bool flashAvailable = false;
    bool movieLoaded = false;
};

void VdFlashPlayerPrivate::setUp()
{
    if (initialized)
        return;
    // Records the attempt, not its success: after a failure the library is not tried again for
    // each new source. flashAvailable holds the outcome.
    initialized = true;
    flashAvailable = true;
    FlashHost *host = FlashHost::instance();
    const QString library = host->libraryPath();
    if (library.isEmpty() || !QFileInfo::exists(library)) {
        flashAvailable = false;
        emit player->flashPluginLost();
        return;
    }
    axWidget = host->createControl();
    if (axWidget) {
        axWidget->resize(QSize(int(player->width()), int(player->height())));
        axWidget->park();
    }
    if (!axWidget || !axWidget->load()) {
        flashAvailable = false;
        destroyControl();
        emit player->flashPluginLost();
        return;
    }
    QObject::connect(axWidget, &FlashControl::readyStateChange, player, &VdFlashPlayer::OnReadyStateChange);
    axWidget->showTransparent();
    // A timer from before a stop() may still be there, since stop() destroys only the control.
    delete refreshTimer;
    refreshTimer = new QTimer;
    // 50 ms gives about 20 repaints a second while the movie plays.
    refreshTimer->setInterval(50);
    QObject::connect(refreshTimer, &QTimer::timeout, player, [this] { player->update(); });
}

void VdFlashPlayerPrivate::loadMovie()
{
    if (!initialized)
        return;
    // Keeps paint() from drawing until the control reports the new movie as ready.
    movieLoaded = false;
    if (axWidget && !source.isEmpty()) {
        const QFileInfo info(source);
        const bool playable
            = info.exists() && info.isFile() && source.endsWith(QLatin1String(".swf"), Qt::CaseInsensitive);
        const bool playing = refreshTimer && refreshTimer->isActive();
        // A running movie is rewound and its repaints stop before the file is exchanged; play()
        // then starts the timer again. If nothing was playing, the file is only loaded and waits
        // for play().
        if (playable && playing) {
            axWidget->rewind();
            refreshTimer->stop();
            axWidget->loadMovie(0, source);
            player->play();
        } else if (playable) {
            axWidget->loadMovie(0, source);
        } else {
            if (refreshTimer)
                refreshTimer->stop();
            emit player->flashSourceChanged();
        }
    }
    player->update();
}

VdFlashPlayer::VdFlashPlayer(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , d(new VdFlashPlayerPrivate(this))
{
}

VdFlashPlayer::~VdFlashPlayer()
{
    delete d;
}

bool VdFlashPlayer::flashCanWork() const
{
    return d->initialized && d->flashAvailable;
}

bool VdFlashPlayer::isPlaying() const
{
    return d->refreshTimer && d->refreshTimer->isActive();
}

QString VdFlashPlayer::source() const
{
    return d->source;
}

void VdFlashPlayer::setSource(const QString &url)
{
    const QString path = VdApi::qmlResourcePathToGuiPath(url);
    // Compared after conversion, so two spellings of a URL that lead to the same path do not
    // reload the movie.
    if (path == d->source)
        return;
    d->source = path;
    // The plugin is set up only for an existing movie file. Without an earlier setup loadMovie()
    // returns at once.
    if (VdFlashPlayerPrivate::isFlashFile(path))
        d->setUp();
    d->loadMovie();
}

QString VdFlashPlayer::logoImageSource() const
{
    return d->logoImageSource;
}

void VdFlashPlayer::setLogoImageSource(const QString &url)
{
    // An empty URL keeps the current logo instead of clearing it.
    if (url.isEmpty() || url == d->logoImageSource)
        return;
    d->logoImageSource = url;
    delete d->logo;
    d->logo = new QPixmap;
    // If loading fails the pixmap stays null, and drawing a null pixmap paints nothing.
    d->logo->load(VdApi::qmlResourcePathToGuiPath(url));
}

void VdFlashPlayer::play()
{
    // Hidden during setup and shown at the end; if there is no control, the item stays hidden.
    setVisible(false);
    // Reached on the first play and after stop(), which clears initialized.
    if (!d->initialized && VdFlashPlayerPrivate::isFlashFile(d->source)) {
        d->setUp();
        d->loadMovie();
    }
    if (!d->axWidget)
        return;
    d->axWidget->play();
    // Needs no null test: setUp() either leaves both control and timer or destroys the control.
    d->refreshTimer->start();
    setVisible(true);
}

void VdFlashPlayer::stop()
{
    setVisible(false);
    if (!d->axWidget)
        return;
    d->axWidget->rewind();
    d->refreshTimer->stop();
    d->destroyControl();
    // Makes the next play() build a new control and load the source again.
    d->initialized = false;
    update();
}

void VdFlashPlayer::OnReadyStateChange(int newState)
{
    // Only state 4 is acted on. A control that then reports a non-zero frame count lets paint()
    // draw; the signal goes out even if the count is zero.
    if (newState != 4)
        return;
    if (d->axWidget && d->axWidget->totalFrames() != 0)
        d->movieLoaded = true;
    emit flashSourceChanged();
}

void VdFlashPlayer::paint(QPainter *painter)
{
    if (!d->flashAvailable || !d->movieLoaded)
        return;
    if (d->axWidget)
        d->axWidget->render(painter);
    // Drawn after the movie, so it lies on top, unscaled at the top left corner.
    if (d->logo)
        painter->drawPixmap(0, 0, *d->logo);
}

void VdFlashPlayer::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    // The item stays out of sight until play() succeeds.
    setVisible(false);
}

void VdFlashPlayer::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChanged(newGeometry, oldGeometry);
    if (d->axWidget) {
        // Fractions are cut off, so a width of 100.9 gives 100. As in setUp(), park() follows the
        // resize.
        d->axWidget->resize(QSize(int(newGeometry.width()), int(newGeometry.height())));
        d->axWidget->park();
    }
}
