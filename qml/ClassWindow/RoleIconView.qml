import QtQuick 2.12
import "RoleState.js" as RoleState

// The backdrop's view: who sits at the seat (present, left, class over,
// offline) over the same toolbar strip as the video tile.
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
    property string presence: ""
    readonly property real zoom: typeof Zoom === "undefined" ? 1.0 : Zoom
    readonly property string prefix: typeof ResourceUrl === "undefined" ? "" : ResourceUrl
    // The tile object, set by the tile: inside this file the bare name
    // "RoleIconView" is the view's own type, which hides the context property.
    property var tile: null

    function presencePicture() {
        if (eRoleType === 0) {
            if (online)
                return "ClassWindow/video/teacher.png"
            return classState < 3 ? "ClassWindow/video/teacher_leave.png" : "ClassWindow/video/teacher_class_over.png"
        }
        if (online)
            return "ClassWindow/video/student.png"
        return (eClientType === 0 || eClientType === 2) ? "ClassWindow/video/student_offline_en.png"
                                                        : "ClassWindow/video/student_offline_cn.png"
    }

    function refreshSound() {
        toolbar.volume.state = RoleState.soundOn(root) ? "enabled" : "disabled"
        toolbar.volume.progress = RoleState.soundProgress(root)
    }

    function update() {
        refreshSound()
        videoButtonShown = RoleState.videoButtonShown(root)
        videoOn = RoleState.videoOn(root)
        presence = presencePicture()
    }

    onNVolumeChanged: refreshSound()

    Rectangle {
        objectName: "content"
        width: parent.width
        height: Math.max(0, parent.height - 28 * root.zoom)
        color: "#5c5c5c"
        Image {
            objectName: "presencePicture"
            anchors.fill: parent
            source: root.presence === "" ? "" : root.prefix + root.presence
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
