import QtQuick 2.12
import "../base"

// The device check's main page: the three device tabs on the right, the
// selected device's page on the left, the close button. Keeps each
// device's state (0 unchecked, 1 passed, 2 failed) and the system facts for
// the upload of a finished check.
Item {
    id: root
    objectName: "equipMainView"

    property bool detect_auto: false
    property int detect_data: 7
    property var equipView: null   // the EquipView that pushed this page

    property int selectedIndex: -1
    property int cameraState: 0
    property int speakerState: 0
    property int microphoneState: 0
    property string systemInfo: "{}"
    readonly property var pageFiles: ["EquipCameraView.qml", "EquipSpeakView.qml", "EquipMicroView.qml"]
    readonly property alias page: loader.item

    function stateOf(index) {
        return index === 0 ? cameraState : index === 1 ? speakerState : microphoneState
    }

    function allAnswered() {
        return cameraState !== 0 && speakerState !== 0 && microphoneState !== 0
    }

    function stopAllTests() {
        EquipMgr.testCamera(false)
        Agora.testSpeaker(false)
        EquipMgr.testEcho(false)
    }

    function selectPage(index) {
        stopAllTests()
        selectedIndex = index
        loader.source = index >= 0 && index < pageFiles.length ? pageFiles[index] : ""
    }

    // The first device still unchecked; none: nothing changes.
    function nextPage() {
        for (var i = 0; i < 3; ++i) {
            if (stateOf(i) === 0) {
                selectPage(i)
                return true
            }
        }
        return false
    }

    function setUp() {
        cameraState = (detect_data & 1) ? 0 : 1
        speakerState = (detect_data & 2) ? 0 : 1
        microphoneState = (detect_data & 4) ? 0 : 1
        systemInfo = "{}"
        // With no device left to check nothing is selected, and no test starts.
        nextPage()
        EquipMgr.GetSystemInfo()
    }

    function init() {
        if (selectedIndex === 0)
            EquipMgr.testCamera(true)
    }

    function closeClicked() {
        if (page && typeof page.setDefault === "function")
            page.setDefault()
        if (allAnswered()) {
            if (equipView && equipView.stackView)
                equipView.stackView.pop()
            return
        }
        if (detect_auto) {
            var tip = equipView.showTip({ "text": "为了保证上课顺利进行, \n请先完成设备检测", "style_btn": 1 })
            if (tip)
                tip.accepted.connect(equipView.closeTip)
        } else {
            var ask = equipView.showTip({ "text": "设备检测尚未完成，可能会影响上课效果。\n确认退出？",
                                          "style_img": 1, "style_size": 1, "style_btn": 3 })
            if (ask) {
                ask.accepted.connect(equipView.leave)
                ask.rejected.connect(equipView.closeTip)
            }
        }
    }

    function failedItems() {
        var names = ["摄像头", "扬声器", "麦克风"]
        var failed = []
        for (var i = 0; i < 3; ++i) {
            if (stateOf(i) === 2)
                failed.push(names[i])
        }
        return failed.join("、")
    }

    function setResult(res) {
        if (selectedIndex === 0)
            cameraState = res
        else if (selectedIndex === 1)
            speakerState = res
        else if (selectedIndex === 2)
            microphoneState = res
        if (allAnswered()) {
            EquipMgr.UploadEquipInfo(systemInfo, cameraState, speakerState, microphoneState)
            var finish
            if (cameraState === 1 && speakerState === 1 && microphoneState === 1) {
                finish = equipView.showTip({ "toast": true, "text": "恭喜!检测已完成", "interval": 2000 })
                if (finish)
                    finish.finished.connect(equipView.leave)
            } else {
                finish = equipView.showTip({ "text": "设备检测尚未通过，将会影响上课体验。\n请更换后重新检测~\n未通过项："
                                                     + failedItems(),
                                             "style_img": 1, "style_size": 1, "style_btn": 1 })
                if (finish)
                    finish.accepted.connect(equipView.leave)
            }
        } else if (res !== 0) {
            nextPage()
        }
    }

    Component.onCompleted: setUp()

    onVisibleChanged: {
        if (!visible)
            stopAllTests()
    }

    Connections {
        target: EquipMgr
        function onSignalGetSystemInfoResponse(response) {
            root.systemInfo = response
        }
        // The controller merges the measured pair into the uploaded text.
        function onResponseDetectNetwork(code, error, result) {
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "#99000000"
    }

    CvMouseFilter {
        acceptedButtons: Qt.AllButtons
    }

    Image {
        id: panel
        objectName: "equipPanel"
        anchors.centerIn: parent
        width: 1400 * Zoom
        height: 860 * Zoom
        source: ResourceUrl + "EquipView/panel_bg.png"

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 16 * Zoom
            text: "设备检测"
            font.family: "Microsoft YaHei"
            font.pixelSize: 36 * Zoom
            font.bold: true
            color: "#ffffff"
        }

        Item {
            objectName: "equipClose"
            x: parent.width - width - 14 * Zoom
            y: 12 * Zoom
            width: 56 * Zoom
            height: 56 * Zoom
            Image {
                anchors.fill: parent
                source: ResourceUrl + "common/CommonPopup/popup_close.png/4,"
                        + (closeArea.pressed ? 2 : closeArea.containsMouse ? 1 : 0)
            }
            MouseArea {
                id: closeArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.closeClicked()
            }
        }

        Loader {
            id: loader
            objectName: "equipPageLoader"
            x: 50 * Zoom
            y: 110 * Zoom
            width: 1040 * Zoom
            height: 720 * Zoom
            onLoaded: item.result.connect(root.setResult)
        }

        Rectangle {
            x: 1110 * Zoom
            y: 120 * Zoom
            width: 3 * Zoom
            height: 700 * Zoom
            color: "#f3dfbd"
        }

        Column {
            x: 1140 * Zoom
            y: 130 * Zoom
            spacing: 30 * Zoom
            Repeater {
                model: [{ "name": "摄像头", "icon": "EquipView/icon_camera.png" },
                    { "name": "扬声器", "icon": "EquipView/icon_speaker.png" },
                    { "name": "麦克风", "icon": "EquipView/icon_microphone.png" }]
                delegate: Item {
                    objectName: "equipTab" + index
                    width: 220 * Zoom
                    height: 150 * Zoom
                    readonly property bool selected: root.selectedIndex === index
                    Image {
                        anchors.fill: parent
                        source: ResourceUrl + "EquipView/tab_bg.png/4,"
                                + (parent.selected ? 2 : tabArea.containsMouse ? 1 : 0)
                    }
                    Image {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 16 * Zoom
                        width: 72 * Zoom
                        height: 72 * Zoom
                        source: ResourceUrl + modelData.icon
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 96 * Zoom
                        text: modelData.name
                        font.family: "Microsoft YaHei"
                        font.pixelSize: 28 * Zoom
                        font.bold: parent.selected
                        color: "#7e4825"
                    }
                    MouseArea {
                        id: tabArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            if (!parent.selected)
                                root.selectPage(index)
                        }
                    }
                }
            }
        }
    }
}
