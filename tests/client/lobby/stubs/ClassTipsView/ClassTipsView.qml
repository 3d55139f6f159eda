import QtQuick 2.12

// Stand-in for the lobby's class-tips layer: hidden until a test shows it;
// told whether the outline page shows.
Item {
    anchors.fill: parent
    visible: false
    property bool outlinePageVisible: false
}
