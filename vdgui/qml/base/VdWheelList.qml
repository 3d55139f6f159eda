import QtQuick 2.12

// Three visible rows of texts with the current one in the middle; the list
// slides by one row per step.
Item {
    id: root
    property var model: []
    property int currentIndex: 0
    readonly property int count: model ? model.length : 0
    property int listItemHeight: 30
    property string fontName: "微软雅黑"
    property int fontPixelSize: 16
    property color notshowColor: "#b5e56e"
    property color showingColor: "#b4b4b4"
    property color showedColor: "#b5e56e"
    property string backgroundImage: ""
    readonly property alias listY: column.y

    width: 146
    height: 90
    clip: true

    function moveNext() {
        if (currentIndex >= count - 1)
            return
        slideAnimation.complete()
        currentIndex += 1
        slideAnimation.to = listItemHeight - currentIndex * listItemHeight
        slideAnimation.start()
    }
    function movePrev() {
        if (currentIndex <= 0)
            return
        slideAnimation.complete()
        currentIndex -= 1
        slideAnimation.to = listItemHeight - currentIndex * listItemHeight
        slideAnimation.start()
    }
    function reset() {
        slideAnimation.complete()
        currentIndex = 0
        column.y = listItemHeight
    }

    Column {
        id: column
        y: root.listItemHeight
        width: root.width
        Repeater {
            model: root.model
            VdLabel {
                width: root.width
                height: root.listItemHeight
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                font.family: root.fontName
                font.pixelSize: root.fontPixelSize
                font.bold: index === root.currentIndex
                color: index < root.currentIndex ? root.showedColor
                                                 : (index === root.currentIndex ? root.showingColor : root.notshowColor)
                Behavior on color { ColorAnimation { duration: 400 } }
            }
        }
    }
    NumberAnimation {
        id: slideAnimation
        target: column
        property: "y"
        duration: 400
    }
    Image {
        anchors.verticalCenter: parent.verticalCenter
        source: root.backgroundImage
    }
}
