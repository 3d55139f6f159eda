import QtQuick 2.12

// A stretched border image, clipped, sized by its image.
Item {
    id: root
    property alias source: image.source
    property alias border: image.border
    property int borderLeft: 4
    property int borderTop: 4
    property int borderRight: 4
    property int borderBottom: 4

    clip: true
    implicitWidth: image.sourceSize.width
    implicitHeight: image.sourceSize.height

    BorderImage {
        id: image
        anchors.fill: parent
        horizontalTileMode: BorderImage.Stretch
        verticalTileMode: BorderImage.Stretch
        border.left: root.borderLeft
        border.top: root.borderTop
        border.right: root.borderRight
        border.bottom: root.borderBottom
    }
}
