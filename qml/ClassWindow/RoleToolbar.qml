import QtQuick 2.12
import "qrc:/qml/base"

// The strip along the bottom of a participant's tiles: the name, and for a
// participant who is present the network warning, the sound, video, pen and
// trophy controls; for one who is away only the offline mark. The owning
// view's root holds the state; `tile` is the tile object of its context.
Rectangle {
    id: bar
    objectName: "toolbar"
    property Item view
    property var tile
    readonly property real zoom: typeof Zoom === "undefined" ? 1.0 : Zoom
    readonly property string prefix: typeof ResourceUrl === "undefined" ? "" : ResourceUrl
    property alias volume: volumeButton
    property alias videoButton: videoButton
    property alias penButton: penButton

    height: 28 * zoom
    color: "#5c5c5c"

    VdLabel {
        objectName: "name"
        x: 6 * bar.zoom
        height: 28 * bar.zoom
        width: (view.eRoleType === 0 ? 140 : 80) * bar.zoom
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: view.sName
        toolTip: view.sName
        tooltipOffset: Qt.point(0, 10)
        fontIndex: (view.online ? "ClassWindow_ffffff14#" : "ClassWindow_c0c0c014#") + bar.zoom
    }

    Row {
        objectName: "controls"
        visible: view.online
        anchors.right: parent.right
        anchors.rightMargin: 6 * bar.zoom
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10 * bar.zoom

        Image {
            objectName: "netBad"
            width: 24 * bar.zoom
            height: 24 * bar.zoom
            anchors.verticalCenter: parent.verticalCenter
            visible: !view.bNetwork && (view.bSelf || view.eClientType !== 1)
            source: bar.prefix + "ClassWindow/video/net_bad.png"
        }
        VolumeButton {
            id: volumeButton
            anchors.verticalCenter: parent.verticalCenter
            enabled: (view.eClientType === 0 && (view.eRoleType !== 0 || view.classState <= 1))
                     || (view.eClientType === 1 && view.eRoleType !== 0 && !view.bSelf)
            onClicked: if (enabled) bar.tile.onBtnSetAudioEnable()
        }
        VdButton {
            id: videoButton
            objectName: "videoButton"
            width: 24 * bar.zoom
            height: 24 * bar.zoom
            anchors.verticalCenter: parent.verticalCenter
            singleState: true
            buttonImage: bar.prefix + (view.videoOn ? "ClassWindow/video/video.png" : "ClassWindow/video/videoDisable.png")
            visible: view.videoButtonShown
            onClicked: bar.tile.onVideoBtnClicked()
        }
        VdButton {
            id: penButton
            objectName: "penButton"
            width: 14 * bar.zoom
            height: 28 * bar.zoom
            anchors.verticalCenter: parent.verticalCenter
            singleState: true
            visible: view.eRoleType !== 0 && (view.eClientType === 0 || view.eClientType === 2)
            enabled: view.eClientType === 0
            buttonImage: bar.prefix + (!view.bPenEnable ? "ClassWindow/video/penDisable.png"
                         : (view.eClientType === 0 || view.eClientType === 2)
                           ? "ClassWindow/video/pen" + view.index + ".png" : "ClassWindow/video/pen.png")
            onClicked: bar.tile.onBtnSetPenEnable()
        }
        Item {
            objectName: "trophyGroup"
            visible: view.eRoleType !== 0
            width: 36 * bar.zoom
            height: 28 * bar.zoom
            VdButton {
                objectName: "trophyButton"
                y: 5 * bar.zoom
                width: 20 * bar.zoom
                height: 18 * bar.zoom
                singleState: true
                enabled: view.eClientType === 0
                buttonImage: bar.prefix + "ClassWindow/video/trophy.png"
                onClicked: bar.tile.onBtnAddTrophy()
            }
            VdText {
                objectName: "trophyCount"
                x: 22 * bar.zoom
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: view.nProphy
                fontIndex: "ClassWindow_ffffff14#" + bar.zoom
            }
        }
    }

    Image {
        objectName: "offline"
        visible: !view.online
        anchors.right: parent.right
        anchors.rightMargin: 6 * bar.zoom
        anchors.verticalCenter: parent.verticalCenter
        width: 20 * bar.zoom
        height: 20 * bar.zoom
        source: bar.prefix + "ClassWindow/video/offline.png"
    }
}
