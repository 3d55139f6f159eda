import QtQuick 2.12

// The speaker page of the device check: the speaker choice, its volume, the
// test sound and the two result buttons.
Item {
    id: page
    objectName: "equipSpeakView"
    width: 1040 * Zoom
    height: 720 * Zoom

    property bool hasDevice: false
    property bool buttonsEnabled: false
    property bool playing: false
    signal result(int res)

    // Resets the play button and its state; the sound goes on (a page change stops it).
    function setDefault() {
        page.playing = false
    }

    function showVolume(value) {
        slider.value = value
        percent.text = Math.floor(value * 100 + 0.5) + "%"
    }

    Component.onCompleted: {
        page.hasDevice = combo.fill(Agora.getPlayoutDeviceList(), Agora.getPlayoutDevice(), "无法检测到扬声器")
        showVolume(Agora.getPalyoutDeviceVolume() / 100)
    }

    Text {
        anchors.verticalCenter: combo.verticalCenter
        text: "选择扬声器"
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
            Agora.setPalyoutDeviceVolume(value * 100)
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
        id: playButton
        objectName: "playButton"
        x: 190 * Zoom
        y: 170 * Zoom
        text: page.playing ? "停止" : "播放"
        onClicked: {
            if (!page.playing) {
                Agora.testSpeaker(true)
                page.playing = true
                if (page.hasDevice)
                    page.buttonsEnabled = true
            } else {
                Agora.testSpeaker(false)
                page.playing = false
            }
        }
    }

    Text {
        y: 282 * Zoom
        text: "点击“播放”按钮，确认可以听到音频内容"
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
        onActivated: Agora.setPlayoutDevice(combo.currentGuid)
    }
}
