import QtQuick 2.12

// The default tooltip: the text on a pale yellow plate.
Rectangle {
    id: root
    property string tooltipText: ""
    property alias maximumLineCount: label.maximumLineCount

    color: "#eadbb5"
    border.width: 0
    width: label.width + 8
    height: label.height + 8

    Text {
        id: label
        anchors.centerIn: parent
        text: root.tooltipText
        font.family: "Source Han Sans Medium"
        font.pixelSize: 14
        color: "#915a21"
    }
}
