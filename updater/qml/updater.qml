// The updater's window: background picture, status line, progress bar, retry,
// minimise and close, following the installation run's signals.
import QtQuick 2.4
import QtQuick.Window 2.2
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.4
import "base"

Rectangle {
    id: updater
    objectName: "updater"
    width: 560
    height: 300
    radius: 20
    color: "transparent"

    property bool bTeacher: false
    property var errorListCn: ["成功", "下载失败", "解压失败", "删除失败", "覆盖失败"]
    property var errorListEn: ["success", "download failed", "unzip failed", "delete failed", "cover failed"]

    function say(cn, en, colour) {
        tips.text = bTeacher ? en : cn
        tips.color = colour === undefined ? "white" : colour
    }

    Image {
        id: background
        anchors.fill: parent
        source: ResourceUrl + "update_bg_wnd.png"
    }

    VdButton {
        id: btnRetry
        objectName: "btnRetry"
        width: 284; height: 84
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height / 2 + 60 - height
        visible: false
        buttonImage: ResourceUrl + "button_ok_284_84.png"
        fontIndexs: ["Account_SwitchBtn", "Account_SwitchBtn", "Account_SwitchBtn", "Account_SwitchBtn"]
        text: updater.bTeacher ? "Retry" : "重试"
        onClicked: {
            KestrunUpdater.retryInstall()
            updater.say("正在重试...", "Retrying...")
            processBar.value = 0
            btnRetry.visible = false
            installTimer.restart()
            processBar.visible = true
        }
    }

    MouseArea {
        id: toolBar
        width: parent.width; height: 60
        property point pressAt
        onPressed: pressAt = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            KestrunUpdater.x += mouse.x - pressAt.x
            KestrunUpdater.y += mouse.y - pressAt.y
        }
    }

    VdButton {
        id: btnMinimize
        objectName: "btnMinimize"
        width: 52; height: 52
        anchors.right: parent.right; anchors.rightMargin: 82
        y: 4
        buttonImage: ResourceUrl + "button_minimize_52_52.png"
        fontIndexs: ["Close_Normal", "Close_Hover", "Close_Active", "Close_Disable"]
        onMousePressed: KestrunUpdater.minimizeWindow()
    }

    VdButton {
        id: btnClose
        objectName: "btnClose"
        width: 52; height: 52
        anchors.right: parent.right; anchors.rightMargin: 20
        y: 4
        buttonImage: ResourceUrl + "mainwindow_close.png"
        fontIndexs: ["Close_Normal", "Close_Hover", "Close_Active", "Close_Disable"]
        onMousePressed: KestrunUpdater.quitApp(false)
    }

    Rectangle {
        id: content
        anchors.fill: parent
        color: "transparent"
        radius: 20

        VdText {
            id: tips
            objectName: "tips"
            width: parent.width; height: 44
            anchors.bottom: parent.bottom
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: "white"
            fontIndex: "Account_ffffff20"
        }

        ProgressBar {
            id: processBar
            objectName: "processBar"
            width: 444; height: 20
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height / 2 + 44 - height
            minimumValue: 0; maximumValue: 100; value: 0
            visible: false
            style: ProgressBarStyle {
                background: Rectangle { radius: 20; color: "#99000000" }
                progress: Rectangle { radius: 20; color: "#FF9900" }
            }
        }
    }

    Timer {
        id: installTimer
        objectName: "installTimer"
        interval: 300; repeat: true; running: true
        onTriggered: {
            if (processBar.value < 100) {
                var p = KestrunUpdater.GetCurrentProcess()
                if (p !== 0) {
                    processBar.visible = true
                    processBar.value = p
                }
            } else {
                stop()
            }
        }
    }

    Connections {
        target: KestrunUpdater
        function onBeginDownload() {
            updater.say("正在下载更新包...", "Downloading the new version...")
            processBar.visible = true; processBar.value = 0
            installTimer.restart(); btnClose.enabled = true
        }
        function onDownLoadFinish() { updater.say("更新已完成", "Update completed") }
        function onUnzipCover() {
            updater.say("安装中...", "Installing...")
            processBar.visible = true; processBar.value = 0
            installTimer.restart(); btnClose.enabled = false
        }
        function onBeginInstallPackage() {
            updater.say("安装中...", "Installing...")
            processBar.visible = false; btnClose.enabled = false
        }
        function onInstallFinish() {
            updater.say("安装已完成！", "Installation completed!")
            processBar.visible = false; installTimer.stop(); btnClose.enabled = true
            updater.visible = false
            KestrunUpdater.quitApp(true)
        }
        function onIntallFailed(nError) {
            updater.say("安装失败，请重试(" + updater.errorListCn[nError] + ")",
                        "Installation failed, please retry(" + updater.errorListEn[nError] + ")", "red")
            processBar.visible = false; installTimer.stop(); btnClose.enabled = true
            btnRetry.visible = true
        }
        function onRecover() {
            updater.say("正在还原...", "Restoring...")
            processBar.visible = false; installTimer.stop(); btnClose.enabled = false
            btnRetry.visible = false
        }
    }
}
