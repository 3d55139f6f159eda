import QtQuick 2.12
import "../common"

// A message with the caller's text and picture style; OK closes it.
Item {
    id: root
    anchors.fill: parent
    property var stackView: null

    // Also for a host stack without stackView, which acts on it itself.
    signal signalClickYes()
    property string text: ""
    property int style_img: 0

    CommonPopup {
        objectName: "messagePopup"
        anchors.fill: parent
        text: root.text
        style_size: 0
        style_close: 0
        style_img: root.style_img
        style_btn: 1
        onSignalClickYes: {
            root.signalClickYes()
            if (root.stackView)
                root.stackView.pop()
        }
    }
}
