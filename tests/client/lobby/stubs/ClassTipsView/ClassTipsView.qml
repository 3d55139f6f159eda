import QtQuick 2.12

// Stand-in for the lobby's class-tips layer: hidden until a test shows it.
Item {
    anchors.fill: parent
    visible: false
}
