import QtQuick 2.12
import "../base"
import "../common"

// The device check's popup page ("PopView"): over a layer that takes every
// press, either a self-closing toast (`toast`, for `interval` ms, then
// finished()) or the common popup without a close button (accepted() on OK,
// rejected() on Cancel).
Item {
    id: tip
    objectName: "equipViewTip"

    property bool toast: false
    property string text: ""
    property int style_size: 0
    property int style_img: 0
    property int style_btn: 1
    property int interval: 2000

    signal accepted()
    signal rejected()
    signal finished()

    CvMouseFilter {
        acceptedButtons: Qt.AllButtons
    }

    CommonPopup {
        objectName: "equipTipPopup"
        anchors.fill: parent
        visible: !tip.toast
        text: tip.text
        style_size: tip.style_size
        style_close: 0
        style_img: tip.style_img
        style_btn: tip.style_btn
        onSignalClickYes: tip.accepted()
        onSignalClickNo: tip.rejected()
    }

    CommonToast {
        id: toastItem
        objectName: "equipTipToast"
        anchors.centerIn: parent
        interval: tip.interval
        onClosed: tip.finished()
    }

    Component.onCompleted: {
        if (tip.toast)
            toastItem.show(tip.text)
    }
}
