import QtQuick 2.12
import "qrc:/qml/base"
import "ClassTipsViewApi.js" as Api

// The lobby's class tip overlay over the whole page, driven by "ClassMgr":
// a tip box with close and enter, or (while the outline page shows and the
// tip asks for it) the auto-enter banner that joins after 3000 ms. The lobby
// binds outlinePageVisible to its lesson outline page.
Rectangle {
    id: root
    objectName: "classTipsOverlay"
    anchors.fill: parent
    color: "#99000000"
    visible: false

    property bool outlinePageVisible: false
    property var currentCourse: null
    property string tipsText: ""
    property bool autoEntering: false
    property alias autoEnterTimer: autoEnterTimer
    property var classManager: typeof ClassMgr === "undefined" ? null : ClassMgr
    property var doorKeeper: typeof ClassroomDoorKeeper === "undefined" ? null : ClassroomDoorKeeper

    function join() { Api.join(root, root.doorKeeper) }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Timer {
        id: autoEnterTimer
        interval: 3000
        onTriggered: root.join()
    }

    Connections {
        target: root.classManager
        ignoreUnknownSignals: true
        function onSignalShowTips(tips, course, autoEnter) { Api.showTips(root, tips, course, autoEnter) }
        function onSignalUpdateTips(tips) { Api.updateTips(root, tips) }
        function onSignalHideTips() { Api.hideTips(root, true) }
    }

    Item {
        id: tipBox
        objectName: "tipBox"
        visible: !root.autoEntering
        width: 880 * Zoom
        height: 500 * Zoom
        anchors.centerIn: parent
        Image {
            anchors.fill: parent
            source: ResourceUrl + "NewUi/dialogs/class_tip_bg.png"
        }
        VdText {
            objectName: "tipsText"
            x: 360 * Zoom
            y: 240 * Zoom
            width: 340 * Zoom
            height: 140 * Zoom
            wrapMode: Text.Wrap
            text: root.tipsText
            fontIndex: "NewUi_7e482520#" + Zoom
        }
        // On the card, in its top right corner.
        Image {
            objectName: "closeButton"
            width: 38 * Zoom
            height: 38 * Zoom
            x: parent.width - width - 28 * Zoom
            y: 28 * Zoom
            source: ResourceUrl + "NewUi/common/close.png"
            MouseArea { anchors.fill: parent; onClicked: Api.hideTips(root, false) }
        }
        Image {
            objectName: "enterButton"
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height + 39 * Zoom - height
            width: 400 * Zoom
            height: 80 * Zoom
            source: ResourceUrl + "NewUi/dialogs/class_tip_enter.png"
            MouseArea { anchors.fill: parent; onClicked: root.join() }
        }
    }

    Item {
        objectName: "banner"
        visible: root.autoEntering
        width: 450 * Zoom
        height: 110 * Zoom
        anchors.centerIn: parent
        Image {
            anchors.fill: parent
            source: ResourceUrl + "ClassWindow/classtips/entertext.png"
        }
        VdText {
            x: 20 * Zoom
            y: 10 * Zoom
            width: 410 * Zoom
            height: 90 * Zoom
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: GlobalLanguage ? GlobalLanguage.GetTranslationStr("IDS_CLASSTIPS_AUTOENTER") : ""
            fontIndex: "Outline_7e482520#" + Zoom
        }
    }
}
