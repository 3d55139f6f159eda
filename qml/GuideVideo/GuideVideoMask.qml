import QtQuick 2.0

// Dims the lobby while the guide video plays: the video window floats over the
// white box in the centre once its page has loaded; until then the box shows
// the loading spinner, after a failure the retry view. The close button ends
// the video. The main view starts it with autoStart() in its start-up
// sequence, the settings popup with start(); stop() ends it.
Rectangle {
    id: root
    objectName: "guideVideoMask"
    anchors.fill: parent
    color: "#99000000"
    visible: false

    property bool bFirst: true
    property bool bMini: false
    property bool bAuto: false
    property bool bShowAfterEquip: false
    property int currentState: 0

    function autoStart() {
        showGuideVideo(true)
    }
    function start() {
        showGuideVideo(false)
    }
    function stop() {
        GuideVideoMgr.HideWindow()
        root.visible = false
        bFirst = false
    }
    function showGuideVideo(auto) {
        console.log("guide video: show, auto " + auto + ", first " + bFirst)
        if ((bFirst || !auto) && GuideVideoMgr.ShowWindow(auto)) {
            root.visible = true
            bFirst = false
        }
    }

    // Nothing below the mask takes a click.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Rectangle {
        id: box
        anchors.centerIn: parent
        width: 960 * Zoom
        height: 540 * Zoom
        color: "#ffffff"

        Item {
            id: loadingView
            objectName: "videoloadingView"
            anchors.fill: parent
            // "loading" or "retry"
            property string viewState: "loading"

            Item {
                id: spinner
                objectName: "spinner"
                visible: loadingView.viewState === "loading"
                width: 72 * Zoom
                height: width
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.verticalCenter
                anchors.bottomMargin: 12 * Zoom
                Repeater {
                    model: 8
                    Rectangle {
                        width: spinner.width * 0.16
                        height: width
                        radius: width / 2
                        color: "#ec7b3a"
                        opacity: 0.25 + 0.75 * index / 7
                        x: spinner.width / 2 - width / 2 + Math.cos(index * Math.PI / 4) * spinner.width * 0.4
                        y: spinner.height / 2 - height / 2 + Math.sin(index * Math.PI / 4) * spinner.height * 0.4
                    }
                }
                RotationAnimation on rotation {
                    running: spinner.visible
                    loops: Animation.Infinite
                    from: 0
                    to: 360
                    duration: 1200
                }
            }

            Text {
                id: message
                objectName: "message"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.verticalCenter
                anchors.topMargin: loadingView.viewState === "loading" ? 12 * Zoom : -60 * Zoom
                text: loadingView.viewState === "loading" ? "视频加载中..." : "视频加载失败，请重试"
                font.family: "Microsoft YaHei"
                font.pixelSize: 30 * Zoom
                color: "#7e4825"
            }

            Rectangle {
                id: retryButton
                objectName: "retryButton"
                visible: loadingView.viewState === "retry"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: message.bottom
                anchors.topMargin: 36 * Zoom
                width: 220 * Zoom
                height: 64 * Zoom
                radius: height / 2
                color: retryArea.pressed ? "#d96a2c" : "#ec7b3a"
                Text {
                    anchors.centerIn: parent
                    text: "重试"
                    font.family: "Microsoft YaHei"
                    font.pixelSize: 28 * Zoom
                    color: "#ffffff"
                }
                MouseArea {
                    id: retryArea
                    anchors.fill: parent
                    onClicked: GuideVideoMgr.RefreshVideo()
                }
            }
        }

        Image {
            id: closeButton
            objectName: "closeButton"
            width: 38 * Zoom
            height: 38 * Zoom
            anchors.left: parent.right
            anchors.leftMargin: 20 * Zoom
            anchors.top: parent.top
            source: ResourceUrl + "NewUi/common/close.png"
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    root.visible = false
                    GuideVideoMgr.HideWindow()
                }
            }
        }
    }

    Connections {
        target: GuideVideoMgr
        function onSignalHideWindow(bAuto) {
            root.visible = false
            GuideVideoMgr.HideWindow()
        }
        function onSignalShowLoading() {
            loadingView.viewState = "loading"
        }
        function onSignalShowError() {
            loadingView.viewState = "retry"
        }
    }
}
