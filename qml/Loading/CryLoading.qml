import QtQuick 2.12

// The failure figure of the loading views: a crying face with a falling tear.
Item {
    id: root
    width: 220
    height: 140
    property bool running: visible

    Image {
        id: face
        objectName: "cry"
        source: ResourceUrl + "NewUi/loading/cry.png"
        height: root.height * 0.9
        width: height
        anchors.centerIn: parent
    }
    Rectangle {
        id: tear
        width: face.width * 0.07
        height: width * 1.4
        radius: width / 2
        color: "#5aa9e6"
        x: face.x + face.width * 0.3
        NumberAnimation on y {
            running: root.running
            loops: Animation.Infinite
            from: face.y + face.height * 0.5
            to: face.y + face.height * 0.95
            duration: 900
        }
        SequentialAnimation on opacity {
            running: root.running
            loops: Animation.Infinite
            NumberAnimation { from: 1; to: 0; duration: 900 }
        }
    }
}
