import QtQuick 2.12

// The one-time mute guide: a picture of the mute button with a hand tapping
// it; it goes after 10000 ms or on any press.
Rectangle {
    // The view that shows this file (its context property may be shadowed by the file's own type name).
    property var view: null
    id: root
    // The dimming film only where the screen blends it: elsewhere the window
    // is shaped to its pictures and the lesson stays in sight around them.
    color: WindowShape.composited ? "#99000000" : "transparent"

    function finish() {
        handMove.stop()
        hideTimer.stop()
        MuteGuideView.hideView()
    }

    Item {
        id: design
        width: 1440
        height: 810
        anchors.centerIn: parent
        scale: Zoom

        Image {
            objectName: "guide"
            x: 324
            y: 164
            width: 470
            height: 361
            fillMode: Image.Stretch
            source: ResourceUrl + "ClassWindow/classtips/muteguide.png"
        }
        Image {
            id: hand
            objectName: "hand"
            x: 634
            y: 175
            width: 87
            height: 67
            source: ResourceUrl + "ClassWindow/classtips/hand.png"
        }
    }

    SequentialAnimation {
        id: handMove
        objectName: "handMove"
        loops: Animation.Infinite
        ParallelAnimation {
            NumberAnimation { target: hand; property: "x"; to: 694; duration: 500 }
            NumberAnimation { target: hand; property: "y"; to: 205; duration: 500 }
        }
        ParallelAnimation {
            NumberAnimation { target: hand; property: "x"; to: 634; duration: 500 }
            NumberAnimation { target: hand; property: "y"; to: 175; duration: 500 }
        }
    }

    Timer {
        id: hideTimer
        objectName: "hideTimer"
        interval: 10000
        onTriggered: root.finish()
    }

    MouseArea {
        anchors.fill: parent
        onPressed: root.finish()
    }

    Connections {
        target: MuteGuideView
        function onSignalShowView() {
            hand.x = 634
            hand.y = 175
            handMove.restart()
            hideTimer.restart()
        }
    }
}
