import QtQuick 2.12
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "api.js" as Api

// A check box with an eight-state image, or two four-state images
// (unchecked, checked), and a text after the box.
CheckBox {
    id: root
    property string buttonImage: ""
    property string buttonImage2: ""
    property color color: "#acacac"
    property font font: Qt.font({ family: "宋体", pixelSize: 12 })
    property int spacing: 5
    property alias offset: root.spacing
    property string fontIndex: ""

    property string toolTip: ""
    property Item tooltipItem: VdTooltipItem {
        tooltipText: root.toolTip
        visible: root.toolTip !== "" && !root.pressed
    }
    property point tooltipOffset: Qt.point(0, 15)
    property string tooltipAnchor: "Item"
    property int tooltipInterval: 1000

    readonly property int stateIndex: pressed ? 2 : (hovered ? 1 : (!enabled ? 3 : 0))
    readonly property string boxSource: {
        if (buttonImage === "")
            return ""
        if (buttonImage2 === "")
            return buttonImage + "/8," + (stateIndex + (checked ? 4 : 0))
        return (checked ? buttonImage2 : buttonImage) + "/4," + stateIndex
    }
    readonly property alias boxItem: box

    signal toggled(bool checked)

    activeFocusOnTab: false
    clip: true
    implicitWidth: box.width + (label.text !== "" ? spacing + label.implicitWidth : 0)
    implicitHeight: Math.max(box.height, label.implicitHeight)
    style: CheckBoxStyle {
        indicator: Item {}
        label: Item {}
        spacing: 0
    }

    Image {
        id: box
        anchors.verticalCenter: parent.verticalCenter
        source: root.boxSource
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
    onCheckedChanged: root.toggled(checked)

    Component.onCompleted: {
        applyFontIndex()
        if (typeof ToolTipManager !== "undefined" && ToolTipManager)
            ToolTipManager.addToolTip(root, tooltipItem, tooltipOffset, tooltipAnchor, tooltipInterval)
    }
}
