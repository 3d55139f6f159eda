import QtQuick 2.12
import "RoleState.js" as RoleState

// The video tile's view: the content area (covered by the tile's video
// surface while the picture shows) over the toolbar strip; in the teacher
// client it also drags the tile across the courseware area.
Rectangle {
    id: root
    objectName: "root"
    width: 260
    height: 180
    color: "#000000"

    property int eClientType: 0
    property int eRoleType: 0
    property string sName: ""
    property bool bSelf: false
    property int classState: 0
    property int index: -1
    property bool online: false
    property bool bAudioEnable: false
    property bool bLocalAudioEnable: false
    property bool bVideoEnable: false
    property bool bLocalVideoEnable: false
    property bool bViolatedVideo: false
    property bool bPenEnable: false
    property int nProphy: 0
    property int nOffsetX: 0
    property int nOffsetY: 0
    property int nVolume: 0
    property bool bNetwork: true

    property bool videoButtonShown: true
    property bool videoOn: false
    readonly property real zoom: typeof Zoom === "undefined" ? 1.0 : Zoom
    readonly property string prefix: typeof ResourceUrl === "undefined" ? "" : ResourceUrl
    // The tile object, set by the tile: inside this file the bare name
    // "RoleView" is the view's own type, which hides the context property.
    property var tile: null

    function refreshSound() {
        var on = RoleState.soundOn(root)
        toolbar.volume.state = on ? "enabled" : "disabled"
        toolbar.volume.progress = RoleState.soundProgress(root)
    }

    function update() {
        refreshSound()
        videoButtonShown = RoleState.videoButtonShown(root)
        videoOn = RoleState.videoOn(root)
    }

    onNVolumeChanged: refreshSound()

    Rectangle {
        id: content
        objectName: "content"
        width: parent.width
        height: Math.max(0, parent.height - 28 * root.zoom)
        color: "#5c5c5c"
        Rectangle {
            anchors.fill: parent
            color: "#f8f8f8"
            Image {
                objectName: "contentPicture"
                readonly property bool teacher: root.eRoleType === 0
                readonly property real scaleBy: teacher ? Math.min(parent.width / 280, parent.height / 230)
                                                        : Math.min(parent.width / 260, parent.height / 152)
                anchors.centerIn: parent
                width: (teacher ? 280 : 260) * scaleBy
                height: (teacher ? 230 : 152) * scaleBy
                source: root.prefix + (teacher ? "ClassWindow/video/up_teacher.png"
                                       : (root.eClientType === 0 && root.bViolatedVideo)
                                         ? "ClassWindow/video/student_video_violated.png"
                                         : "ClassWindow/video/up_student.png")
            }
        }
    }

    MouseArea {
        id: drag
        objectName: "dragArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        property point pressPoint
        property int startX: 0
        property int startY: 0
        property int areaWidth: 0
        property int areaHeight: 0
        property bool dragging: false

        function active() {
            return root.tile !== null && root.eClientType === 0 && typeof ClassWindow !== "undefined"
                    && ClassWindow !== null && ClassWindow.interactiveMode === 0
                    && ClassWindow.videoInteractiveMode === 0
        }

        onPressed: {
            dragging = active()
            if (!dragging) {
                mouse.accepted = false
                return
            }
            pressPoint = mapToGlobal(mouse.x, mouse.y)
            startX = root.tile.x
            startY = root.tile.y
            areaWidth = root.tile.parentwidth()
            areaHeight = root.tile.parentheight()
            root.tile.windowDraged()
        }
        onPositionChanged: {
            if (!dragging || !active() || !(mouse.buttons & Qt.LeftButton))
                return
            var g = mapToGlobal(mouse.x, mouse.y)
            var nx = startX + g.x - pressPoint.x
            var ny = startY + g.y - pressPoint.y
            if (nx < root.nOffsetX)
                nx = root.nOffsetX
            else if (nx > areaWidth - root.tile.width + root.nOffsetX)
                nx = areaWidth - root.tile.width + root.nOffsetX
            if (ny < root.nOffsetY)
                ny = root.nOffsetY
            else if (ny > areaHeight - root.tile.height + root.nOffsetY)
                ny = areaHeight - root.tile.height + root.nOffsetY
            root.tile.setX(nx)
            root.tile.setY(ny)
        }
        onReleased: {
            if (!dragging)
                return
            dragging = false
            root.tile.windowMoved(root.tile.x !== startX || root.tile.y !== startY)
        }
    }

    RoleToolbar {
        id: toolbar
        view: root
        tile: root.tile
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
