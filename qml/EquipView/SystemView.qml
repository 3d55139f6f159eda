import QtQuick 2.12
import "../base"

// The computer's system and network facts, a popup of the main window's
// popup stack ("SystemView"). The last two rows follow the network
// measurement when it comes.
Item {
    id: view
    objectName: "systemView"
    property var stackView: null
    property bool waiting: true

    readonly property var rowKeys: ["system", "cpu", "memory", "ip", "mac", "delay", "pakloss"]
    readonly property var rowLabels: ["操作系统", "CPU", "内存", "IP", "MAC", "网络延迟", "丢包"]
    property var values: ["", "", "", "", "", "", ""]

    function parse(text) {
        try {
            var value = JSON.parse(text)
            return value && typeof value === "object" ? value : {}
        } catch (e) {
            return {}
        }
    }

    function fill(info, from) {
        var next = values.slice()
        for (var i = from; i < rowKeys.length; ++i) {
            if (info[rowKeys[i]] !== undefined)
                next[i] = String(info[rowKeys[i]])
        }
        values = next
    }

    Component.onCompleted: {
        view.waiting = true
        EquipMgr.GetSystemInfo()
    }

    Connections {
        target: EquipMgr
        function onSignalGetSystemInfoResponse(response) {
            view.fill(view.parse(response), 0)
            view.waiting = false
        }
        function onResponseDetectNetwork(code, error, result) {
            view.fill(view.parse(result), 5)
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
        objectName: "systemPanel"
        anchors.centerIn: parent
        width: 1000 * Zoom
        height: 780 * Zoom
        source: ResourceUrl + "EquipView/system_bg.png"

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 18 * Zoom
            text: "系统及网络"
            font.family: "Microsoft YaHei"
            font.pixelSize: 34 * Zoom
            font.bold: true
            color: "#ffffff"
        }

        Column {
            objectName: "systemRows"
            x: 80 * Zoom
            y: 120 * Zoom
            spacing: 10 * Zoom
            visible: !view.waiting
            Repeater {
                model: view.rowLabels.length
                delegate: Row {
                    spacing: 30 * Zoom
                    Text {
                        width: 160 * Zoom
                        height: 46 * Zoom
                        verticalAlignment: Text.AlignVCenter
                        text: view.rowLabels[index]
                        font.family: "Microsoft YaHei"
                        font.pixelSize: 28 * Zoom
                        font.bold: true
                        color: "#7e4825"
                    }
                    Text {
                        objectName: "systemValue_" + view.rowKeys[index]
                        width: 650 * Zoom
                        height: 46 * Zoom
                        verticalAlignment: Text.AlignVCenter
                        text: view.values[index]
                        elide: Text.ElideRight
                        font.family: "Microsoft YaHei"
                        font.pixelSize: 28 * Zoom
                        color: "#9a6a45"
                    }
                }
            }
        }

        Item {
            objectName: "systemWaiting"
            anchors.fill: parent
            visible: view.waiting
            Image {
                id: plane
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.horizontalCenterOffset: drift * Zoom
                y: 250 * Zoom
                width: 160 * Zoom
                height: 120 * Zoom
                source: ResourceUrl + "loading/plane.png"
                property real drift: 0
                SequentialAnimation on drift {
                    running: view.waiting
                    loops: Animation.Infinite
                    NumberAnimation { from: -60; to: 60; duration: 900; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 60; to: -60; duration: 900; easing.type: Easing.InOutQuad }
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 400 * Zoom
                text: "正在获取系统信息，请稍后..."
                font.family: "Microsoft YaHei"
                font.pixelSize: 28 * Zoom
                color: "#7e4825"
            }
        }

        Text {
            x: 80 * Zoom
            y: 570 * Zoom
            text: "温馨提示："
            font.family: "Microsoft YaHei"
            font.pixelSize: 24 * Zoom
            font.bold: true
            color: "#d9781a"
        }
        Text {
            x: 210 * Zoom
            y: 570 * Zoom
            text: "建议使用有线网络"
            font.family: "Microsoft YaHei"
            font.pixelSize: 24 * Zoom
            color: "#9a6a45"
        }

        EquipButton {
            objectName: "systemOk"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 650 * Zoom
            text: "确定"
            onClicked: {
                if (view.stackView)
                    view.stackView.pop()
            }
        }
    }
}
