import QtQuick 2.12

// The main course map: one level at a time on a path (entering from the
// lower left, leaving to the lower right), the level banner, the level
// arrows and keys.
Item {
    id: root
    objectName: "mainLevelListView"
    property real zoom: typeof Zoom !== "undefined" ? Zoom : 1
    property int bannerLevel: Math.max(1, ClassMgr.showLevel)
    readonly property real bgScale: typeof mainWindow !== "undefined" && mainWindow ? mainWindow.scaleBg : 1
    readonly property real stageScale: typeof mainWindow !== "undefined" && mainWindow ? mainWindow.scaleStage : 1
    // The sea fills the view once the start animation has grown it.
    readonly property bool coversWindow: bgScale >= 1

    anchors.fill: parent
    focus: true

    Image {
        objectName: "seaBackground"
        anchors.fill: parent
        scale: root.bgScale
        source: ResourceUrl + "NewUi/mainLevelListView/bgSea.png"
        // At rest the sea is drawn from a copy of its own drawn size, made
        // once: every frame then copies it pixel for pixel instead of
        // scaling the whole design-sized picture down again.
        layer.enabled: root.coversWindow
    }

    PathView {
        id: levels
        objectName: "levelPath"
        anchors.fill: parent
        scale: root.stageScale
        model: mainListModel
        interactive: false
        pathItemCount: 1
        preferredHighlightBegin: 0.5
        preferredHighlightEnd: 0.5
        highlightRangeMode: PathView.StrictlyEnforceRange
        highlightMoveDuration: 1000
        currentIndex: Math.max(0, ClassMgr.showLevel - 1)
        delegate: MainLevel {
            zoom: root.zoom
            level: level_name
            stages: stage_list
            // The path's values exist only once the view has placed the
            // delegate; until then it stands where the path begins.
            rotation: PathView.itemRotation !== undefined ? PathView.itemRotation : -90
            scale: PathView.itemScale !== undefined ? PathView.itemScale : 0
            opacity: PathView.itemOpacity !== undefined ? PathView.itemOpacity : 0
            onLockToast: ui_common_toast.show(text)
        }
        path: Path {
            startX: -root.width * 0.2
            startY: root.height * 1.2
            PathAttribute { name: "itemRotation"; value: -90 }
            PathAttribute { name: "itemScale"; value: 0 }
            PathAttribute { name: "itemOpacity"; value: 0 }
            PathArc { x: root.width / 2; y: root.height / 2; radiusX: root.width * 0.7; radiusY: root.height * 0.7 }
            PathAttribute { name: "itemRotation"; value: 0 }
            PathAttribute { name: "itemScale"; value: 1 }
            PathAttribute { name: "itemOpacity"; value: 1 }
            PathArc { x: root.width * 1.2; y: root.height * 1.2; radiusX: root.width * 0.7; radiusY: root.height * 0.7 }
            PathAttribute { name: "itemRotation"; value: 90 }
            PathAttribute { name: "itemScale"; value: 0 }
            PathAttribute { name: "itemOpacity"; value: 0 }
        }
    }

    Image {
        id: banner
        objectName: "levelBanner"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 30 * root.zoom
        width: 420 * root.zoom
        height: 120 * root.zoom
        source: ResourceUrl + "NewUi/mainLevelListView/level" + root.bannerLevel + "/level.png"
        SequentialAnimation {
            id: bannerSwap
            NumberAnimation { target: banner; property: "y"; to: -150 * root.zoom; duration: 500; easing.type: Easing.InOutBack; easing.overshoot: 4.0 }
            ScriptAction { script: root.bannerLevel = Math.max(1, ClassMgr.showLevel) }
            NumberAnimation { target: banner; property: "y"; to: 30 * root.zoom; duration: 500; easing.type: Easing.InOutBack; easing.overshoot: 4.0 }
        }
    }

    Connections {
        target: ClassMgr
        function onShowLevelChanged() { bannerSwap.restart() }
    }

    function previousLevel() {
        if (ClassMgr.showLevel !== 1)
            ClassMgr.showLevel = ClassMgr.showLevel - 1
    }
    function nextLevel() {
        if (ClassMgr.showLevel !== levels.count)
            ClassMgr.showLevel = ClassMgr.showLevel + 1
    }

    // The keys are the map's while nothing in the lobby above it takes them.
    Keys.enabled: typeof mainWindow === "undefined" || !mainWindow || mainWindow.keysFree !== false
    Keys.onLeftPressed: previousLevel()
    Keys.onRightPressed: nextLevel()

    CourseButton {
        objectName: "levelLeft"
        anchors.left: parent.left
        anchors.leftMargin: 40 * root.zoom
        anchors.verticalCenter: parent.verticalCenter
        zoom: root.zoom
        width: 96 * root.zoom
        height: 96 * root.zoom
        enabled: ClassMgr.showLevel !== 1
        picture: "NewUi/common/arrowLeft.png"
        onClicked: root.previousLevel()
    }
    CourseButton {
        objectName: "levelRight"
        anchors.right: parent.right
        anchors.rightMargin: 40 * root.zoom
        anchors.verticalCenter: parent.verticalCenter
        zoom: root.zoom
        width: 96 * root.zoom
        height: 96 * root.zoom
        enabled: ClassMgr.showLevel !== levels.count
        picture: "NewUi/common/arrowRight.png"
        onClicked: root.nextLevel()
    }
}
