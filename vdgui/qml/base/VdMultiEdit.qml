import QtQuick 2.12
import "api.js" as Api

// A scrolling multi-line edit with a hint text and a length limit.
Item {
    id: root
    property alias text: edit.text
    property alias font: edit.font
    property alias color: edit.color
    property alias readOnly: edit.readOnly
    property alias cursorPosition: edit.cursorPosition
    property alias wrapMode: edit.wrapMode
    property alias textFormat: edit.textFormat
    property alias selectByMouse: edit.selectByMouse
    property alias textEdit: edit
    property string backgroundImage: ""
    property string fontIndex: ""
    property string hintFontIndex: ""
    property string placeholderText: ""
    property int maximumLength: 200

    property string __previousText: ""
    property int __previousCursor: 0
    property bool __undoing: false

    implicitWidth: 300
    implicitHeight: 120

    BorderImage {
        anchors.fill: parent
        source: root.backgroundImage === "" ? "" : root.backgroundImage + "/4,0"
    }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: 10
        clip: true
        contentWidth: width
        contentHeight: edit.paintedHeight
        boundsBehavior: Flickable.StopAtBounds

        function ensureVisible(r) {
            if (contentY >= r.y)
                contentY = r.y
            else if (contentY + height <= r.y + r.height)
                contentY = r.y + r.height - height
        }

        TextEdit {
            id: edit
            width: flick.width
            focus: true
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            onCursorRectangleChanged: flick.ensureVisible(cursorRectangle)
            onTextChanged: {
                if (root.__undoing)
                    return
                if (length > root.maximumLength) {
                    // Undo the edit at once: the text returns and the cursor
                    // goes back to where it was before the typed character.
                    root.__undoing = true
                    var cursor = cursorPosition
                    text = root.__previousText
                    cursorPosition = Math.min(Math.max(0, cursor - 1), length)
                    root.__undoing = false
                    return
                }
                root.__previousText = text
            }
        }
    }

    Text {
        id: hint
        x: 10
        y: 10
        visible: edit.text.length === 0
        text: root.placeholderText
        font: edit.font
        color: "#999999"
    }

    function applyFonts() {
        var table = typeof FontConfig === "undefined" ? null : FontConfig
        var info = Api.lookupFont(table, fontIndex)
        if (info) {
            edit.color = info.color
            Api.setFontInfo(edit.font, info)
        }
        var h = Api.lookupFont(table, hintFontIndex)
        if (h)
            hint.color = h.color
    }
    onFontIndexChanged: applyFonts()
    onHintFontIndexChanged: applyFonts()
    Component.onCompleted: applyFonts()
}
