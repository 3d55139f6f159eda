import QtQuick 2.12

// Stand-in for the outline layer: hidden until a test shows it; takes the
// lobby's page transition.
Item {
    anchors.fill: parent
    visible: false
    property var pageTransform: null
}
