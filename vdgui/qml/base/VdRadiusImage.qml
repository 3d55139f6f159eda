import QtQuick 2.12

// An image with a placeholder until it has loaded. The radius is accepted
// but not drawn: the opacity mask that would round the corners shows wrongly
// on some machines.
Item {
    id: root
    property alias source: image.source
    property alias placeholderSource: placeholder.source
    property real radius: 0
    readonly property alias status: image.status

    Image {
        id: image
        anchors.fill: parent
        visible: status === Image.Ready
    }
    Image {
        id: placeholder
        anchors.fill: parent
        visible: image.status !== Image.Ready
    }
}
