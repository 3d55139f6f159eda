import QtQuick 2.12
import "../common"
import "../base"

// The caller's title and text over a remote QR code of 240 x 240; the close
// button closes it.
Item {
    id: root
    anchors.fill: parent
    property var stackView: null

    // Also for a host stack without stackView, which acts on it itself.
    signal signalClickClose()
    property string title: ""
    property string text: ""
    property string qrcode: ""

    CommonPopup {
        id: popup
        objectName: "qrcodePopup2"
        anchors.fill: parent
        style_size: 2
        style_close: 1
        style_img: 0
        style_btn: 0
        onSignalClickClose: {
            root.signalClickClose()
            if (root.stackView)
                root.stackView.pop()
        }
    }
    Column {
        parent: popup.box
        anchors.horizontalCenter: parent.horizontalCenter
        y: 40 * Zoom
        spacing: 14 * Zoom
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.title
            font.family: "Microsoft YaHei"
            font.bold: true
            font.pixelSize: Math.max(1, 32 * Zoom)
            color: "#7e4825"
        }
        Text {
            width: popup.box.width - 80 * Zoom
            text: root.text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: "Microsoft YaHei"
            font.pixelSize: Math.max(1, 24 * Zoom)
            color: "#7e4825"
        }
        CvRemoteImage {
            objectName: "qrcodeImage"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 240 * Zoom
            height: 240 * Zoom
            placeholder: ""
            source: root.qrcode
        }
    }
}
