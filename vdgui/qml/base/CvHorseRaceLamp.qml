import QtQuick 2.12
import "api.js" as Api

// A one-line text that scrolls sideways under the mouse when it does not fit.
Item {
    id: root
    property string text: ""
    property int speed: 10
    property int textAlign: Text.AlignLeft
    property string fontIndex: ""
    property color background: "transparent"
    property Item visibleFixedAncestor: null
    readonly property bool racing: measure.implicitWidth > width
    readonly property alias animating: race.running
    readonly property alias textItem: label

    clip: true

    Rectangle {
        anchors.fill: parent
        color: root.background
    }
    VdText {
        id: measure
        visible: false
        text: root.text
        fontIndex: root.fontIndex
    }
    VdText {
        id: spacer
        visible: false
        text: "    " + root.text
        font: measure.font
    }
    VdText {
        id: label
        width: root.racing ? implicitWidth : root.width
        height: root.height
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: root.racing ? Text.AlignLeft : root.textAlign
        text: root.racing ? root.text + "    " + root.text : root.text
        fontIndex: root.fontIndex
    }

    NumberAnimation {
        id: race
        target: label
        property: "x"
        from: 0
        to: -spacer.implicitWidth
        duration: root.speed * spacer.implicitWidth
        loops: Animation.Infinite
    }

    CvMouseFilter {
        onEntered: {
            if (root.racing && !race.running)
                race.start()
        }
        onExited: {
            race.stop()
            label.x = 0
        }
    }

    VdTimer {
        id: edgeCheck
        interval: 200
        repeat: true
        onTriggered: {
            var a = root.visibleFixedAncestor
            if (!a) {
                label.visible = true
                return
            }
            var left = root.mapToItem(a, 0, 0).x
            var right = root.mapToItem(a, root.width, 0).x
            label.visible = !(left <= 0 || right >= a.width)
        }
    }
    Component.onCompleted: edgeCheck.start()
}
