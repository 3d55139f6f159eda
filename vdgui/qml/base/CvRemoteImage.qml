import QtQuick 2.12

// An image that may take time to load (usually from the network), with a
// placeholder until it has loaded or when it fails.
Item {
    id: root
    property alias source: image.source
    property string placeholder: (typeof OutlineUrl === "undefined" ? "" : OutlineUrl) + "placeholder.png"
    readonly property alias status: image.status
    readonly property bool showingPlaceholder: placeholderImage.visible

    Image {
        id: image
        anchors.fill: parent
        asynchronous: true
        visible: status === Image.Ready
    }
    Image {
        id: placeholderImage
        objectName: "placeholderImage"
        anchors.fill: parent
        source: root.placeholder
        visible: image.status !== Image.Ready
    }
}
