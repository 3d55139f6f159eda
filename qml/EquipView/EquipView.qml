import QtQuick 2.12
import "../common"

// The device check, a page of the main window's device-check stack
// (`equipContainer`): opened with `detect_auto` (true at start-up, false
// from the settings menu) and `detect_data` (the NeedDetectEquip mask). It
// holds its own stack of the main page ("MainView") and the popup page
// ("PopView"). Leaving pops it from the main window's stack and lets the
// main window's start-up sequence go on (mainWindow.checkpopups()).
Item {
    id: equipView
    objectName: "equipView"

    property bool detect_auto: false
    property int detect_data: 7
    property var stackView: null   // the main window's stack that holds this page

    CommonStackView {
        id: stack
        objectName: "equipStack"
        anchors.fill: parent
        pages: { "MainView": "EquipView/EquipMainView.qml", "PopView": "EquipView/EquipViewTip.qml" }
    }

    function init() {
        stack.addStack("MainView", { "detect_auto": equipView.detect_auto, "detect_data": equipView.detect_data,
                                     "equipView": equipView })
    }

    // The main window switches the camera off while its quit confirmation
    // shows and on again when it closes.
    function showCamera(bShow) {
        if (stack.currentName === "MainView" && stack.currentItem.selectedIndex === 0)
            EquipMgr.testCamera(bShow)
    }

    function showTip(properties) {
        return stack.addStack("PopView", properties)
    }

    function closeTip() {
        if (stack.currentName === "PopView")
            stack.pop()
    }

    function leave() {
        if (equipView.stackView)
            equipView.stackView.pop()
        if (typeof mainWindow !== "undefined" && mainWindow && typeof mainWindow.checkpopups === "function")
            mainWindow.checkpopups()
    }
}
