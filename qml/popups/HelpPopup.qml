import QtQuick 2.12
import "../common"
import "LobbySettings.js" as Settings

// The customer-service hotline; OK closes it.
Item {
    id: root
    anchors.fill: parent
    property var stackView: null

    CommonPopup {
        objectName: "helpPopup"
        anchors.fill: parent
        text: "有问题请致电客服热线:<br>" + Settings.hotline
        textFormat: Text.RichText
        style_size: 0
        style_close: 0
        style_img: 0
        style_btn: 1
        onSignalClickYes: root.stackView.pop()
        onSignalClickClose: root.stackView.pop()
    }
}
