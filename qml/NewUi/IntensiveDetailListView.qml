import QtQuick 2.12
import QtQuick.Window 2.12
import "MainDetailListViewApi.js" as Api

// The lessons of one intensive stage as a train: the main lesson list with
// the intensive lengths, pictures, model and drive-in key.
Item {
    id: root
    objectName: "intensiveDetailListView"
    property real zoom: typeof Zoom !== "undefined" ? Zoom : 1
    property int classIndex: 0
    property int steps: 1

    anchors.fill: parent

    Image {
        anchors.fill: parent
        source: ResourceUrl + "NewUi/intensiveDetailListView/bgScene.png"
    }
    Image {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 240 * root.zoom
        source: ResourceUrl + "NewUi/intensiveDetailListView/bgEarth.png"
        fillMode: Image.Tile
    }

    ListView {
        id: train
        objectName: "lessonTrain"
        orientation: ListView.Horizontal
        interactive: false
        width: parent.width
        height: 560 * root.zoom
        y: parent.height - height - 150 * root.zoom
        model: intensiveDetailListModel
        header: Image {
            width: 708 * root.zoom
            height: 560 * root.zoom
            source: ResourceUrl + "NewUi/intensiveDetailListView/engine.png"
        }
        delegate: IntensiveCourse {
            zoom: root.zoom
            row: index
            last: index === train.count - 1
            course: intensiveDetailListModel.GetCourseListData()[index]
            evaluated: model.evaluated
        }
        Behavior on contentX {
            id: move
            enabled: false
            NumberAnimation { duration: root.steps * 1000; easing.type: Easing.InOutQuad }
        }
    }

    // The window's width: the screen's own once it is laid out.
    function windowWidth() {
        if (root.width > 0)
            return root.width
        if (typeof mainFrame !== "undefined" && mainFrame)
            return mainFrame.width
        return root.Window.window ? root.Window.window.width : 1920 * root.zoom
    }

    function xFor(index) {
        return train.originX + 553 * root.zoom * index
    }

    function place(index) {
        root.classIndex = index
        move.enabled = false
        train.contentX = xFor(index)
    }

    function moveTo(index) {
        root.steps = Math.max(1, Math.abs(index - root.classIndex))
        root.classIndex = index
        move.enabled = true
        train.contentX = xFor(index)
    }

    function position() {
        var lessons = intensiveDetailListModel.GetCourseListData()
        var count = Api.showCount(root.windowWidth(), root.zoom, Api.INTENSIVE)
        var active = Api.activeIndex(lessons, ClassMgr.GetNow(), ClassMgr.GetPrepareTime())
        active = Api.startIndex(active, root.windowWidth(), root.zoom, Api.INTENSIVE)
        var p = Api.placement(ConfigMgr, ClassMgr.intensiveShowLevel + "-" + ClassMgr.intensiveShowStage, active, count)
        place(p.from)
        if (p.driveIn) {
            driveIn.target = p.to
            driveIn.restart()
        }
    }

    Timer {
        id: driveIn
        property int target: 0
        interval: 1900
        onTriggered: root.moveTo(target)
    }

    Image {
        objectName: "arrowLeft"
        anchors.left: parent.left
        anchors.leftMargin: 40 * root.zoom
        anchors.verticalCenter: train.verticalCenter
        width: 96 * root.zoom
        height: 96 * root.zoom
        visible: Api.leftSteps(root.classIndex) > 0
        source: ResourceUrl + "NewUi/common/arrowLeft.png/4,0"
        MouseArea {
            anchors.fill: parent
            onClicked: root.moveTo(root.classIndex - Api.leftSteps(root.classIndex))
        }
    }

    Image {
        objectName: "arrowRight"
        anchors.right: parent.right
        anchors.rightMargin: 40 * root.zoom
        anchors.verticalCenter: train.verticalCenter
        width: 96 * root.zoom
        height: 96 * root.zoom
        visible: Api.rightSteps(root.classIndex, train.count, root.windowWidth(), root.zoom, Api.INTENSIVE) > 0
        source: ResourceUrl + "NewUi/common/arrowRight.png/4,0"
        MouseArea {
            anchors.fill: parent
            onClicked: root.moveTo(root.classIndex + Api.rightSteps(root.classIndex, train.count,
                                                                    root.windowWidth(), root.zoom, Api.INTENSIVE))
        }
    }

    Image {
        objectName: "btnReturn"
        x: 40 * root.zoom
        y: 40 * root.zoom
        width: 120 * root.zoom
        height: 120 * root.zoom
        source: ResourceUrl + "NewUi/common/btnReturn.png/4,0"
        MouseArea {
            anchors.fill: parent
            onClicked: ClassMgr.GetCourseList(1)
        }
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
