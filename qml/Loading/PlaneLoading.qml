import QtQuick 2.12

// The looping plane loading animation: a paper plane bobbing over drifting
// clouds. Sized by its owner (220 x 140 in the loading views).
Item {
    id: root
    width: 220
    height: 140
    clip: true
    property bool running: visible

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "#bfe3ff"
    }

    Repeater {
        model: 2
        Image {
            id: cloud
            objectName: "cloud"
            source: ResourceUrl + "NewUi/loading/cloud.png"
            width: root.width * 0.42
            height: width * 0.5
            y: index === 0 ? root.height * 0.58 : root.height * 0.12
            NumberAnimation on x {
                running: root.running
                loops: Animation.Infinite
                from: root.width * (index === 0 ? 1.0 : 1.5)
                to: -cloud.width - root.width * (index === 0 ? 0.5 : 0.0)
                duration: 2400
            }
        }
    }

    Image {
        id: plane
        objectName: "plane"
        source: ResourceUrl + "loading/plane.png"
        width: root.width * 0.4
        height: width * 0.75
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        SequentialAnimation on y {
            running: root.running
            loops: Animation.Infinite
            NumberAnimation {
                from: (root.height - plane.height) / 2 - root.height * 0.08
                to: (root.height - plane.height) / 2 + root.height * 0.08
                duration: 700
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                from: (root.height - plane.height) / 2 + root.height * 0.08
                to: (root.height - plane.height) / 2 - root.height * 0.08
                duration: 700
                easing.type: Easing.InOutSine
            }
        }
    }
}
