import QtQuick 2.12
import QtQuick.Window 2.12
import "AiDetailListViewApi.js" as Api

// The AI courses in a row from the first card, moved by the arrows; the row
// shows only whole cards, a card's pitch (641) after the lead (267). Without
// courses, the empty picture and no arrows.
Item {
    id: root
    objectName: "aiDetailListView"
    property real zoom: typeof Zoom !== "undefined" ? Zoom : 1
    property int classIndex: 0
    property int steps: 1
    readonly property int cardsInView: Api.cardsInView(windowWidth(), zoom)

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

    // The cards in view, clipped to whole cards; the row of all cards
    // slides behind it.
    Item {
        id: list
        objectName: "aiList"
        readonly property alias count: cards.count
        readonly property bool moving: slide.running
        clip: true
        x: Api.LEAD * root.zoom
        width: (root.cardsInView * Api.CARD - Api.GAP) * root.zoom
        height: 600 * root.zoom
        anchors.verticalCenter: parent.verticalCenter
        Row {
            id: cardRow
            objectName: "aiCardRow"
            // Design pixels; 0 shows the first card.
            property real offset: 0
            x: offset * root.zoom
            spacing: Api.GAP * root.zoom
            Repeater {
                id: cards
                model: aiCourseListModel
                AiCourse { zoom: root.zoom }
            }
        }
        NumberAnimation {
            id: slide
            target: cardRow
            property: "offset"
            duration: root.steps * 1000
            easing.type: Easing.InOutQuad
        }
    }

    function moveTo(index) {
        root.steps = Math.max(1, Math.abs(index - root.classIndex))
        root.classIndex = index
        slide.stop()
        slide.to = -index * Api.CARD
        slide.start()
    }

    CourseButton {
        objectName: "arrowLeft"
        anchors.left: parent.left
        anchors.leftMargin: 40 * root.zoom
        anchors.verticalCenter: parent.verticalCenter
        zoom: root.zoom
        width: 96 * root.zoom
        height: 96 * root.zoom
        picture: "NewUi/common/arrowLeft.png"
        visible: list.count > 0 && Api.leftSteps(root.classIndex, root.windowWidth(), root.zoom) > 0
        onClicked: root.moveTo(root.classIndex - Api.leftSteps(root.classIndex, root.windowWidth(), root.zoom))
    }
    CourseButton {
        objectName: "arrowRight"
        anchors.right: parent.right
        anchors.rightMargin: 40 * root.zoom
        anchors.verticalCenter: parent.verticalCenter
        zoom: root.zoom
        width: 96 * root.zoom
        height: 96 * root.zoom
        picture: "NewUi/common/arrowRight.png"
        visible: list.count > 0 && Api.rightSteps(root.classIndex, list.count, root.windowWidth(), root.zoom) > 0
        onClicked: root.moveTo(root.classIndex + Api.rightSteps(root.classIndex, list.count, root.windowWidth(), root.zoom))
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
}
