import QtQuick 2.12

// Shows that a Flickable scrolls: the text fades out at an edge with more
// beyond it, and a bar at the right tells where the view stands. The wheel
// scrolls it too.
Item {
    id: root
    property Flickable flick: null
    property color paper: "#fffaf2"
    readonly property bool scrolls: flick && flick.contentHeight > flick.height + 1
    // Within a pixel of an edge counts as at it (zoomed sizes are fractional,
    // the view's position is whole).
    readonly property bool moreAbove: scrolls && flick.contentY > 1
    readonly property bool moreBelow: scrolls && flick.contentY + flick.height < flick.contentHeight - 1
    z: 10

    Rectangle {
        objectName: "fadeTop"
        visible: root.moreAbove
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 50 * Zoom
        gradient: Gradient {
            GradientStop { position: 0; color: root.paper }
            GradientStop { position: 1; color: Qt.rgba(root.paper.r, root.paper.g, root.paper.b, 0) }
        }
    }
    Rectangle {
        objectName: "fadeBottom"
        visible: root.moreBelow
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 60 * Zoom
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(root.paper.r, root.paper.g, root.paper.b, 0) }
            GradientStop { position: 1; color: root.paper }
        }
    }
    // The bar's track and its thumb.
    Rectangle {
        objectName: "scrollBar"
        visible: root.scrolls
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 10 * Zoom
        radius: width / 2
        color: "#f3e3cf"
        Rectangle {
            width: parent.width
            radius: width / 2
            color: "#ec7b3a"
            y: root.flick ? parent.height * root.flick.visibleArea.yPosition : 0
            height: root.flick ? Math.max(parent.height * root.flick.visibleArea.heightRatio, 40 * Zoom) : 0
        }
    }
}
