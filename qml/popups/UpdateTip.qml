import QtQuick 2.12
import "../common"

// The update offer. Waits for the start chain, or shows at once when the
// lobby's start chain has run already. Forced kinds offer OK only.
Item {
    id: root
    anchors.fill: parent
    visible: false

    property string version: ""
    property string logs: ""
    property string updateType: ""
    property bool shownByChain: true
    readonly property bool forced: updateType !== "unforce"
    readonly property bool longNotes: notes.implicitHeight > 110 * Zoom

    function initUpdateView(sVersion, sLogs, sUpdateType, showNow) {
        mainFrame.isShowUpdateTip = true
        version = sVersion
        logs = sLogs
        updateType = sUpdateType
        if (showNow) {
            shownByChain = false
            showPopupView(true)
        }
    }
    function showByChain() {
        shownByChain = true
        showPopupView(true)
    }
    function showPopupView(bShow) {
        if (bShow && !visible)
            MainView.RecordShowUpdateTip(version, updateType)
        visible = bShow
    }

    CommonPopup {
        id: popup
        objectName: "updatePopup"
        anchors.fill: parent
        text: ""
        style_size: root.longNotes ? 2 : 1
        style_close: 0
        style_img: 0
        style_btn: root.forced ? 1 : 3
        btn_ok_path: root.forced ? "NewUi/dialogs/btn_update_yes_l.png" : "NewUi/dialogs/btn_update_yes.png"
        btn_cancel_path: "NewUi/dialogs/btn_update_no.png"
        onSignalClickYes: {
            root.showPopupView(false)
            MainView.onUpdateClickResult(true, root.version)
        }
        onSignalClickNo: {
            root.showPopupView(false)
            mainFrame.isShowUpdateTip = false
            MainView.onUpdateClickResult(false, root.version)
            if (root.shownByChain)
                mainFrame.checkpopups()
        }
    }

    Column {
        parent: popup.box
        x: 60 * Zoom
        y: 40 * Zoom
        width: popup.box.width - 120 * Zoom
        spacing: 10 * Zoom
        Text {
            objectName: "updateTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "<b>检查到更新~</b>"
            font.family: "Microsoft YaHei"
            font.pixelSize: Math.max(1, 34 * Zoom)
            color: "#7e4825"
        }
        Text {
            objectName: "updateVersion"
            text: "<b>" + root.version + " 版本新增特色</b>"
            font.family: "Microsoft YaHei"
            font.pixelSize: Math.max(1, 26 * Zoom)
            color: "#7e4825"
        }
        Flickable {
            objectName: "updateNotes"
            width: parent.width
            height: (root.longNotes ? 190 : 110) * Zoom
            contentHeight: notes.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Text {
                id: notes
                width: parent.width
                text: root.logs
                wrapMode: Text.Wrap
                font.family: "Microsoft YaHei"
                font.pixelSize: Math.max(1, 22 * Zoom)
                color: "#9a6a45"
            }
        }
    }
}
