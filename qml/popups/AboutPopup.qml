import QtQuick 2.12
import "../common"

// The logo and the program's version; OK closes it.
Item {
    id: root
    anchors.fill: parent
    property var stackView: null

    CommonPopup {
        id: popup
        objectName: "aboutPopup"
        anchors.fill: parent
        text: ""
        style_size: 0
        style_close: 0
        style_img: 0
        style_btn: 1
        onSignalClickYes: root.stackView.pop()
        onSignalClickClose: root.stackView.pop()
    }
    Column {
        parent: popup.box
        anchors.horizontalCenter: parent.horizontalCenter
        y: 50 * Zoom
        spacing: 16 * Zoom
        Image {
            objectName: "aboutLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 300 * Zoom
            height: 100 * Zoom
            source: ResourceUrl + "NewUi/dialogs/logo.png"
        }
        Text {
            objectName: "aboutVersion"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "当前版本:" + MainView.GetAppVersion()
            font.family: "Microsoft YaHei"
            font.pixelSize: Math.max(1, 28 * Zoom)
            color: "#7e4825"
        }
    }
}
