import QtQuick 2.12
import "../base"
import "OutlineRules.js" as Rules

// The recording indicator: a ring that fills with the elapsed share of the
// maximum time and shows the remaining seconds; it is the stop button, from
// 1500 ms after the start. Two level meters of eight bars show the input.
Item {
    id: root
    objectName: "recordBar"
    width: 760 * Zoom
    height: 200 * Zoom

    property int maxtime: 0
    property int elapsed: 0
    property var levels: [0, 0, 0, 0, 0, 0, 0, 0]
    property bool stoppable: false

    function reset() {
        tick.stop()
        arm.stop()
        elapsed = 0
        stoppable = false
        timeText.text = ""
        levels = [0, 0, 0, 0, 0, 0, 0, 0]
        ring.requestPaint()
    }

    Timer {
        id: tick
        interval: 100
        repeat: true
        triggeredOnStart: true
        onTriggered: {
            root.elapsed += 100
            timeText.text = Rules.remainingText(root.maxtime, root.elapsed)
            ring.requestPaint()
        }
    }
    Timer {
        id: arm
        interval: 1500
        onTriggered: root.stoppable = true
    }

    Connections {
        target: OutlineWindow
        function onSignalStartRecord(maxtime) {
            root.reset()
            root.maxtime = maxtime
            root.elapsed = -100 // the first tick fires at once
            tick.start()
            arm.start()
        }
        function onSignalStopRecord(error) {
            root.reset()
        }
        function onSignalRecordVolume(value) {
            var next = root.levels.slice(0, 7)
            next.unshift(value)
            root.levels = next
        }
    }

    Row {
        id: leftMeter
        anchors.right: ring.left
        anchors.rightMargin: 30 * Zoom
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10 * Zoom
        layoutDirection: Qt.RightToLeft
        Repeater {
            model: 8
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 10 * Zoom
                radius: width / 2
                height: Rules.levelBarHeight(root.levels[index]) * Zoom
                color: "#ffffff"
            }
        }
    }

    Canvas {
        id: ring
        objectName: "ring"
        anchors.centerIn: parent
        width: 180 * Zoom
        height: 180 * Zoom
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var r = width / 2 - 8 * Zoom
            ctx.lineWidth = 12 * Zoom
            ctx.strokeStyle = "#ffe2c8"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
            ctx.stroke()
            if (root.maxtime > 0) {
                var share = Math.min(1, Math.max(0, root.elapsed) / root.maxtime)
                ctx.strokeStyle = "#ec7b3a"
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + share * 2 * Math.PI)
                ctx.stroke()
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: parent.width * 0.66
            height: width
            radius: width / 2
            color: "#ec7b3a"
            VdText {
                id: timeText
                objectName: "timeText"
                fontIndex: "Outline_ffffff44#" + Zoom
                anchors.centerIn: parent
            }
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.stoppable
            onClicked: OutlineWindow.UserStopRecord()
        }
    }

    Row {
        anchors.left: ring.right
        anchors.leftMargin: 30 * Zoom
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10 * Zoom
        Repeater {
            model: 8
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 10 * Zoom
                radius: width / 2
                height: Rules.levelBarHeight(root.levels[index]) * Zoom
                color: "#ffffff"
            }
        }
    }
}
