import QtQuick 2.12
import "api.js" as Api

// A text link: underlined, moves down while pressed, emits clicked().
Item {
    id: root
    property string text: ""
    property color color: "#acacac"
    property color linkColor: color
    property int hoverdCursor: Qt.PointingHandCursor
    property real maxTextWidth: 0
    property bool underLined: true
    property bool hoverlinechange: false
    property int pressedOffset: 1
    property alias elide: label.elide
    property font font: Qt.font({ family: "宋体", pixelSize: 12 })
    property string fontIndex: ""
    property string toolTip: ""
    property Item tooltipItem: VdTooltipItem {
        tooltipText: root.toolTip
        visible: root.toolTip !== ""
    }

    signal clicked()
    signal hoverd()

    implicitWidth: label.width
    implicitHeight: label.height

    Text {
        id: label
        y: mouse.pressed && mouse.containsMouse ? root.pressedOffset : 0
        width: root.maxTextWidth > 0 ? Math.min(implicitWidth, root.maxTextWidth) : implicitWidth
        clip: root.maxTextWidth > 0
        textFormat: Text.StyledText
        color: root.color
        linkColor: root.linkColor
        font: root.font
        text: {
            var underline = root.hoverlinechange ? mouse.containsMouse : root.underLined
            return underline ? "<u>" + root.text + "</u>" : root.text
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onEntered: {
            cursorShape = root.hoverdCursor
            root.hoverd()
        }
        onExited: cursorShape = Qt.ArrowCursor
        onClicked: root.clicked()
    }

    function applyFontIndex() {
        var info = Api.lookupFont(typeof FontConfig === "undefined" ? null : FontConfig, fontIndex)
        if (!info)
            return
        root.color = info.color
        var f = root.font
        f.family = info.family
        f.pixelSize = info.pixelSize
        f.bold = info.bold
        root.font = f
    }
    onFontIndexChanged: applyFontIndex()

    Component.onCompleted: {
        applyFontIndex()
        if (typeof ToolTipManager !== "undefined" && ToolTipManager)
            ToolTipManager.addToolTip(root, tooltipItem)
    }
}
