import QtQuick 2.12
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// A title over a text, scrolled together; a short text sits in the middle
// of the remaining height.
ScrollView {
    id: root
    property alias titleText: title.text
    property alias titleFontIndex: title.fontIndex
    property alias titleHorizontalAlignment: title.horizontalAlignment
    property alias titleVerticalAlignment: title.verticalAlignment
    property real titleHeight: 0
    property alias text: body.text
    property alias fontIndex: body.fontIndex
    property alias horizontalAlignment: body.horizontalAlignment
    property alias verticalAlignment: body.verticalAlignment
    property alias contentWidth: content.width
    property alias contentHeight: content.height
    property int scrollWidth: 10
    property int handleHeight: 30
    property color handleColor: "#00F4EACE"
    property int backgroundHeight: 0
    property color backgroundColor: "#00ffffff"
    property int decrementHeight: 0
    property color decrementColor: "transparent"
    property int incrementHeight: 0
    property color incrementColor: "transparent"

    style: ScrollViewStyle {
        transientScrollBars: false
        frame: Item {}
        handle: Rectangle { implicitWidth: root.scrollWidth; implicitHeight: root.handleHeight; color: root.handleColor }
        scrollBarBackground: Rectangle { implicitWidth: root.scrollWidth; implicitHeight: root.backgroundHeight; color: root.backgroundColor }
        decrementControl: Rectangle { implicitWidth: root.scrollWidth; implicitHeight: root.decrementHeight; color: root.decrementColor }
        incrementControl: Rectangle { implicitWidth: root.scrollWidth; implicitHeight: root.incrementHeight; color: root.incrementColor }
    }

    Item {
        id: content
        width: root.width - root.scrollWidth
        height: title.height + body.height
        VdText {
            id: title
            width: content.width
            height: Math.max(root.titleHeight, implicitHeight)
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        VdText {
            id: body
            y: title.height
            width: content.width
            height: Math.max(implicitHeight, root.height - title.height)
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
