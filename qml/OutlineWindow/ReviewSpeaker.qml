import QtQuick 2.12
import "../base"

// The speaker of an exercise: its picture cycles through three frames every
// 500 ms while `playing`, and shows the third when it stops; a click asks
// for the sound again (also after the sound failed or was stopped).
Image {
    id: root
    objectName: "speakerButton"
    width: 80 * Zoom
    height: 80 * Zoom
    property bool playing: false
    property int frame: 3
    signal clicked()

    source: OutlineUrl + "Preview/play" + frame + ".png"
    scale: hover.containsMouse ? 1.08 : 1
    Behavior on scale { NumberAnimation { duration: 120 } }

    VdTimer {
        interval: 500
        repeat: true
        running: root.playing
        onRunningChanged: if (!running) root.frame = 3
        onTriggered: root.frame = root.frame % 3 + 1
    }
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
