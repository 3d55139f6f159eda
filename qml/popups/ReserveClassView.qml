import QtQuick 2.12
import "../base"

// The new student's booking card with the booking QR code (the same picture
// as the control bar's booking popup). Closing it goes on with the start chain.
Item {
    id: root
    anchors.fill: parent
    property var stackView: null

    Rectangle {
        anchors.fill: parent
        color: "#99000000"
    }
    CvMouseFilter {
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Image {
        id: card
        objectName: "reserveCard"
        width: 1096 * Zoom
        height: 646 * Zoom
        anchors.centerIn: parent
        source: ResourceUrl + "NewUi/dialogs/new_user_bg.png"

        CvRemoteImage {
            objectName: "reserveQrcode"
            width: 220 * Zoom
            height: 220 * Zoom
            x: 780 * Zoom
            y: 300 * Zoom
            placeholder: ""
            source: ClassMgr.GetBookingQrUrl()
        }

        Image {
            objectName: "reserveClose"
            width: 52 * Zoom
            height: 52 * Zoom
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12 * Zoom
            source: ResourceUrl + "NewUi/common/close.png"
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    root.stackView.pop()
                    mainWindow.checkpopups()
                }
            }
        }
    }
}
