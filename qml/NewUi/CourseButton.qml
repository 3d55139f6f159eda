import QtQuick 2.12

// A picture button of the course screens: a four-state picture (normal,
// hovered, pressed, disabled) cut by the image provider.
Image {
    id: button
    property real zoom: 1
    property string picture: ""
    signal clicked()

    width: 160 * zoom
    height: 56 * zoom
    source: ResourceUrl + picture + "/4," + (!enabled ? 3 : area.pressed ? 2 : area.containsMouse ? 1 : 0)

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: button.enabled
        onClicked: button.clicked()
    }
}
