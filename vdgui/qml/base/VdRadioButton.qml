import QtQuick 2.12
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "api.js" as Api

// A radio button with one eight-state image and a text after it.
RadioButton {
    id: root
    property string buttonImage: ""
    property color color: "#acacac"
    property font font: Qt.font({ family: "宋体", pixelSize: 12 })
    property int spacing: 5
    property alias offset: root.spacing
    property string fontIndex: ""
    readonly property int stateIndex: pressed ? 2 : (hovered ? 1 : (!enabled ? 3 : 0))

    activeFocusOnTab: false
    clip: true
    implicitWidth: box.width + (label.text !== "" ? spacing + label.implicitWidth : 0)
    implicitHeight: Math.max(box.height, label.implicitHeight)
    style: RadioButtonStyle {
        indicator: Item {}
        label: Item {}
        spacing: 0
    }

    Image {
        id: box
        anchors.verticalCenter: parent.verticalCenter
        source: root.buttonImage === "" ? "" : root.buttonImage + "/8," + (root.stateIndex + (root.checked ? 4 : 0))
    }
    Text {
        id: label
        x: box.width + root.spacing
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        color: root.color
        font: root.font
        renderType: Text.NativeRendering
    }

    function applyFontIndex() {
        var info = Api.lookupFont(typeof FontConfig === "undefined" ? null : FontConfig, fontIndex)
        if (!info)
            return
        root.color = info.color
        var f = root.font
        Api.setFontInfo(f, info)
        root.font = f
        root.opacity = info.alpha
    }
    onFontIndexChanged: applyFontIndex()
    Component.onCompleted: applyFontIndex()
}
