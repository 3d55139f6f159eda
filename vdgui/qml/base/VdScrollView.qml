import QtQuick 2.12
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// A scroll view whose content is scrolled by the wheel and the bar only,
// with a handle from a three-state image, three images, or a grey bar.
ScrollView {
    id: root
    property string scrollbarImage: ""
    property string scrollbar_normal: ""
    property string scrollbar_press: ""
    property string scrollbar_hover: ""
    property int imgBorderLeft: 0
    property int imgBorderRight: 0
    property int imgBorderTop: 10
    property int imgBorderBottom: 10
    property int scrollbarWidth: 15

    // The content scrolls by the wheel and the bar only, never by dragging.
    Component.onCompleted: {
        if (root.flickableItem)
            root.flickableItem.interactive = false
    }
    onFlickableItemChanged: {
        if (root.flickableItem)
            root.flickableItem.interactive = false
    }

    style: ScrollViewStyle {
        transientScrollBars: false
        frame: Item {}
        scrollBarBackground: Item { implicitWidth: root.scrollbarWidth }
        incrementControl: Item {}
        decrementControl: Item {}
        handle: Item {
            implicitWidth: root.scrollbarWidth
            implicitHeight: root.height * 0.6
            readonly property int handleState: styleData.pressed ? 2 : (styleData.hovered ? 1 : 0)
            BorderImage {
                anchors.fill: parent
                visible: root.scrollbarImage !== "" || root.scrollbar_normal !== ""
                border { left: root.imgBorderLeft; right: root.imgBorderRight; top: root.imgBorderTop; bottom: root.imgBorderBottom }
                source: root.scrollbarImage !== "" ? root.scrollbarImage + "/-4, " + parent.handleState
                        : (root.scrollbar_normal === "" ? ""
                           : [root.scrollbar_normal, root.scrollbar_hover, root.scrollbar_press][parent.handleState])
            }
            Rectangle {
                visible: root.scrollbarImage === "" && root.scrollbar_normal === ""
                anchors.centerIn: parent
                width: 10
                height: parent.height
                radius: 3
                color: "#B0B0BA"
            }
        }
    }
}
