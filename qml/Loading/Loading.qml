import QtQuick 2.12

// A small spinner: eight dots around a circle, the brightest one turning.
Item {
    id: root
    width: 80
    height: 80
    property color color: "#ffa928"
    property bool running: visible
    property int step: 0

    Repeater {
        model: 8
        Rectangle {
            readonly property real angle: index * Math.PI / 4
            readonly property real r: Math.min(root.width, root.height) * 0.38
            width: Math.min(root.width, root.height) * 0.16
            height: width
            radius: width / 2
            color: root.color
            opacity: 0.25 + 0.75 * (1 - (((root.step - index) % 8 + 8) % 8) / 8)
            x: root.width / 2 + r * Math.sin(angle) - width / 2
            y: root.height / 2 - r * Math.cos(angle) - height / 2
        }
    }

    Timer {
        interval: 100
        repeat: true
        running: root.running
        onTriggered: root.step = (root.step + 1) % 8
    }
}
