import QtQuick 2.12
import "../common"

// The eye-protection switch. A click applies the other state at once and asks
// to keep it; without an answer the earlier state comes back after five
// seconds. OK keeps the new state, Cancel restores the earlier one; either
// way the setting is applied once more and the popup closes.
Item {
    id: root
    anchors.fill: parent
    property var stackView: null

    property bool enabledNow: MainView.IsShadowEnable()
    property bool previous: enabledNow
    property int counter: 5

    function toggle() {
        previous = enabledNow
        enabledNow = !enabledNow
        MainView.SetShadowEnable(enabledNow)
        switchPopup.visible = false
        counter = 5
        confirm.visible = true
        countdown.start()
    }

    // Ends the question: keep the new state or go back to the earlier one.
    function finish(keep) {
        countdown.stop()
        confirm.visible = false
        if (!keep)
            enabledNow = previous
        MainView.SetShadowEnable(enabledNow)
        if (stackView)
            stackView.pop()
    }

    CommonPopup {
        id: switchPopup
        objectName: "shadowSwitchPopup"
        anchors.fill: parent
        text: "<b>护眼模式</b><br><br>爱护眼睛从我做起，建议开始护眼模式哦~<br><br><br>"
        textFormat: Text.RichText
        style_size: 0
        style_close: 1
        style_img: 0
        style_btn: 0
        onSignalClickClose: root.stackView.pop()
    }

    Item {
        id: toggleSwitch
        objectName: "shadowSwitch"
        parent: switchPopup.box
        visible: switchPopup.visible
        width: (root.enabledNow ? 164 : 162) * Zoom
        height: (root.enabledNow ? 64 : 62) * Zoom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 60 * Zoom
        Image {
            anchors.fill: parent
            source: ResourceUrl + (root.enabledNow ? "NewUi/dialogs/shadow_open.png" : "NewUi/dialogs/shadow_close.png")
        }
        Image {
            objectName: "shadowKnob"
            width: (root.enabledNow ? 56 : 54) * Zoom
            height: width
            anchors.verticalCenter: parent.verticalCenter
            x: root.enabledNow ? parent.width - width - 4 * Zoom : 4 * Zoom
            source: ResourceUrl + (root.enabledNow ? "NewUi/dialogs/shadow_openbtn.png" : "NewUi/dialogs/shadow_closebtn.png")
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.toggle()
        }
    }

    CommonPopup {
        id: confirm
        objectName: "shadowConfirmPopup"
        anchors.fill: parent
        visible: false
        style_size: 0
        style_close: 0
        style_img: 0
        style_btn: 3
        onSignalClickYes: root.finish(true)
        onSignalClickNo: root.finish(false)
    }

    // Fires at its start and then every second: 5, 4, 3, 2, 1, then undo.
    Timer {
        id: countdown
        interval: 1000
        repeat: true
        triggeredOnStart: true
        onTriggered: {
            if (root.counter > 0) {
                confirm.text = "是否保留这些显示设置？(" + root.counter + "s内还原之前设置)"
                root.counter -= 1
            } else {
                root.finish(false)
            }
        }
    }
}
