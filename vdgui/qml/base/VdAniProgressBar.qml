import QtQuick 2.12

// An image progress bar with flowing stripes and an optional light sweep
// over the filled part.
VdImgProgressBar {
    id: root
    property string aniSliceSource: ""
    property int sliceOffset: borderLeft
    property bool showSlice: true
    property bool movingLighting: false
    property string lightingSource: ""

    indicator: Item {
        id: filled
        clip: true
        BorderImage {
            anchors.fill: parent
            source: root.indicatorSource
            border { left: root.borderLeft; right: root.borderRight; top: root.borderTop; bottom: root.borderBottom }
        }
        Image {
            id: sliceMeasure
            visible: false
            source: root.aniSliceSource
        }
        Row {
            id: stripes
            visible: root.showSlice && root.aniSliceSource !== ""
            height: parent.height
            Repeater {
                model: sliceMeasure.sourceSize.width > 0 ? Math.ceil(root.width / sliceMeasure.sourceSize.width) + 1 : 0
                Image {
                    source: root.aniSliceSource
                    height: stripes.height
                }
            }
            NumberAnimation on x {
                from: -sliceMeasure.sourceSize.width
                to: 0
                duration: 700
                loops: Animation.Infinite
                running: root.showSlice && root.visible && sliceMeasure.sourceSize.width > 0
            }
        }
        Image {
            id: light
            visible: root.movingLighting
            source: root.lightingSource
            x: -400
            height: parent.height
        }
        VdTimer {
            interval: 50
            repeat: true
            running: root.movingLighting && root.visible
            onTriggered: {
                var filledWidth = root.value * root.width
                if (light.x + 10 > filledWidth - light.width)
                    light.x = -400
                else
                    light.x += 10
            }
        }
    }
}
