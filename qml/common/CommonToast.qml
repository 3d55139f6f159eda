import QtQuick 2.12

// A short message in a dark rounded box that hides itself after `interval`
// milliseconds (3000 by default). show(text) shows it (again) and restarts
// the time; closed() follows every end, by time or by close().
// Sizes are design pixels of the lobby canvas times Zoom.
Item {
    id: root
    objectName: "ui_common_toast"
    visible: false
    width: box.width
    height: box.height

    property string text: ""
    property int interval: 3000
    property bool hideOnClose: true
    readonly property real zoom: typeof Zoom !== "undefined" ? Zoom : 1

    signal closed()

    function show(message) {
        if (message !== undefined)
            root.text = message
        root.visible = true
        timer.restart()
    }

    function close() {
        timer.stop()
        if (root.hideOnClose)
            root.visible = false
        root.closed()
    }

    Timer {
        id: timer
        interval: root.interval
        onTriggered: root.close()
    }

    Rectangle {
        id: box
        width: Math.max(label.implicitWidth + 96 * root.zoom, 300 * root.zoom)
        height: label.implicitHeight + 52 * root.zoom
        radius: 16 * root.zoom
        color: "#cc2b1d14"

        Text {
            id: label
            objectName: "toastText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, 1100 * root.zoom)
            text: root.text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: "Microsoft YaHei"
            font.pixelSize: 34 * root.zoom
            color: "#ffffff"
        }
    }
}
