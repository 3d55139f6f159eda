import QtQuick 2.12

// The default tooltip of the updater's buttons: the text on a pale plate
// with an orange edge.
Rectangle {
    id: root
    property string tooltipText: ""
    property alias maximumLineCount: label.maximumLineCount

    color: "#E7DDBB"
    border.width: 1
    border.color: "#ff9700"
    width: label.width + 6
    height: label.height + 6

    Text {
        id: label
        anchors.centerIn: parent
        text: root.tooltipText
        font.family: "宋体"
        font.pixelSize: 12
        color: "#7B6437"
    }
}
