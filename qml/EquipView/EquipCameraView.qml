import QtQuick 2.12

// The camera page of the device check: the camera choice, the picture in
// the main window's camera-test view (a native window that the main window
// places at 360x200 design pixels, at (790, 329) of the 1920x1080 canvas:
// `cameraArea` lies under it), the hints beside it and the two result buttons.
Item {
    id: page
    objectName: "equipCameraView"
    width: 1040 * Zoom
    height: 720 * Zoom

    property bool buttonsEnabled: false
    signal result(int res)

    function setDefault() {
        EquipMgr.testCamera(false)
    }

    Component.onCompleted: {
        page.buttonsEnabled = combo.fill(Agora.getVideoDeviceList(), Agora.getVideoDevice(), "无法检测到摄像头")
        EquipMgr.testCamera(true)
    }

    // The main window's notices (its quit confirmation) cover the camera view.
    Connections {
        target: typeof MainView !== "undefined" ? MainView : null
        enabled: page.visible
        ignoreUnknownSignals: true
        function onSignalCloseEquipNoticePopup(bShow) {
            EquipMgr.testCamera(!bShow)
        }
    }

    Text {
        anchors.verticalCenter: combo.verticalCenter
        text: "选择摄像头"
        font.family: "Microsoft YaHei"
        font.pixelSize: 28 * Zoom
        color: "#7e4825"
    }

    Rectangle {
        id: cameraArea
        objectName: "cameraArea"
        x: 480 * Zoom
        y: 109 * Zoom
        width: 360 * Zoom
        height: 200 * Zoom
        radius: 8 * Zoom
        color: "#2b1d14"
    }

    Column {
        y: 90 * Zoom
        width: 450 * Zoom
        spacing: 14 * Zoom
        Repeater {
            model: ["如果摄像头看不到内容，请按以下方式排查问题：",
                "1.若杀毒软件（如360卫士、百度卫士等）弹出提示信息，请选择“允许”;",
                "2.确认摄像头已连接并开启;",
                "3.如果摄像头仍然没有画面，换一个插口重新插入或重启电脑;"]
            delegate: Text {
                width: parent.width
                text: modelData
                wrapMode: Text.Wrap
                font.family: "Microsoft YaHei"
                font.pixelSize: 22 * Zoom
                font.bold: index === 0
                lineHeight: 1.1
                color: "#9a6a45"
            }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20 * Zoom
        spacing: 70 * Zoom
        EquipButton {
            objectName: "negativeButton"
            image: ResourceUrl + "EquipView/btn_cream.png"
            text: "看不到"
            enabled: page.buttonsEnabled
            onClicked: page.result(2)
        }
        EquipButton {
            objectName: "positiveButton"
            text: "看得到"
            enabled: page.buttonsEnabled
            onClicked: page.result(1)
        }
    }

    EquipComboBox {
        id: combo
        objectName: "deviceCombo"
        x: 190 * Zoom
        onActivated: Agora.setVideoDevice(combo.currentGuid)
    }
}
