import QtQuick 2.12
import "StageTestListViewApi.js" as Api

// The stage and level tests as a train between an engine and a tail. The
// train opens with the current test second in view; the arrows move it by
// up to three cars, one second per car.
Item {
    id: root
    objectName: "stageTestListView"
    property real zoom: typeof Zoom !== "undefined" ? Zoom : 1
    property int classIndex: 0
    property int steps: 1

    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#bfe6ff" }
            GradientStop { position: 0.75; color: "#e8f7ff" }
            GradientStop { position: 0.76; color: "#9ed98a" }
            GradientStop { position: 1; color: "#6fbf5e" }
        }
    }

    ListView {
        id: train
        objectName: "stageTestTrain"
        orientation: ListView.Horizontal
        interactive: false
        width: parent.width
        height: 600 * root.zoom
        anchors.verticalCenter: parent.verticalCenter
        model: stageTestListModel
        header: Image {
            width: 360 * root.zoom
            height: 600 * root.zoom
            source: ResourceUrl + "NewUi/stageTestListView/head1.png"
        }
        footer: Image {
            width: 200 * root.zoom
            height: 600 * root.zoom
            source: ResourceUrl + "NewUi/stageTestListView/head2.png"
        }
        delegate: StageTest { zoom: root.zoom }
        Behavior on contentX {
            id: move
            enabled: false
            NumberAnimation { duration: root.steps * 1000; easing.type: Easing.InOutQuad }
        }
    }

    // The first car in view at `index`; at 0 the engine shows too.
    function xFor(index) {
        if (index <= 0)
            return train.originX
        return Api.listWidth(stageTestListModel.GetStageTestListData().slice(0, index)) * root.zoom + train.originX
               + 360 * root.zoom
    }

    function place(index) {
        root.classIndex = index
        move.enabled = false
        train.contentX = xFor(index)
    }

    function position() {
        place(Api.startIndex(stageTestListModel.GetStageTestListData()))
    }

    function moveBy(count) {
        if (count === 0)
            return
        root.steps = Math.abs(count)
        root.classIndex += count
        move.enabled = true
        train.contentX = xFor(root.classIndex)
    }

    CourseButton {
        objectName: "arrowLeft"
        anchors.left: parent.left
        anchors.leftMargin: 40 * root.zoom
        anchors.verticalCenter: parent.verticalCenter
        zoom: root.zoom
        width: 96 * root.zoom
        height: 96 * root.zoom
        visible: Api.leftSteps(root.classIndex) > 0
        picture: "NewUi/common/arrowLeft.png"
        onClicked: root.moveBy(-Api.leftSteps(root.classIndex))
    }

    CourseButton {
        objectName: "arrowRight"
        anchors.right: parent.right
        anchors.rightMargin: 40 * root.zoom
        anchors.verticalCenter: parent.verticalCenter
        zoom: root.zoom
        width: 96 * root.zoom
        height: 96 * root.zoom
        visible: Api.rightSteps(root.classIndex, train.count) > 0
        picture: "NewUi/common/arrowRight.png"
        onClicked: root.moveBy(Api.rightSteps(root.classIndex, train.count))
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
