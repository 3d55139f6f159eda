import QtQuick 2.12

// A text tip on a border image that sizes itself to its text, up to
// maxWidth, wrapping beyond it.
Rectangle {
    id: root
    property string text: ""
    property color textColor: "#FFFFFF"
    property font font: Qt.font({ family: "宋体", pixelSize: 12 })
    property real lineHeight: 1.2
    // Declared for the screens; the width follows the text alone.
    property int minWidth: 150
    property int maxWidth: 300
    property int minHeight: 38
    property int textMarginLeft: 12
    property int textMarginTop: 10
    property bool autoResize: true
    property string backgroundImage: ""
    readonly property alias textItem: label

    color: "transparent"
    height: minHeight

    BorderImage {
        anchors.fill: parent
        source: root.backgroundImage
        border.left: 40
        border.top: 10
        border.right: 10
        border.bottom: 10
    }

    Text {
        id: label
        x: root.textMarginLeft
        y: root.textMarginTop
        text: root.text
        color: root.textColor
        font: root.font
        lineHeight: root.lineHeight
        wrapMode: Text.WrapAnywhere
        onHeightChanged: root.height = height + 2 * root.textMarginTop
    }

    function resize() {
        if (!autoResize)
            return
        var measured = (typeof VdApi !== "undefined" && VdApi)
                ? VdApi.getTextMetrics(font.family, font.pixelSize, text).width : label.implicitWidth
        label.width = measured < maxWidth ? measured : maxWidth
        root.width = label.width + 2 * textMarginLeft
    }
    onTextChanged: resize()
    Component.onCompleted: resize()
}
