import QtQuick 2.12

// A volume bar: the fill image, unscaled and clipped, covers value percent.
Item {
    id: root
    property real value: 1
    property string fillImage: ""
    property string bgImage: ""
    readonly property alias fillItem: fill

    clip: true

    Image {
        anchors.fill: parent
        source: root.bgImage
    }
    Item {
        id: fill
        height: parent.height
        width: root.width * root.value / 100
        clip: true
        Behavior on width { SmoothedAnimation { velocity: 200 } }
        Image {
            source: root.fillImage
        }
    }
}
