import QtQuick 2.12
import "../common"

// "确定退出登录？": OK closes it and signs out, Cancel closes it. Drawn
// without the dark layer; presses outside the box still stop there. Its
// clicks are also signals of its own, for a host stack that does not hand
// it a stackView and acts on them itself.
Item {
    id: root
    anchors.fill: parent
    property var stackView: null

    signal signalClickYes()
    signal signalClickNo()

    CommonPopup {
        objectName: "logoutPopup"
        anchors.fill: parent
        text: "确定退出登录？"
        maskColor: "transparent"
        style_size: 0
        style_close: 0
        style_img: 0
        style_btn: 3
        onSignalClickYes: {
            root.signalClickYes()
            if (root.stackView) {
                root.stackView.pop()
                AccountMgr.LogOut()
            }
        }
        onSignalClickNo: {
            root.signalClickNo()
            if (root.stackView)
                root.stackView.pop()
        }
    }
}
