#include "ClassWindow/NoticePlayer.h"

#include "common/ClientLog.h"

MediaNoticePlayer::MediaNoticePlayer()
{
    connect(&m_player, &QMediaPlayer::stateChanged, this, &NoticePlayer::stateChanged);
    connect(&m_player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this, [this] {
        LOG_ERROR("[CLIENT] notice player error: %s", m_player.errorString().toUtf8().constData());
    });
}

MediaNoticePlayer::~MediaNoticePlayer()
{
    // Whatever the player reports while it goes reaches no one: its owner
    // may be half destroyed by then.
    disconnect(&m_player, nullptr, this, nullptr);
}

void MediaNoticePlayer::setMedia(const QUrl &file)
{
    m_player.setMedia(file);
}

void MediaNoticePlayer::play()
{
    m_player.play();
}

void MediaNoticePlayer::stop()
{
    m_player.stop();
}

QMediaPlayer::State MediaNoticePlayer::state() const
{
    return m_player.state();
}
