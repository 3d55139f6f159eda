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

    // name, image, size and the edges it keeps to, in design pixels; `target`
    // names the control a picture's tail points at when it is not fixed (the
    // current lesson card's course-material button moves with the map), and
    // `tail` is where the tail ends on the picture.
    readonly property var guides: [
        { "name": "guide_book(2, 0, 25, 1)", "image": "NewUi/dialogs/guide/book.png",
          "w": 674, "h": 338, "right": 19, "top": 119, "target": "cardOutline", "tail": [8, 201] },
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

    // The first visible item of that object name below `item`.
    function findVisible(item, name) {
        if (!item || !item.visible)
            return null
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = findVisible(item.children[i], name)
            if (found)
                return found
        }
        return null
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
            id: picture
            objectName: "guidePicture"
            source: ResourceUrl + modelData.image
            width: modelData.w * Zoom
            height: modelData.h * Zoom
            x: root.width - width - modelData.right * Zoom
            y: modelData.top !== undefined ? modelData.top * Zoom : root.height - height - modelData.bottom * Zoom

            // From the tail to the control: a dashed line ending in an arrow
            // head just short of it.
            Canvas {
                id: pointer
                objectName: "guidePointer"
                parent: root
                anchors.fill: parent
                property Item target: modelData.target ? root.findVisible(root.parent, modelData.target) : null
                visible: target !== null
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    if (!target)
                        return
                    var from = Qt.point(picture.x + modelData.tail[0] * Zoom, picture.y + modelData.tail[1] * Zoom)
                    var to = target.mapToItem(root, target.width / 2, target.height / 2)
                    var dx = to.x - from.x
                    var dy = to.y - from.y
                    var length = Math.sqrt(dx * dx + dy * dy)
                    var stop = Math.min(Math.max(target.width, target.height) / 2 + 12 * Zoom, length)
                    var ux = dx / length
                    var uy = dy / length
                    var tip = Qt.point(to.x - ux * stop, to.y - uy * stop)
                    var head = 26 * Zoom
                    ctx.strokeStyle = "#ffffff"
                    ctx.fillStyle = "#ffffff"
                    ctx.lineWidth = 6 * Zoom
                    ctx.lineCap = "round"
                    ctx.setLineDash([3, 2])
                    ctx.beginPath()
                    ctx.moveTo(from.x, from.y)
                    ctx.lineTo(tip.x - ux * head * 0.6, tip.y - uy * head * 0.6)
                    ctx.stroke()
                    ctx.beginPath()
                    ctx.moveTo(tip.x, tip.y)
                    ctx.lineTo(tip.x - ux * head - uy * head * 0.6, tip.y - uy * head + ux * head * 0.6)
                    ctx.lineTo(tip.x - ux * head + uy * head * 0.6, tip.y - uy * head - ux * head * 0.6)
                    ctx.closePath()
                    ctx.fill()
                }
            }
        }
    }

    CvMouseFilter {
        onClicked: root.finish()
    }
}
