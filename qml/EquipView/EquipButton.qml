import QtQuick 2.12

// A button of the device check: one four-state image (normal, hovered,
// pressed, disabled) with its text on top. Design pixels times Zoom.
Item {
    id: root
    property string image: ResourceUrl + "EquipView/btn_orange.png"
    property alias text: label.text
    property color textColor: "#7e4825"
    property int fontSize: 28
    signal clicked()

    width: 240 * Zoom
    height: 76 * Zoom

    Image {
        anchors.fill: parent
        source: root.image + "/4," + (!root.enabled ? 3 : area.pressed ? 2 : area.containsMouse ? 1 : 0)
    }

    Text {
        id: label
        anchors.centerIn: parent
        anchors.verticalCenterOffset: (area.pressed ? 0 : -3) * Zoom
        font.family: "Microsoft YaHei"
        font.pixelSize: root.fontSize * Zoom
        font.bold: true
        color: root.enabled ? root.textColor : "#8a8a8a"
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
