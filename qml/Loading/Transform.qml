import QtQuick 2.12

// The page transition: two banks of clouds close over the window, hold, and
// open again. loadingCloudIng() comes when they have closed, so the owner
// swaps the page unseen. While it runs the whole window takes no clicks.
Item {
    id: root
    anchors.fill: parent
    visible: running
    readonly property bool running: anim.running

    signal loadingCloudStarted()
    signal loadingCloudIng()
    signal loadingCloudFinished()

    function startAnimation() {
        anim.restart()
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.running
        hoverEnabled: true
        onWheel: {}
    }

    Image {
        id: left
        objectName: "cloudLeft"
        source: ResourceUrl + "NewUi/loadingView/cloud_bank.png"
        width: root.width * 0.6
        height: root.height
        x: -width
    }
    Image {
        id: right
        objectName: "cloudRight"
        source: ResourceUrl + "NewUi/loadingView/cloud_bank.png"
        mirror: true
        width: root.width * 0.6
        height: root.height
        x: root.width
    }

    SequentialAnimation {
        id: anim
        ScriptAction { script: root.loadingCloudStarted() }
        ParallelAnimation {
            NumberAnimation { target: left; property: "x"; from: -left.width; to: 0; duration: 450; easing.type: Easing.OutQuad }
            NumberAnimation { target: right; property: "x"; from: root.width; to: root.width - right.width; duration: 450; easing.type: Easing.OutQuad }
        }
        ScriptAction { script: root.loadingCloudIng() }
        PauseAnimation { duration: 250 }
        ParallelAnimation {
            NumberAnimation { target: left; property: "x"; to: -left.width; duration: 450; easing.type: Easing.InQuad }
            NumberAnimation { target: right; property: "x"; to: root.width; duration: 450; easing.type: Easing.InQuad }
        }
        ScriptAction { script: root.loadingCloudFinished() }
    }
}
