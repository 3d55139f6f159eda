import QtQuick 2.12
import "../base"

// The back button of the outline's pages: a rounded bar at the top left with
// the back arrow and the lesson topic; the page handles the click.
Rectangle {
    id: root
    objectName: "backButton"
    property string text: ""
    signal clicked()

    x: 40 * Zoom
    y: 30 * Zoom
    height: 72 * Zoom
    width: Math.min(label.implicitWidth + 115 * Zoom, 380 * Zoom)
    radius: height / 2
    color: area.pressed ? "#b5561f" : "#cc6a2f"

    Image {
        x: 28 * Zoom
        anchors.verticalCenter: parent.verticalCenter
        width: 40 * Zoom
        height: 40 * Zoom
        source: OutlineUrl + "back.png"
    }
    VdText {
        id: label
        fontIndex: "Outline_ffffff32#" + Zoom
        x: 80 * Zoom
        width: Math.min(implicitWidth, root.width - 100 * Zoom)
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        elide: Text.ElideRight
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
