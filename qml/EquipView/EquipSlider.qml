import QtQuick 2.12

// A volume slider from 0 to 1; moved(value) follows every change by the user.
Item {
    id: root
    property real value: 0
    signal moved(real value)

    width: 440 * Zoom
    height: 40 * Zoom

    Rectangle {
        id: track
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 12 * Zoom
        radius: height / 2
        color: "#f3dfbd"
        Rectangle {
            width: knob.x + knob.width / 2
            height: parent.height
            radius: parent.radius
            color: "#ffa928"
        }
    }

    Rectangle {
        id: knob
        objectName: "sliderKnob"
        width: 34 * Zoom
        height: width
        radius: width / 2
        anchors.verticalCenter: parent.verticalCenter
        x: root.value * (root.width - width)
        color: "#ffffff"
        border.color: "#d9781a"
        border.width: 4 * Zoom
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        function set(x) {
            var v = (x - knob.width / 2) / (root.width - knob.width)
            root.value = Math.max(0, Math.min(1, v))
            root.moved(root.value)
        }
        onPressed: set(mouse.x)
        onPositionChanged: if (pressed) set(mouse.x)
    }
}
