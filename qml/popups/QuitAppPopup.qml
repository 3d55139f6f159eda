import QtQuick 2.12
import "../common"

// The quit confirmation. The lobby window finds it by its object name
// "quitAppPopup" and calls showPopupView(true) on every close request.
Item {
    id: root
    anchors.fill: parent
    visible: false

    function showPopupView(bShow) {
        visible = bShow
    }

    onVisibleChanged: {
        var main = mainFrame.mainWindowItem()
        if (main)
            main.onQuitPopupVisible(visible)
    }

    CommonPopup {
        objectName: "quitPopup"
        anchors.fill: parent
        text: "确定退出吗?"
        style_size: 1
        style_close: 0
        style_img: 1
        style_btn: 3
        onSignalClickYes: {
            root.showPopupView(false)
            MainView.Exit()
        }
        onSignalClickNo: root.showPopupView(false)
        onSignalClickClose: root.showPopupView(false)
    }
}
