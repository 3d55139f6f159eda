import QtQuick 2.12
import "../common"
import "../base"

// The caller's text over a remote QR code of 180 x 180; OK closes it.
Item {
    id: root
    anchors.fill: parent
    property var stackView: null

    // Also for a host stack without stackView, which acts on it itself.
    signal signalClickYes()
    property string text: ""
    property string qrcode: ""

    CommonPopup {
        id: popup
        objectName: "qrcodePopup"
        anchors.fill: parent
        style_size: 1
        style_close: 0
        style_img: 0
        style_btn: 1
        onSignalClickYes: {
            root.signalClickYes()
            if (root.stackView)
                root.stackView.pop()
        }
    }
    Column {
        parent: popup.box
        anchors.horizontalCenter: parent.horizontalCenter
        y: 40 * Zoom
        spacing: 16 * Zoom
        Text {
            objectName: "qrcodeText"
            width: popup.box.width - 80 * Zoom
            text: root.text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: "Microsoft YaHei"
            font.pixelSize: Math.max(1, 26 * Zoom)
            color: "#7e4825"
        }
        CvRemoteImage {
            objectName: "qrcodeImage"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 180 * Zoom
            height: 180 * Zoom
            placeholder: ""
            source: root.qrcode
        }
    }
}
