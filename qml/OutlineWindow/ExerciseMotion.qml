import QtQuick 2.12

// The entry and leaving motion of a review exercise: enter() waits `pause`,
// then slides `target` in from the right while it fades in; leave(next)
// slides it out to the left while it fades out, then calls next(). While
// either runs every press on the exercise is swallowed. `target` is centred
// in its parent (anchors.centerIn), whose horizontal offset is moved.
MouseArea {
    id: motion
    anchors.fill: parent
    z: 1000
    enabled: running
    acceptedButtons: Qt.AllButtons
    hoverEnabled: running
    onWheel: wheel.accepted = true

    property Item target: null
    property int pause: 400
    property int duration: 400
    readonly property real shift: 240 * Zoom
    readonly property bool running: entry.running || exit.running
    property var afterLeave: null

    signal entered()

    function enter() {
        exit.stop()
        if (target) {
            target.opacity = 0
            target.anchors.horizontalCenterOffset = shift
        }
        entry.restart()
    }
    function leave(next) {
        entry.stop()
        afterLeave = next
        exit.restart()
    }

    SequentialAnimation {
        id: entry
        PauseAnimation { duration: motion.pause }
        ParallelAnimation {
            NumberAnimation { target: motion.target; property: "opacity"; to: 1; duration: motion.duration }
            NumberAnimation {
                target: motion.target
                property: "anchors.horizontalCenterOffset"
                to: 0
                duration: motion.duration
                easing.type: Easing.OutCubic
            }
        }
        ScriptAction { script: motion.entered() }
    }
    SequentialAnimation {
        id: exit
        ParallelAnimation {
            NumberAnimation { target: motion.target; property: "opacity"; to: 0; duration: motion.duration }
            NumberAnimation {
                target: motion.target
                property: "anchors.horizontalCenterOffset"
                to: -motion.shift
                duration: motion.duration
                easing.type: Easing.InCubic
            }
        }
        ScriptAction {
            script: {
                var next = motion.afterLeave
                motion.afterLeave = null
                if (next)
                    next()
            }
        }
    }
}
