import QtQuick 2.12
import "../ClassWindow"

// One tag of a rating row; a click toggles it.
Rectangle {
    id: tag
    property string text: ""
    property bool selected: false
    signal toggled()
    width: Math.max(120, label.contentWidth + 32)
    height: 36
    radius: 18
    color: selected ? "#ffbb37" : "#fff3de"
    border.color: selected ? "#e89a1c" : "#e8d5bf"
    DesignText {
        id: label
        anchors.centerIn: parent
        text: tag.text
        fontIndex: "NewUi_7e482516#1"
    }
    MouseArea {
        anchors.fill: parent
        onClicked: tag.toggled()
    }
}
