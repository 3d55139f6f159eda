import QtQuick 2.12
import QtQuick.Window 2.12
import "../base"
import "MainDetailListViewApi.js" as Api

// A stage's lessons as a train over its scenery and bridge: the main and the
// intensive lesson lists, each with its own lengths, pictures, model and
// drive-in key. The train opens at the active lesson (driving in the first
// time a stage is opened) and the arrows move it by up to three cars, one
// second per car. While it moves the engine puffs and the wheels turn once
// per car, the scenery sliding slower than the cars.
Item {
    id: root
    property real zoom: typeof Zoom !== "undefined" ? Zoom : 1
    property var listModel: null
    property var lengths: Api.MAIN
    // The train's pictures and the folder of the scenery, under ResourceUrl.
    property string enginePicture: ""
    property string smokePicture: ""
    property string bridgePicture: ""
    property string scenery: ""
    property string stageKey: ""
    property Component car: null
    property int classIndex: 0
    property int steps: 1
    // The cars' left edge, design pixels from the engine's end; the wheel
    // angle in degrees. Both move only while the train does.
    property real offset: 0
    property real wheelAngle: 0
    readonly property bool moving: motion.running
    // The scenery's tiles fill the view at every offset (MainFrame.qml).
    readonly property bool coversWindow: true
    readonly property int carCount: cars.count

    anchors.fill: parent
    clip: true

    // The window's width: the screen's own once it is laid out.
    function windowWidth() {
        if (root.width > 0)
            return root.width
        if (typeof mainFrame !== "undefined" && mainFrame)
            return mainFrame.width
        return root.Window.window ? root.Window.window.width : 1920 * root.zoom
    }

    // The left edge of the first tile of a sliding layer, in (-tile, 0].
    function tileX(shift, tile) {
        var m = shift % tile
        return m > 0 ? m - tile : m
    }

    function place(index) {
        motion.stop()
        root.classIndex = index
        root.offset = -root.lengths.car * index
    }

    function moveTo(index) {
        if (index === root.classIndex)
            return
        root.steps = Math.abs(index - root.classIndex)
        // Forward the train runs to the left and its wheels turn
        // anticlockwise; back, clockwise.
        var turn = (index > root.classIndex ? -360 : 360) * root.steps
        root.classIndex = index
        motion.stop()
        slide.to = -root.lengths.car * index
        spin.to = root.wheelAngle + turn
        motion.start()
    }

    function position() {
        var lessons = root.listModel.GetCourseListData()
        var count = Api.showCount(root.windowWidth(), root.zoom, root.lengths)
        var active = Api.activeIndex(lessons, ClassMgr.GetNow(), ClassMgr.GetPrepareTime())
        active = Api.startIndex(active, root.windowWidth(), root.zoom, root.lengths)
        var p = Api.placement(ConfigMgr, root.stageKey, active, count)
        driveIn.stop()
        place(p.from)
        if (p.driveIn) {
            driveIn.target = p.to
            driveIn.restart()
        }
    }

    ParallelAnimation {
        id: motion
        NumberAnimation { id: slide; target: root; property: "offset"; duration: root.steps * 1000; easing.type: Easing.InOutQuad }
        NumberAnimation { id: spin; target: root; property: "wheelAngle"; duration: root.steps * 1000; easing.type: Easing.InOutQuad }
    }

    VdTimer {
        id: driveIn
        property int target: 0
        interval: 1900
        onTriggered: root.moveTo(target)
    }

    // The scenery, far and near, slower than the cars; every other tile is
    // mirrored, so that the tiles meet without a seam.
    Row {
        objectName: "trainScenery"
        x: root.tileX(root.offset * 0.25, 3840) * root.zoom
        Repeater {
            model: Math.ceil(root.width / (1920 * root.zoom)) + 2
            Image {
                width: 1920 * root.zoom
                height: root.height
                mirror: index % 2 === 1
                source: ResourceUrl + root.scenery + "/bgScene.png"
            }
        }
    }
    Row {
        y: root.height - 240 * root.zoom
        x: root.tileX(root.offset * 0.5, 3840) * root.zoom
        Repeater {
            model: Math.ceil(root.width / (1920 * root.zoom)) + 2
            Image {
                width: 1920 * root.zoom
                height: 240 * root.zoom
                mirror: index % 2 === 1
                source: ResourceUrl + root.scenery + "/bgEarth.png"
            }
        }
    }

    // The bridge under the rails, sliding with the cars.
    Row {
        objectName: "trainBridge"
        y: train.y + 536 * root.zoom
        x: root.tileX(root.offset, 400) * root.zoom
        Repeater {
            model: Math.ceil(root.width / (400 * root.zoom)) + 1
            Image {
                width: 400 * root.zoom
                height: 170 * root.zoom
                source: ResourceUrl + root.bridgePicture
            }
        }
    }

    Row {
        id: train
        objectName: "lessonTrain"
        x: root.offset * root.zoom
        y: root.height - 710 * root.zoom
        height: 560 * root.zoom

        Item {
            id: engine
            objectName: "trainEngine"
            width: root.lengths.engine * root.zoom
            height: 560 * root.zoom
            Image {
                anchors.fill: parent
                source: ResourceUrl + root.enginePicture
            }
            SpriteStrip {
                objectName: "engineSmoke"
                x: 90 * root.zoom
                y: -110 * root.zoom
                zoom: root.zoom
                visible: root.moving
                source: ResourceUrl + root.smokePicture
                frameCount: 8
                frameWidth: 160
                frameHeight: 200
                frameRate: 10
            }
            TrainWheel { objectName: "engineWheel"; zoom: root.zoom; wheelX: 150; wheelY: 490; angle: root.wheelAngle }
            TrainWheel { zoom: root.zoom; wheelX: 300; wheelY: 490; angle: root.wheelAngle }
            TrainWheel { zoom: root.zoom; wheelX: 480; wheelY: 490; angle: root.wheelAngle }
        }
        Repeater {
            id: cars
            model: root.listModel
            delegate: root.car
        }
    }

    CourseButton {
        objectName: "arrowLeft"
        anchors.left: parent.left
        anchors.leftMargin: 40 * root.zoom
        y: train.y + 200 * root.zoom
        zoom: root.zoom
        width: 96 * root.zoom
        height: 96 * root.zoom
        picture: "NewUi/common/arrowLeft.png"
        visible: Api.leftSteps(root.classIndex) > 0
        onClicked: root.moveTo(root.classIndex - Api.leftSteps(root.classIndex))
    }

    CourseButton {
        objectName: "arrowRight"
        anchors.right: parent.right
        anchors.rightMargin: 40 * root.zoom
        y: train.y + 200 * root.zoom
        zoom: root.zoom
        width: 96 * root.zoom
        height: 96 * root.zoom
        picture: "NewUi/common/arrowRight.png"
        visible: Api.rightSteps(root.classIndex, cars.count, root.windowWidth(), root.zoom, root.lengths) > 0
        onClicked: root.moveTo(root.classIndex + Api.rightSteps(root.classIndex, cars.count, root.windowWidth(),
                                                                root.zoom, root.lengths))
    }

    CourseButton {
        objectName: "btnReturn"
        x: 40 * root.zoom
        y: 40 * root.zoom
        zoom: root.zoom
        width: 120 * root.zoom
        height: 120 * root.zoom
        picture: "NewUi/common/btnReturn.png"
        onClicked: ClassMgr.GetCourseList(1)
    }

    Connections {
        target: ClassMgr
        function onResponseGetCourseList(code) {
            if (code === 0)
                root.position()
        }
    }

    Component.onCompleted: position()
}
