import QtQuick 2.12
import "../base"
import "LobbySettings.js" as Settings

// The settings menu near the window's bottom right corner. A press outside
// the box closes it; choosing an entry closes it and runs the entry.
Item {
    id: root
    anchors.fill: parent
    property var stackView: null
    // "上课指导" is listed only while the server offers the guide video.
    property bool showGuideVideo: mainFrame.bShowGuideVideo

    readonly property var entries: {
        var list = []
        if (showGuideVideo)
            list.push({ "key": "guide", "text": "上课指导" })
        list.push({ "key": "equip", "text": "设备检测" })
        list.push({ "key": "shadow", "text": "护眼模式" })
        list.push({ "key": "system", "text": "系统及网络" })
        list.push({ "key": "filing", "text": "备案承诺公示" })
        list.push({ "key": "help", "text": "帮助" })
        list.push({ "key": "about", "text": "关于" })
        return list
    }

    function choose(key) {
        stackView.pop()
        if (key === "filing")
            Qt.openUrlExternally(Settings.filingNoticeUrl)
        else
            mainWindow.runSetting(key)
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: root.stackView.pop()
        onWheel: wheel.accepted = true
    }

    Rectangle {
        id: box
        objectName: "settingBox"
        width: 188 * Zoom
        height: (42 * root.entries.length + 28) * Zoom
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 40 * Zoom
        // Above the control bar's round buttons, not over them.
        anchors.bottomMargin: 156 * Zoom
        radius: 16 * Zoom
        color: "#F5E1AF"
        border.color: "#C46F25"
        border.width: Math.max(1, 3 * Zoom)

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Column {
            y: 14 * Zoom
            width: parent.width
            Repeater {
                model: root.entries
                Item {
                    objectName: "setting_" + modelData.key
                    property string text: modelData.text
                    width: box.width
                    height: 42 * Zoom
                    Text {
                        anchors.centerIn: parent
                        text: modelData.text
                        font.family: "Microsoft YaHei"
                        font.pixelSize: Math.max(1, 22 * Zoom)
                        color: area.containsMouse ? "#FAAF10" : "#7e4825"
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: root.choose(modelData.key)
                    }
                }
            }
        }
    }
}
