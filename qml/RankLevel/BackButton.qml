import QtQuick 2.12

// The back button of the lobby's web pages, 80 by 80 pixels (not zoomed).
Item {
    id: root
    width: 80
    height: 80
    readonly property string resourceUrl: typeof ResourceUrl !== "undefined" ? ResourceUrl : "qrc:/Res/"

    Image {
        anchors.fill: parent
        source: root.resourceUrl + "NewUi/common/rankLevelBtn.png"
        opacity: area.pressed ? 0.8 : 1.0
    }
    MouseArea {
        id: area
        objectName: "returnArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: ReturnButton.returnClicked()
    }
}
