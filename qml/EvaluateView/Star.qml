import QtQuick 2.12

// One star of a rating row.
Image {
    id: star
    property bool lit: false
    signal chosen()
    width: 40
    height: 40
    source: ResourceUrl + (lit ? "NewUi/dialogs/star_on.png" : "NewUi/dialogs/star_off.png")
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: star.chosen()
    }
}
