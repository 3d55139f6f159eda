import QtQuick 2.12
import QtQuick.Window 2.12
import "../base"
import "IntensiveLevelListViewApi.js" as Api

// The intensive course's stages in a row. A click on a stage asks its
// status; the answer opens the stage's lessons, the QR popup or a message.
Item {
    id: root
    objectName: "intensiveLevelListView"
    property real zoom: typeof Zoom !== "undefined" ? Zoom : 1
    property int classIndex: 0
    property var chosen: null

    anchors.fill: parent

    function windowWidth() {
        return root.width > 0 ? root.width : (root.Window.window ? root.Window.window.width : 1920 * root.zoom)
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#c8f1e8" }
            GradientStop { position: 1; color: "#8fd8c6" }
        }
    }

    Image {
        id: title
        objectName: "intensiveTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        // Small enough to stay above the ribbons of the stage cards below it.
        y: 4 * root.zoom
        width: 273 * root.zoom
        height: 78 * root.zoom
        source: ResourceUrl + "NewUi/intensiveLevelListView/title.png"
        // On opening the title drops out of view and back in.
        SequentialAnimation {
            id: titleDrop
            objectName: "titleDrop"
            NumberAnimation { target: title; property: "y"; to: -150 * root.zoom; duration: 500; easing.type: Easing.InOutBack; easing.overshoot: 4.0 }
            NumberAnimation { target: title; property: "y"; to: 4 * root.zoom; duration: 500; easing.type: Easing.InOutBack; easing.overshoot: 4.0 }
        }
    }

    Flickable {
        id: row
        objectName: "intensiveRow"
        interactive: false
        x: 0
        y: 140 * root.zoom
        width: parent.width
        height: 900 * root.zoom
        contentWidth: levels.width
        Behavior on contentX {
            id: move
            enabled: false
            NumberAnimation { duration: 1000; easing.type: Easing.InOutQuad }
        }
        Row {
            id: levels
            x: 140 * root.zoom
            Repeater {
                model: intensiveListModel
                IntensiveLevel {
                    zoom: root.zoom
                    stages: stage_list
                    onStageClicked: {
                        root.chosen = { "level": level, "phase": phase, "phaseId": phaseId }
                        ClassMgr.GetIntensiveStageStatus(level, phase, phaseId)
                    }
                }
            }
        }
    }

    function place(index, animated) {
        root.classIndex = index
        move.enabled = animated
        row.contentX = index * 560 * root.zoom
    }

    function position() {
        place(Api.startIndex(ClassMgr.intensiveCurrentIndex, root.windowWidth(), root.zoom), false)
    }

    Connections {
        target: ClassMgr
        function onResponseGetCourseList(code) {
            if (code === 0)
                root.position()
        }
        function onResponseGetIntensiveStageStatus(code, error, result) {
            var answer = Api.statusAction(code, error, result)
            if (answer.action === "lessons" && root.chosen)
                ClassMgr.GetCourseList(4, root.chosen.level, root.chosen.phase, root.chosen.phaseId)
            else if (answer.action === "qrcode")
                viewContainer.addStack("QrcodePopup2", { "title": answer.title, "text": answer.text, "qrcode": answer.source })
            else if (answer.action === "message")
                viewContainer.addStack("MessagePopup", { "text": answer.text, "style_img": 1 })
        }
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
        onClicked: root.place(root.classIndex - 1, true)
    }
    CourseButton {
        objectName: "arrowRight"
        anchors.right: parent.right
        anchors.rightMargin: 40 * root.zoom
        anchors.verticalCenter: parent.verticalCenter
        zoom: root.zoom
        width: 96 * root.zoom
        height: 96 * root.zoom
        visible: Api.rightSteps(root.classIndex, ClassMgr.intensiveCount, root.windowWidth(), root.zoom) > 0
        picture: "NewUi/common/arrowRight.png"
        onClicked: root.place(root.classIndex + 1, true)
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

    Component.onCompleted: {
        position()
        titleDrop.start()
    }
}
