import QtQuick 2.12

// A progress bar: the indicator covers 0 to value of the width, or value to
// the end with reverse (a countdown). Interactive bars take a click's value.
Item {
    id: root
    property real value: 1
    property bool interactive: false
    property color progressColor: "#49d"
    property bool reverse: false
    property Component background: Rectangle {
        color: "#e6e6e6"
        border.width: 1
        border.color: "#808080"
    }
    property Component indicator: Rectangle {
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.lighter(root.progressColor, 1.5) }
            GradientStop { position: 1; color: root.progressColor }
        }
        border.color: Qt.darker(root.progressColor, 1.1)
    }
    readonly property alias indicatorItem: indicatorArea

    clip: true
    implicitWidth: 200
    implicitHeight: 20

    Loader {
        anchors.fill: parent
        sourceComponent: root.background
    }
    Item {
        id: indicatorArea
        x: root.reverse ? root.value * root.width : 0
        width: root.reverse ? (1 - root.value) * root.width : root.value * root.width
        height: root.height
        clip: true
        Loader {
            width: root.width
            height: parent.height
            x: -indicatorArea.x
            sourceComponent: root.indicator
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.interactive
        onClicked: root.value = mouse.x / root.width
    }
}
