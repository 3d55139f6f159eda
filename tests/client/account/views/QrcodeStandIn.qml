import QtQuick 2.12

// Stands in for the lobby's QR-code popup: the text and the picture.
Rectangle {
    objectName: "qrcodeStandIn"
    property string text: ""
    property string qrcode: ""
    signal signalClickYes()
    anchors.centerIn: parent
    width: 500
    height: 520
    color: "#ffffff"
    Text { anchors.horizontalCenter: parent.horizontalCenter; y: 20; text: parent.text; font.pixelSize: 28 }
    Image { objectName: "qrcodeImage"; x: 110; y: 80; width: 280; height: 280; source: parent.qrcode }
    Rectangle {
        objectName: "qrcodeOk"
        x: 160; y: 400; width: 180; height: 70; color: "#ff8237"
        MouseArea { anchors.fill: parent; onClicked: parent.parent.signalClickYes() }
    }
}
