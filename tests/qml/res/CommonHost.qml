import QtQuick 2.12
import "qrc:/qml/common"

// Host of the shared lobby pieces: a stack over two test pages, a popup and a toast.
Rectangle {
    width: 1920 * Zoom
    height: 1080 * Zoom
    color: "#8fc8e8"

    CommonStackView {
        objectName: "stack"
        anchors.fill: parent
        baseUrl: "qrc:/tst/"
        pages: { "Counting": "CountingPage.qml", "Plain": "PlainPage.qml", "Broken": "BrokenPage.qml" }
    }

    CommonPopup {
        objectName: "popup"
        visible: false
        z: 10
    }

    CommonToast {
        objectName: "toast"
        anchors.centerIn: parent
        z: 11
    }
}
