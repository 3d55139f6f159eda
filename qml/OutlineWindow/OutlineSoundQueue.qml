import QtQuick 2.12
import "../base"

// Plays its sounds one after another, then finished(). Empty entries are
// skipped, and so is a sound that cannot play.
//
// Each next sound starts from the event loop, never inside the player's own
// end handler: a play() issued while the media backend is still delivering
// the previous stream's end is undone by it right after (the player falls
// back to stopped with the new sound loaded), and the queue would wait for
// an end that never comes.
//
// A guard ends a sound whose end does not arrive (a sound server that loses
// the stream, a file that never loads): the sound's length and a margin once
// it is known, loadGuardMs until then. The child is never left in front of a
// box that waits for it.
Item {
    id: root
    property var pending: []
    property bool running: false
    property string logName: ""
    property int loadGuardMs: 8000
    property int endMarginMs: 4000
    readonly property alias source: player.source
    readonly property alias playbackState: player.playbackState
    signal finished()

    function start(sounds) {
        stop()
        pending = (sounds || []).filter(function (s) { return s !== undefined && s !== null && s !== "" })
        running = true
        advance()
    }
    function stop() {
        running = false
        pending = []
        step.stop()
        guard.stop()
        player.stop()
    }

    function log(text) {
        if (logName !== "" && typeof MainView !== "undefined")
            MainView.onQmlLogInfo(logName + " " + text)
    }
    function advance() {
        guard.stop()
        if (!running)
            return
        if (pending.length === 0) {
            running = false
            finished()
            return
        }
        // A source equal to the last one would not play again from its end.
        player.source = ""
        player.source = pending.shift()
        guard.interval = loadGuardMs
        guard.start()
        player.play()
    }

    Timer {
        id: step
        interval: 0
        onTriggered: root.advance()
    }
    Timer {
        id: guard
        onTriggered: {
            root.log("onGuard: no end of " + player.source + " after " + interval + " ms")
            player.stop()
            step.restart()
        }
    }
    CvUnLockMediaPlayer {
        id: player
        onDurationChanged: {
            if (root.running && guard.running && duration > 0) {
                guard.interval = duration + root.endMarginMs
                guard.restart()
            }
        }
        onStopped: {
            if (root.running && status === 7 /* EndOfMedia */) {
                guard.stop()
                step.restart()
            }
        }
        onSignalError: {
            if (!root.running)
                return
            root.log("onError: " + error + " " + errorString)
            guard.stop()
            step.restart()
        }
    }
}
