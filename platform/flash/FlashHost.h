#pragma once

#include <QObject>
#include <QSize>
#include <QString>

class QPainter;

// Visible from the library that links the layer in (libVdGUI.so), so that a
// test can install its host in that library's copy.
#define FLASH_LAYER_EXPORT __attribute__((visibility("default")))

// One Flash control in its hidden container window. The calls are those the
// Flash item makes; results of the movie calls are not reported, as with the
// control itself. GUI thread only.
class FLASH_LAYER_EXPORT FlashControl : public QObject
{
    Q_OBJECT
public:
    ~FlashControl() override;

    // Loads the control into the container; false when it cannot be loaded.
    virtual bool load() = 0;
    virtual void loadMovie(int layer, const QString &file) = 0;
    virtual void play() = 0;
    virtual void rewind() = 0;
    // The "TotalFrames" property of the current movie.
    virtual int totalFrames() const = 0;
    // Draws the container with its background and children at (0, 0).
    virtual void render(QPainter *painter) = 0;
    virtual void resize(const QSize &size) = 0;
    // Moves the container to (1 - width, 1 - height): all but one pixel off
    // the screen's top-left corner.
    virtual void park() = 0;
    // Shows the container at zero opacity.
    virtual void showTransparent() = 0;

signals:
    // The control's ready state; 4 means the movie is completely loaded.
    void readyStateChange(int newState);
};

// Where the control comes from: its registration and its creation.
class FLASH_LAYER_EXPORT FlashHost
{
public:
    virtual ~FlashHost();
    // The path of the control's library from its registration; empty when
    // the control is not installed.
    virtual QString libraryPath() const = 0;
    // A new container without a parent; the caller owns it.
    virtual FlashControl *createControl() = 0;

    // The host in use: the Linux one (no Flash), unless a test installed
    // another. The host is not owned.
    static FlashHost *instance();
    static void setInstance(FlashHost *host);
};
