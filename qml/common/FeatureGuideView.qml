import QtQuick 2.12
import "../base"

// The feature guide: pictures that point at the lobby's controls, each shown
// once per installation (marked in ConfigMgr's stage animations at once).
// start() shows the new ones over a dark layer until a click; with none new
// it finishes at once. finished() comes in both cases.
Item {
    id: root
    objectName: "featureGuideView"
    anchors.fill: parent
    visible: false

    signal finished()

    // name, image, size and the edges it keeps to, in design pixels.
    readonly property var guides: [
        { "name": "guide_book(2, 0, 25, 1)", "image": "NewUi/dialogs/guide/book.png",
          "w": 674, "h": 338, "right": 19, "top": 119 },
        { "name": "guide_reload(2, 0, 25, 1)", "image": "NewUi/dialogs/guide/reload.png",
          "w": 657, "h": 289, "right": 156, "bottom": 101 }
    ]
    property var shown: []

    function start() {
        var fresh = []
        for (var i = 0; i < guides.length; ++i) {
            if (!ConfigMgr.GetStageAnimation(guides[i].name)) {
                ConfigMgr.SetStageAnimation(guides[i].name)
                fresh.push(guides[i])
            }
        }
        shown = fresh
        if (fresh.length === 0) {
            finished()
            return
        }
        visible = true
    }

    function finish() {
        visible = false
        shown = []
        finished()
    }

    Rectangle {
        anchors.fill: parent
        color: "#99000000"
    }

    Repeater {
        model: root.shown
        Image {
            objectName: "guidePicture"
            source: ResourceUrl + modelData.image
            width: modelData.w * Zoom
            height: modelData.h * Zoom
            x: root.width - width - modelData.right * Zoom
            y: modelData.top !== undefined ? modelData.top * Zoom : root.height - height - modelData.bottom * Zoom
        }
    }

    CvMouseFilter {
        onClicked: root.finish()
    }
}
