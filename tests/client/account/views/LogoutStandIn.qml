import QtQuick 2.12

// Stands in for the lobby's sign-out confirmation popup.
Rectangle {
    objectName: "logoutStandIn"
    property string text: ""
    signal signalClickYes()
    signal signalClickNo()
    anchors.centerIn: parent
    width: 600
    height: 300
    color: "#ffffff"
    Text { anchors.horizontalCenter: parent.horizontalCenter; y: 60; text: parent.text; font.pixelSize: 32 }
    Rectangle {
        objectName: "standInYes"
        x: 80; y: 180; width: 180; height: 70; color: "#ff8237"
        MouseArea { anchors.fill: parent; onClicked: parent.parent.signalClickYes() }
    }
    Rectangle {
        objectName: "standInNo"
        x: 340; y: 180; width: 180; height: 70; color: "#cccccc"
        MouseArea { anchors.fill: parent; onClicked: parent.parent.signalClickNo() }
    }
}
