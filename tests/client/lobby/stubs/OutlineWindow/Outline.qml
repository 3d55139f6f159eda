import QtQuick 2.12

// Stand-in for the lobby's outline layer: hidden until a test shows it.
Item {
    anchors.fill: parent
    visible: false
}
