import QtQuick 2.12

// The device choice: the current device's name, and on a click the list of
// all of them below it. `model` holds { name, guid } entries; activated(index)
// follows a choice of another entry by the user.
Item {
    id: root
    property var model: []
    property int currentIndex: -1
    property bool open: false
    readonly property string currentText: currentIndex >= 0 && currentIndex < model.length ? model[currentIndex].name : ""
    readonly property string currentGuid: currentIndex >= 0 && currentIndex < model.length ? model[currentIndex].guid : ""
    signal activated(int index)

    width: 600 * Zoom
    height: 56 * Zoom
    z: open ? 100 : 0

    Rectangle {
        anchors.fill: parent
        radius: 12 * Zoom
        color: "#ffffff"
        border.color: root.open ? "#f0a43a" : "#e7bf80"
        border.width: 3 * Zoom

        Text {
            objectName: "comboText"
            anchors.left: parent.left
            anchors.right: arrow.left
            anchors.leftMargin: 20 * Zoom
            anchors.rightMargin: 10 * Zoom
            anchors.verticalCenter: parent.verticalCenter
            text: root.currentText
            elide: Text.ElideRight
            font.family: "Microsoft YaHei"
            font.pixelSize: 24 * Zoom
            color: "#7e4825"
        }

        // A small downward triangle.
        Canvas {
            id: arrow
            width: 22 * Zoom
            height: 14 * Zoom
            anchors.right: parent.right
            anchors.rightMargin: 20 * Zoom
            anchors.verticalCenter: parent.verticalCenter
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = root.model.length > 1 ? "#d9781a" : "#d8c2a4"
                ctx.beginPath()
                ctx.moveTo(0, 0)
                ctx.lineTo(width, 0)
                ctx.lineTo(width / 2, height)
                ctx.closePath()
                ctx.fill()
            }
        }

        MouseArea {
            anchors.fill: parent
            enabled: root.model.length > 1
            cursorShape: Qt.PointingHandCursor
            onClicked: root.open = !root.open
        }
    }

    onModelChanged: arrow.requestPaint()

    Rectangle {
        objectName: "comboList"
        visible: root.open
        y: root.height + 4 * Zoom
        width: root.width
        height: list.height + 8 * Zoom
        radius: 12 * Zoom
        color: "#ffffff"
        border.color: "#e7bf80"
        border.width: 2 * Zoom

        Column {
            id: list
            x: 4 * Zoom
            y: 4 * Zoom
            Repeater {
                model: root.model.length
                delegate: Rectangle {
                    objectName: "comboEntry" + index
                    width: root.width - 8 * Zoom
                    height: 50 * Zoom
                    radius: 8 * Zoom
                    color: entry.containsMouse ? "#ffeac0" : (index === root.currentIndex ? "#fff4dc" : "#ffffff")
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 16 * Zoom
                        verticalAlignment: Text.AlignVCenter
                        text: root.model[index].name
                        elide: Text.ElideRight
                        font.family: "Microsoft YaHei"
                        font.pixelSize: 22 * Zoom
                        color: "#7e4825"
                    }
                    MouseArea {
                        id: entry
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            root.open = false
                            if (index !== root.currentIndex) {
                                root.currentIndex = index
                                root.activated(index)
                            }
                        }
                    }
                }
            }
        }
    }

    // Fills the box from an engine device list ({ name: [...], guid: [...],
    // length }) and selects the entry of `current` (else the first). With no
    // device the single entry `none` is shown. Answers whether any was listed.
    function fill(list, current, none) {
        var entries = []
        var count = list && list.length > 0 ? list.length : 0
        for (var i = 0; i < count; ++i)
            entries.push({ "name": list.name[i], "guid": list.guid[i] })
        if (count === 0) {
            root.model = [{ "name": none, "guid": "" }]
            root.currentIndex = 0
            return false
        }
        root.model = entries
        var chosen = 0
        for (var j = 0; j < entries.length; ++j) {
            if (entries[j].guid === current)
                chosen = j
        }
        root.currentIndex = chosen
        return true
    }
}
