import QtQuick 2.12
import "api.js" as Api

// A clipped label sized by its text, with a font name and a tooltip.
Item {
    id: root
    property alias text: label.text
    property alias font: label.font
    property alias color: label.color
    property alias horizontalAlignment: label.horizontalAlignment
    property alias verticalAlignment: label.verticalAlignment
    property alias elide: label.elide
    property alias textFormat: label.textFormat
    property alias wrapMode: label.wrapMode
    property alias implicitTextWidth: label.implicitWidth
    property alias implicitTextHeight: label.implicitHeight
    property alias cursorShape: mouse.cursorShape
    property string fontIndex: ""

    property string toolTip: ""
    property bool toolTipVisible: true
    property Item tooltipItem: VdTooltipItem {
        tooltipText: root.toolTip
        visible: root.toolTip !== "" && root.toolTipVisible
    }
    property point tooltipOffset: Qt.point(0, 15)
    property string tooltipAnchor: "Item"
    property int tooltipInterval: 1000

    signal linkActivated(string link)

    clip: true
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    SystemPalette { id: activePalette; colorGroup: SystemPalette.Active }
    SystemPalette { id: disabledPalette; colorGroup: SystemPalette.Disabled }

    Text {
        id: label
        anchors.fill: parent
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        color: root.enabled ? activePalette.windowText : disabledPalette.windowText
        onLinkActivated: root.linkActivated(link)
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        propagateComposedEvents: true
        onPressed: mouse.accepted = false
        onReleased: mouse.accepted = false
        onClicked: mouse.accepted = false
        onDoubleClicked: mouse.accepted = false
    }

    function applyFontIndex() {
        var info = Api.lookupFont(typeof FontConfig === "undefined" ? null : FontConfig, fontIndex)
        if (!info)
            return
        label.color = info.color
        Api.setFontInfo(label.font, info)
        label.opacity = info.alpha
    }
    onFontIndexChanged: applyFontIndex()

    Component.onCompleted: {
        applyFontIndex()
        if (typeof ToolTipManager !== "undefined" && ToolTipManager)
            ToolTipManager.addToolTip(root, tooltipItem, tooltipOffset, tooltipAnchor, tooltipInterval)
    }
}
