import QtQuick 2.12

// The microphone page of the device check: the microphone choice, its
// volume, the echo test with its ten level bars and the two result buttons.
// The record button counts 10 s; the echo test runs 20 s.
Item {
    id: page
    objectName: "equipMicroView"
    width: 1040 * Zoom
    height: 720 * Zoom

    property bool hasDevice: false
    property bool buttonsEnabled: false
    property int level: 0
    property double startTime: 0
    signal result(int res)

    function elapsedSeconds() {
        return Math.floor((Date.now() - page.startTime) / 1000)
    }

    function startRecording() {
        if (page.hasDevice)
            page.buttonsEnabled = true
        page.startTime = Date.now()
        buttonTimer.restart()
        echoTimer.restart()
        recordButton.enabled = false
        recordButton.text = "正在录音"
        EquipMgr.testEcho(false)
        EquipMgr.testEcho(true)
    }

    // Stops the button's count, restores it and clears the bars (a page
    // change stops the echo test).
    function setDefault() {
        buttonTimer.stop()
        recordButton.text = "录音"
        recordButton.enabled = true
        page.level = 0
    }

    Component.onCompleted: {
        page.hasDevice = combo.fill(Agora.getRecordingDeviceList(), Agora.getRecordingDevice(), "无法检测到麦克风")
        slider.value = Agora.getRecordingDeviceVolume() / 100
        percent.text = Math.floor(slider.value * 100 + 0.5) + "%"
    }

    Timer {
        id: buttonTimer
        interval: 1000
        repeat: true
        onTriggered: {
            var seconds = page.elapsedSeconds()
            if (seconds >= 10) {
                stop()
                recordButton.text = "录音"
                recordButton.enabled = true
            } else {
                recordButton.text = "录音中(" + seconds + "s)"
            }
        }
    }

    Timer {
        id: echoTimer
        interval: 1000
        repeat: true
        onTriggered: {
            if (page.elapsedSeconds() >= 20) {
                page.level = 0
                stop()
                EquipMgr.testEcho(false)
            }
        }
    }

    Connections {
        target: EquipMgr
        function onSignalNotifyAudioVal(vol) {
            page.level = vol
        }
    }

    Text {
        anchors.verticalCenter: combo.verticalCenter
        text: "选择麦克风"
        font.family: "Microsoft YaHei"
        font.pixelSize: 28 * Zoom
        color: "#7e4825"
    }

    Text {
        anchors.verticalCenter: slider.verticalCenter
        text: "音量"
        font.family: "Microsoft YaHei"
        font.pixelSize: 28 * Zoom
        color: "#7e4825"
    }

    EquipSlider {
        id: slider
        objectName: "volumeSlider"
        x: 190 * Zoom
        y: 98 * Zoom
        onMoved: {
            Agora.setRecordingDeviceVolume(value * 100)
            percent.text = Math.floor(value * 100 + 0.5) + "%"
        }
    }

    Text {
        id: percent
        objectName: "volumeText"
        anchors.left: slider.right
        anchors.leftMargin: 24 * Zoom
        anchors.verticalCenter: slider.verticalCenter
        font.family: "Microsoft YaHei"
        font.pixelSize: 26 * Zoom
        color: "#7e4825"
    }

    EquipButton {
        id: recordButton
        objectName: "recordButton"
        x: 190 * Zoom
        y: 170 * Zoom
        text: "录音"
        onClicked: page.startRecording()
    }

    Row {
        objectName: "levelBars"
        anchors.left: recordButton.right
        anchors.leftMargin: 40 * Zoom
        anchors.verticalCenter: recordButton.verticalCenter
        spacing: 12 * Zoom
        Repeater {
            model: 10
            delegate: Rectangle {
                objectName: "levelBar" + index
                width: 26 * Zoom
                height: 56 * Zoom
                radius: 6 * Zoom
                color: page.level > index * 10 ? "#49ce4c" : "#ffffff"
                border.color: "#e7bf80"
                border.width: 2 * Zoom
            }
        }
    }

    Text {
        y: 282 * Zoom
        width: parent.width
        text: "点击“录音”按钮，对着麦克风从1数到10，并查看绿色音量条是否波动"
        wrapMode: Text.Wrap
        font.family: "Microsoft YaHei"
        font.pixelSize: 26 * Zoom
        color: "#7e4825"
    }

    Column {
        y: 340 * Zoom
        width: parent.width
        spacing: 12 * Zoom
        Repeater {
            model: ["如果播放后听不到内容，请按以下方式排查问题：",
                "1.若杀毒软件（如360卫士、百度卫士等）弹出提示信息，请选择“允许”;",
                "2.确认耳机或扬声器已连接并开启;",
                "3.如果耳机或扬声器仍然没有声音，尝试重启电脑;"]
            delegate: Text {
                width: parent.width
                text: modelData
                wrapMode: Text.Wrap
                font.family: "Microsoft YaHei"
                font.pixelSize: 22 * Zoom
                font.bold: index === 0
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
            text: "听不到"
            enabled: page.buttonsEnabled
            onClicked: page.result(2)
        }
        EquipButton {
            objectName: "positiveButton"
            text: "听得到"
            enabled: page.buttonsEnabled
            onClicked: page.result(1)
        }
    }

    EquipComboBox {
        id: combo
        objectName: "deviceCombo"
        x: 190 * Zoom
        onActivated: Agora.setRecordingDevice(combo.currentGuid)
    }
}
