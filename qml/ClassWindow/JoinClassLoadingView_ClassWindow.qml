import QtQuick 2.12
import "qrc:/qml/base"

// The class window's copy of the join progress: the door keeper's progress
// text with running dots, the error of a failed join, back and retry.
Item {
    // The view that shows this file (its context property may be shadowed by the file's own type name).
    property var view: null
    id: root
    objectName: "root"
    state: "null"

    property string tips_text: ""
    property string dots: "   "
    property int dotCount: 0
    property string shownText: ""

    readonly property var dotTexts: ["   ", ".  ", ".. ", "..."]

    function showText(withDots) {
        shownText = withDots ? tips_text + dots : tips_text
    }

    states: [
        State {
            name: "null"
            PropertyChanges { target: box; height: 290 }
            PropertyChanges { target: retryButton; visible: false }
            PropertyChanges { target: animation; source: "" }
            PropertyChanges { target: dotTimer; running: false }
        },
        State {
            name: "loading"
            PropertyChanges { target: box; height: 290 }
            PropertyChanges { target: retryButton; visible: false }
            PropertyChanges { target: animation; source: "../Loading/PlaneLoading.qml" }
            PropertyChanges { target: dotTimer; running: true }
        },
        State {
            name: "failure"
            PropertyChanges { target: box; height: 290 }
            PropertyChanges { target: retryButton; visible: false }
            PropertyChanges { target: animation; source: "../Loading/CryLoading.qml" }
            PropertyChanges { target: dotTimer; running: false }
        },
        State {
            name: "retry"
            PropertyChanges { target: box; height: 380 }
            PropertyChanges { target: retryButton; visible: true }
            PropertyChanges { target: animation; source: "../Loading/CryLoading.qml" }
            PropertyChanges { target: dotTimer; running: false }
        }
    ]

    Image {
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        source: ResourceUrl + "ClassWindow/popup/join_bk.png"
    }

    // The whole view swallows the mouse.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
    }

    Item {
        id: box
        objectName: "box"
        width: 450 * Zoom
        height: 290 * Zoom
        anchors.centerIn: parent

        Loader {
            id: animation
            objectName: "animation"
            asynchronous: true
            width: 220 * Zoom
            height: 140 * Zoom
            anchors.horizontalCenter: parent.horizontalCenter
            y: 20 * Zoom
        }

        VdText {
            id: tips
            objectName: "tips"
            width: 240 * Zoom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: animation.bottom
            anchors.topMargin: 20 * Zoom
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: root.shownText
            fontIndex: "ClassWindow_7e482520#" + Zoom
        }

        Image {
            id: retryButton
            objectName: "retryButton"
            width: 200 * Zoom
            height: 70 * Zoom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20 * Zoom
            source: ResourceUrl + "ClassWindow/popup/btn_retry_200_70.png"
            MouseArea {
                anchors.fill: parent
                onPressed: ClassroomDoorKeeper.RetryJoinCourse()
            }
        }
    }

    Image {
        id: backButton
        objectName: "backButton"
        x: 5
        y: 5
        width: 52 * Zoom
        height: 52 * Zoom
        source: ResourceUrl + "ClassWindow/popup/btn_back.png"
        MouseArea {
            anchors.fill: parent
            onPressed: ClassroomDoorKeeper.CancelJoinCourse()
        }
    }

    // Fires at once when started, then every second; the count is kept
    // between runs.
    Timer {
        id: dotTimer
        objectName: "dotTimer"
        interval: 1000
        repeat: true
        triggeredOnStart: true
        onTriggered: {
            root.dots = root.dotTexts[root.dotCount]
            root.dotCount = (root.dotCount + 1) % 4
            root.showText(true)
        }
    }

    Connections {
        target: ClassroomDoorKeeper
        ignoreUnknownSignals: true
        function onSignalJoinStarted(course, bPreview) {
            root.tips_text = ""
            root.showText(false)
            root.state = "loading"
        }
        function onSignalJoinProgress(progress) {
            root.tips_text = progress
            root.showText(true)
        }
        function onSignalJoinFinished(code, error) {
            if (code === 0) {
                root.tips_text = ""
                root.showText(false)
                root.state = "null"
            } else {
                root.tips_text = error
                root.showText(false)
                root.state = code < 1000 ? "retry" : "failure"
            }
        }
        function onSignalJoinStoped() {
            root.tips_text = ""
            root.showText(false)
            root.state = "null"
        }
    }
}
