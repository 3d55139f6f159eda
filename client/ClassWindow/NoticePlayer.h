#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

// What the class window needs of a player for its notice sounds: one local
// file at a time, started and stopped, with every change of the playing
// state reported. GUI thread only.
class NoticePlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setMedia(const QUrl &file) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual QMediaPlayer::State state() const = 0;

signals:
    void stateChanged(QMediaPlayer::State state);
};

using NoticePlayerFactory = std::function<std::unique_ptr<NoticePlayer>()>;

// The notice player on QMediaPlayer (GStreamer under Linux): plays without
// a sound device too, ending in StoppedState.
class MediaNoticePlayer : public NoticePlayer
{
    Q_OBJECT
public:
    MediaNoticePlayer();
    ~MediaNoticePlayer() override;

    void setMedia(const QUrl &file) override;
    void play() override;
    void stop() override;
    QMediaPlayer::State state() const override;

private:
    QMediaPlayer m_player;
};
