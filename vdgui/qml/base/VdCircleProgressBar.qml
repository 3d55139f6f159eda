import QtQuick 2.12
import "api.js" as Api

// A ring: the indicator arc clockwise from the top over the value's share,
// the rest in the background colour, and the number in the middle.
Canvas {
    id: root
    property real bigRadius: Math.min(width, height) / 2
    property real smallRadius: bigRadius * 0.8
    property color backgroundColor: "orange"
    property color indicatorColor: "lightblue"
    property real minimumValue: 0
    property real maximumValue: 100
    property real currentValue: 0
    property string text: currentValue + "%"
    property color textColor: "black"
    property color indicatorNumColor: textColor
    property font font: Qt.font({ family: "宋体", pixelSize: 12 })
    property string fontIndex: ""
    property real angleOffset: -Math.PI / 2
    readonly property real angle: maximumValue === minimumValue ? 0
        : (currentValue - minimumValue) / (maximumValue - minimumValue) * 2 * Math.PI

    implicitWidth: 100
    implicitHeight: 100

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        var cx = width / 2
        var cy = height / 2
        ctx.lineWidth = bigRadius - smallRadius
        ctx.strokeStyle = indicatorColor
        ctx.beginPath()
        ctx.arc(cx, cy, smallRadius, angleOffset, angleOffset + angle, false)
        ctx.stroke()
        ctx.strokeStyle = backgroundColor
        ctx.beginPath()
        ctx.arc(cx, cy, smallRadius, angleOffset + angle, angleOffset + 2 * Math.PI, false)
        ctx.stroke()
    }
    onBackgroundColorChanged: requestPaint()
    onIndicatorColorChanged: requestPaint()
    onCurrentValueChanged: requestPaint()
    onMinimumValueChanged: requestPaint()
    onMaximumValueChanged: requestPaint()

    Text {
        id: number
        anchors.centerIn: parent
        text: root.text
        color: root.indicatorNumColor
        font: root.font
    }

    function applyFontIndex() {
        var info = Api.lookupFont(typeof FontConfig === "undefined" ? null : FontConfig, fontIndex)
        if (!info)
            return
        number.color = info.color
        Api.setFontInfo(number.font, info)
        number.opacity = info.alpha
    }
    onFontIndexChanged: applyFontIndex()
    Component.onCompleted: applyFontIndex()
}
