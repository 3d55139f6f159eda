import QtQuick 2.12

// Takes the left-button presses, clicks and the hover from what lies below,
// to block clicks through a modal layer. Disabled, it blocks nothing: a
// MouseArea with hover left on keeps the hover from everything below it even
// while it ignores the buttons.
MouseArea {
    anchors.fill: parent
    hoverEnabled: enabled
    acceptedButtons: Qt.LeftButton
}
