import QtQuick 2.12

// A bar with a draggable knob; value runs from 0 to 1.
Item {
    id: root
    property int progressBarWidth: 100
    property int progressBarHeight: 20
    property int progressIconWidth: 20
    property int progressIconHeight: 20
    property int borderLeft: 5
    property int borderRight: 5
    property int borderTop: 0
    property int borderBottom: 0
    property string progressBg: ""
    property string progressBar: ""
    property string progressIcon: ""
    property real value: 0.0
    property bool draggable: true
    property real mouseX: mouse.mouseX
    property bool pressed: mouse.pressed
    property bool hovered: false
    property real hoveredValue: 0
    readonly property alias knobItem: knob
    readonly property alias filledItem: filled

    signal mouseChangeVal(real val)

    clip: true
    width: progressBarWidth + borderLeft + borderRight
    height: Math.max(progressBarHeight + borderTop + borderBottom, progressIconHeight)

    // The value of a mouse position: the knob's centre follows the mouse.
    function valueAt(x) {
        var span = progressBarWidth - progressIconWidth
        var pos = x - progressIconWidth / 2
        if (pos <= 0)
            return 0
        if (pos >= span)
            return 1
        return pos / span
    }

    Image {
        anchors.centerIn: parent
        width: root.width
        height: root.height
        source: root.progressBg
    }
    BorderImage {
        id: filled
        x: root.borderLeft
        anchors.verticalCenter: parent.verticalCenter
        height: root.progressBarHeight
        width: root.value * (root.progressBarWidth - root.progressIconWidth) + root.progressIconWidth / 2
        source: root.progressBar
        horizontalTileMode: BorderImage.Repeat
    }
    Image {
        id: knob
        x: root.value * (root.progressBarWidth - root.progressIconWidth) + root.borderLeft
        anchors.verticalCenter: parent.verticalCenter
        width: root.progressIconWidth
        height: root.progressIconHeight
        source: root.progressIcon
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.draggable
        onEntered: root.hovered = true
        onExited: root.hovered = false
        onPressed: {
            root.value = root.valueAt(mouse.x)
            root.mouseChangeVal(root.value)
        }
        onPositionChanged: {
            root.hoveredValue = root.valueAt(mouse.x)
            if (pressed) {
                root.value = root.valueAt(mouse.x)
                root.mouseChangeVal(root.value)
            }
        }
        onReleased: root.mouseChangeVal(root.value)
    }
}
