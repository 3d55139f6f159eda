import QtQuick 2.12
import "api.js" as Api

// The audio loading overlay of a screen: while any registered player loads
// it blocks the mouse, and after a second it shows a box with an animation.
// A screen places one with the id unlockMediaPlayerLoading.
Item {
    id: root
    property bool shown: false
    property int __counter: 0
    property var __loading: ({})
    readonly property alias boxVisible: box.visible
    readonly property int playerCount: Object.keys(__loading).length

    anchors.fill: parent
    visible: shown
    z: 1000

    function addMediaPlayer() {
        __counter += 1
        __loading[__counter] = false
        __loadingChanged()
        return __counter
    }
    // A player that goes away while loading must not leave the overlay up,
    // swallowing every click: its entry is dropped and visibility recomputed.
    function delMediaPlayer(id) {
        delete __loading[id]
        __loadingChanged()
        updateShown()
    }
    function setMediaPlayerState(id, loading) {
        __loading[id] = loading
        updateShown()
    }
    function updateShown() {
        var any = false
        for (var key in __loading) {
            if (__loading[key])
                any = true
        }
        shown = any
    }

    onShownChanged: {
        box.visible = false
        if (shown)
            boxTimer.restart()
        else
            boxTimer.stop()
    }

    CvMouseFilter {}

    VdTimer {
        id: boxTimer
        interval: 1000
        onTriggered: box.visible = true
    }

    Rectangle {
        id: box
        visible: false
        anchors.centerIn: parent
        width: 320 * Zoom
        height: 320 * Zoom
        radius: 10 * Zoom
        color: "#99000000"

        // The looping animation: the paper plane flying across its frame.
        Item {
            width: 220 * Zoom
            height: 140 * Zoom
            y: 50
            anchors.horizontalCenter: parent.horizontalCenter
            clip: true
            Image {
                id: plane
                objectName: "loadingPlane"
                source: ResourceUrl + "loading/plane.png"
                width: 80 * Zoom
                height: 60 * Zoom
                y: (parent.height - height) / 2
                SequentialAnimation on x {
                    running: box.visible
                    loops: Animation.Infinite
                    NumberAnimation { from: -80 * Zoom; to: 220 * Zoom; duration: 1600 }
                }
            }
        }
        VdText {
            y: 200 * Zoom
            anchors.horizontalCenter: parent.horizontalCenter
            text: "音频加载中..."
            fontIndex: "Outline_ffffff24"
        }
    }
}
