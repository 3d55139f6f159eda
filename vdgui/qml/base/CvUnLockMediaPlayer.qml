import QtQuick 2.12
import QtMultimedia 5.12

// A media player that reports its loading to the screen's overlay
// (the item with the id unlockMediaPlayerLoading), which blocks the mouse
// while any player of the screen loads.
Item {
    id: root
    property alias source: player.source
    property alias autoLoad: player.autoLoad
    property alias autoPlay: player.autoPlay
    property alias loops: player.loops
    property alias muted: player.muted
    property alias volume: player.volume
    property alias playbackRate: player.playbackRate
    readonly property alias position: player.position
    readonly property alias duration: player.duration
    readonly property alias status: player.status
    readonly property alias playbackState: player.playbackState
    readonly property alias seekable: player.seekable
    readonly property alias bufferProgress: player.bufferProgress
    readonly property alias hasAudio: player.hasAudio
    readonly property alias hasVideo: player.hasVideo
    readonly property alias availability: player.availability
    property alias audioRole: player.audioRole
    property alias playlist: player.playlist
    readonly property alias error: player.error
    readonly property alias errorString: player.errorString
    property int virtualId: 0

    signal signalError(string error, string errorString)
    signal paused()
    signal playing()
    signal stopped()

    function play() { player.play() }
    function pause() { player.pause() }
    function stop() { player.stop() }
    function seek(offset) { player.seek(offset) }
    function supportedAudioRoles() { return player.supportedAudioRoles() }

    function overlay() {
        return typeof unlockMediaPlayerLoading === "undefined" ? null : unlockMediaPlayerLoading
    }
    function register() {
        var o = overlay()
        if (virtualId === 0 && o)
            virtualId = o.addMediaPlayer()
    }

    MediaPlayer {
        id: player
        onStatusChanged: {
            root.register()
            var o = root.overlay()
            if (o && root.virtualId !== 0)
                o.setMediaPlayerState(root.virtualId, status === MediaPlayer.Loading)
        }
        onError: root.signalError(error, errorString)
        onPaused: root.paused()
        onPlaying: root.playing()
        onStopped: root.stopped()
        Component.onCompleted: root.register()
    }

    Component.onDestruction: {
        var o = overlay()
        if (o && virtualId !== 0)
            o.delMediaPlayer(virtualId)
    }
}
