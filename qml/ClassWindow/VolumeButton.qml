import QtQuick 2.12

// A participant's sound control: the speaker picture by state and, while the
// sound is on, a level bar drawn from the left that follows `progress`.
Item {
    id: root
    objectName: "volumeButton"
    property string enabledSource: "ClassWindow/video/audio.png"
    property string disabledSource: "ClassWindow/video/audioDisable.png"
    property string progressSource: "ClassWindow/video/audioProgress.png"
    property real progress: 0.0
    readonly property real zoom: typeof Zoom === "undefined" ? 1.0 : Zoom
    readonly property string prefix: typeof ResourceUrl === "undefined" ? "" : ResourceUrl

    signal clicked()

    width: 24 * zoom
    height: 24 * zoom
    clip: true
    state: "enabled"

    Image {
        objectName: "volumeBackground"
        anchors.fill: parent
        source: root.prefix + (root.state === "disabled" ? root.disabledSource : root.enabledSource)
    }

    Item {
        id: level
        objectName: "volumeLevel"
        width: 5 * root.zoom + root.progress * 12 * root.zoom
        height: parent.height
        clip: true
        Behavior on width { NumberAnimation { duration: 300 } }
        Image {
            width: root.width
            height: root.height
            source: root.prefix + root.progressSource
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.clicked()
    }

    states: [
        State { name: "enabled"; PropertyChanges { target: level; visible: true } },
        State { name: "disabled"; PropertyChanges { target: level; visible: false } }
    ]
}
