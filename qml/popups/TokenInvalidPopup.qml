import QtQuick 2.12
import "../common"

// The notice that the sign-in is no longer valid. OK signs out locally
// (MainView.onConfirmTokenInvalid) and closes the notice; in the class
// window's variant (bInClass) it hides that window's token view instead.
Item {
    id: root
    anchors.fill: parent

    property string sError: ""
    property bool bInClass: false
    property var stackView: null

    CommonPopup {
        objectName: "tokenPopup"
        anchors.fill: parent
        text: root.sError
        style_size: 1
        style_close: 0
        style_img: 1
        style_btn: 1
        onSignalClickYes: {
            MainView.onConfirmTokenInvalid()
            if (root.bInClass) {
                if (typeof ClassTokenInvalidView !== "undefined" && ClassTokenInvalidView)
                    ClassTokenInvalidView.hide()
            } else if (root.stackView) {
                root.stackView.pop()
            }
        }
    }
}
