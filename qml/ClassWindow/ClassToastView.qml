import QtQuick 2.12
import "qrc:/qml/base"

// The class window's toast: one line of text; a new toast replaces the old
// one and gets a fresh 3000 ms.
Rectangle {
    // The view that shows this file (its context property may be shadowed by the file's own type name).
    property var view: null
    id: root
    color: "#FFFBF1"

    VdText {
        id: info
        objectName: "info"
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        fontIndex: "ClassWindow_7e482514#" + Zoom
    }

    Timer {
        id: hideTimer
        objectName: "hideTimer"
        interval: 3000
        repeat: false
        onTriggered: root.view.hideView()
    }

    Connections {
        target: root.view
        function onSignalShowView(text) {
            info.text = text
            hideTimer.restart()
        }
    }
}
