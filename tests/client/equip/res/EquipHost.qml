import QtQuick 2.12
import "qrc:/qml/common"

// The lobby as the device check needs it: the device-check stack, the popup
// stack (for the system view) and checkpopups(), which here only counts.
Rectangle {
    id: mainWindow
    objectName: "mainWindow"
    width: 1920 * Zoom
    height: 1080 * Zoom
    color: "#8fc8e8"

    property int checkpopupsCount: 0
    function checkpopups() {
        checkpopupsCount += 1
    }

    Text {
        anchors.centerIn: parent
        text: "Tovrel"
        font.pixelSize: 120 * Zoom
        color: "#ffffff"
    }

    CommonStackView {
        id: viewContainer
        objectName: "viewContainer"
        anchors.fill: parent
        pages: { "SystemView": "EquipView/SystemView.qml" }
    }

    CommonStackView {
        id: equipContainer
        objectName: "equipContainer"
        anchors.fill: parent
        pages: { "EquipView": "EquipView/EquipView.qml" }
    }
}
