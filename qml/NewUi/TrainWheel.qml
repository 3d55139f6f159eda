import QtQuick 2.12

// A wheel of the lesson trains, turned by the train's wheel angle.
Image {
    property real zoom: 1
    property real wheelX: 0
    property real wheelY: 0
    property real angle: 0
    x: (wheelX - 48) * zoom
    y: (wheelY - 48) * zoom
    width: 96 * zoom
    height: 96 * zoom
    rotation: angle
    source: ResourceUrl + "NewUi/mainDetailListView/wheel.png"
}
