import QtQuick 2.12

// Takes the left-button presses, clicks and the hover from what lies below,
// to block clicks through a modal layer.
MouseArea {
    anchors.fill: parent
    hoverEnabled: true
    acceptedButtons: Qt.LeftButton
}
