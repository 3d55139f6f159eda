import QtQuick 2.12
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "api.js" as Api

// A wrapping text area without frame, on a two-state background image, with
// a slim scroll bar.
FocusScope {
    id: root
    property alias text: area.text
    property alias readOnly: area.readOnly
    property alias textFormat: area.textFormat
    property alias wrapMode: area.wrapMode
    property alias cursorPosition: area.cursorPosition
    property alias selectByMouse: area.selectByMouse
    property alias textFont: area.font
    property alias textColor: area.textColor
    property alias textArea: area
    property string backgroundImage: ""
    property string iconImage: ""
    property int iconX: 0
    property int iconY: 0
    property string fontIndex: ""
    property string scrollbarImage: ""
    property int scrollbarWidth: 15

    implicitWidth: 300
    implicitHeight: 120

    BorderImage {
        anchors.fill: parent
        source: root.backgroundImage === "" ? "" : root.backgroundImage + (area.activeFocus ? "/4,1" : "/4,0")
    }
    Image {
        x: root.iconX
        y: root.iconY
        source: root.iconImage
    }
    TextArea {
        id: area
        anchors.fill: parent
        focus: true
        frameVisible: false
        wrapMode: TextEdit.Wrap
        textColor: "#ffffff"
        backgroundVisible: false
        style: TextAreaStyle {
            transientScrollBars: false
            frame: Item {}
            scrollBarBackground: Item { implicitWidth: root.scrollbarWidth }
            incrementControl: Item {}
            decrementControl: Item {}
            handle: Item {
                implicitWidth: root.scrollbarWidth
                implicitHeight: 30
                Image {
                    anchors.fill: parent
                    visible: root.scrollbarImage !== ""
                    source: root.scrollbarImage === "" ? ""
                            : root.scrollbarImage + "/-4, " + (styleData.pressed ? 2 : (styleData.hovered ? 1 : 0))
                }
                Rectangle {
                    visible: root.scrollbarImage === ""
                    anchors.centerIn: parent
                    width: 10
                    height: parent.height
                    radius: 3
                    color: "#B0B0BA"
                }
            }
        }
    }

    function applyFonts() {
        var info = Api.lookupFont(typeof FontConfig === "undefined" ? null : FontConfig, fontIndex)
        if (!info)
            return
        area.textColor = info.color
        Api.setFontInfo(area.font, info)
        root.opacity = info.alpha
    }
    onFontIndexChanged: applyFonts()
    Component.onCompleted: applyFonts()
}
