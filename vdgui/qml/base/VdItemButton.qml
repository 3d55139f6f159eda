import QtQuick 2.12
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// A list-row button in plain colours: an icon and a text after it.
Button {
    id: root
    property var backgroundColors: ["#ffffff", "#eeeeee", "#101010", "#aaaaaa"]
    property int iconX: 20
    property bool iconVisible: true
    property int spacing: 10
    property var fontIndexs: ["", "", "", ""]
    readonly property int stateIndex: (pressed || checked) ? 2 : (hovered ? 1 : (!enabled ? 3 : 0))

    activeFocusOnTab: false
    style: ButtonStyle {
        background: Item {}
        label: Item {}
        padding { left: 0; right: 0; top: 0; bottom: 0 }
    }

    Rectangle {
        anchors.fill: parent
        color: root.backgroundColors[root.stateIndex]
    }
    Image {
        id: icon
        visible: root.iconVisible && root.iconSource != ""
        source: root.iconSource
        x: root.iconX
        anchors.verticalCenter: parent.verticalCenter
    }
    VdText {
        x: icon.visible ? icon.x + icon.width + root.spacing : root.iconX
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        fontIndex: root.fontIndexs && root.fontIndexs.length > root.stateIndex ? root.fontIndexs[root.stateIndex] : ""
    }
}
