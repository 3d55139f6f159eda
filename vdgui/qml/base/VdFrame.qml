import QtQuick 2.12

// A frame that fades between state images; its user sets the state.
Item {
    id: root
    property string normalImage: ""
    property string hoveredImage: ""
    property string pressedImage: ""
    property string checkedImage: ""
    property string disabledImage: ""
    property bool keepNormal: true
    property bool animate: true
    property int borderLeft: 4
    property int borderTop: 4
    property int borderRight: 4
    property int borderBottom: 4
    readonly property alias normalItem: normal
    readonly property alias stateItem: stateFrame

    state: "normal"
    states: [
        State { name: "normal" },
        State { name: "hovered" },
        State { name: "pressed" },
        State { name: "checked" },
        State { name: "disabled" }
    ]

    BorderImage {
        id: normal
        anchors.fill: parent
        source: root.normalImage
        border { left: root.borderLeft; top: root.borderTop; right: root.borderRight; bottom: root.borderBottom }
        opacity: root.keepNormal || root.state === "normal" ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: root.animate ? 300 : 0 } }
    }
    BorderImage {
        id: stateFrame
        anchors.fill: parent
        source: {
            switch (root.state) {
            case "hovered": return root.hoveredImage
            case "pressed": return root.pressedImage
            case "checked": return root.checkedImage
            case "disabled": return root.disabledImage
            }
            return ""
        }
        border { left: root.borderLeft; top: root.borderTop; right: root.borderRight; bottom: root.borderBottom }
        opacity: root.state === "normal" ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: root.animate ? 400 : 0 } }
    }
}
