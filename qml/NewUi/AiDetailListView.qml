import QtQuick 2.12
import QtQuick.Window 2.12
import "AiDetailListViewApi.js" as Api

// The AI courses in a row from the first card, moved by up to three cards by
// the arrows; without courses, the empty picture and no arrows.
Item {
    id: root
    objectName: "aiDetailListView"
    property real zoom: typeof Zoom !== "undefined" ? Zoom : 1
    property int classIndex: 0
    property int steps: 1

    anchors.fill: parent

    function windowWidth() {
        return root.width > 0 ? root.width : (root.Window.window ? root.Window.window.width : 1920 * root.zoom)
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#e3dcff" }
            GradientStop { position: 1; color: "#c3b5f5" }
        }
    }

    Image {
        objectName: "aiEmpty"
        anchors.centerIn: parent
        width: 600 * root.zoom
        height: 400 * root.zoom
        visible: list.count === 0
        source: ResourceUrl + "NewUi/aiDetailListView/emptyTips.png"
    }

    ListView {
        id: list
        objectName: "aiList"
        orientation: ListView.Horizontal
        interactive: false
        width: parent.width
        height: 600 * root.zoom
        anchors.verticalCenter: parent.verticalCenter
        spacing: 134 * root.zoom
        model: aiCourseListModel
        header: Item { width: 267 * root.zoom; height: 1 }
        delegate: AiCourse { zoom: root.zoom }
        Behavior on contentX {
            id: move
            enabled: false
            NumberAnimation { duration: root.steps * 1000; easing.type: Easing.InOutQuad }
        }
    }

    function moveTo(index) {
        root.steps = Math.max(1, Math.abs(index - root.classIndex))
        root.classIndex = index
        move.enabled = true
        list.contentX = list.originX + index * 641 * root.zoom
    }

    Image {
        objectName: "arrowLeft"
        anchors.left: parent.left
        anchors.leftMargin: 40 * root.zoom
        anchors.verticalCenter: parent.verticalCenter
        width: 96 * root.zoom
        height: 96 * root.zoom
        visible: list.count > 0 && Api.leftSteps(root.classIndex) > 0
        source: ResourceUrl + "NewUi/common/arrowLeft.png/4,0"
        MouseArea { anchors.fill: parent; onClicked: root.moveTo(root.classIndex - Api.leftSteps(root.classIndex)) }
    }
    Image {
        objectName: "arrowRight"
        anchors.right: parent.right
        anchors.rightMargin: 40 * root.zoom
        anchors.verticalCenter: parent.verticalCenter
        width: 96 * root.zoom
        height: 96 * root.zoom
        visible: list.count > 0 && Api.rightSteps(root.classIndex, list.count, root.windowWidth(), root.zoom) > 0
        source: ResourceUrl + "NewUi/common/arrowRight.png/4,0"
        MouseArea {
            anchors.fill: parent
            onClicked: root.moveTo(root.classIndex + Api.rightSteps(root.classIndex, list.count, root.windowWidth(), root.zoom))
        }
    }
    Image {
        objectName: "btnReturn"
        x: 40 * root.zoom
        y: 40 * root.zoom
        width: 120 * root.zoom
        height: 120 * root.zoom
        source: ResourceUrl + "NewUi/common/btnReturn.png/4,0"
        MouseArea { anchors.fill: parent; onClicked: ClassMgr.GetCourseList(1) }
    }
}
