import QtQuick 2.12
import "../base"
import "../common/Common.js" as Common

// The lobby's loading panel. States: "null" (hidden), "loading" (the plane
// and tips_text followed by cycling dots), "retry" (the crying figure, the
// text and a retry button) and "failure" (the crying figure and the text).
// With cancel set a cancel button is shown. While shown it takes every press.
Item {
    id: root
    anchors.fill: parent
    visible: state !== "null" && state !== ""
    state: "null"

    property string tips_text: ""
    property bool cancel: false
    property int dotCount: 0
    readonly property string dots: ["   ", ".  ", ".. ", "..."][dotCount]
    readonly property string shownText: state === "loading" ? tips_text + dots : tips_text

    signal retryClicked()
    signal cancelClicked()

    // Shows the state with a text in one step.
    function show(newState, text) {
        tips_text = text === undefined ? "" : text
        state = newState
    }
    function hide() {
        tips_text = ""
        state = "null"
    }

    states: [
        State { name: "null" },
        State { name: "loading" },
        State { name: "retry" },
        State { name: "failure" }
    ]

    CvMouseFilter {
        onWheel: {}
    }

    Rectangle {
        anchors.fill: parent
        color: "#66000000"
    }

    Rectangle {
        id: box
        objectName: "loadingBox"
        width: 450 * Zoom
        height: (root.state === "retry" ? 380 : 290) * Zoom
        anchors.centerIn: parent
        radius: 24 * Zoom
        color: "#fff7e2"
        border.color: "#f0b44c"
        border.width: Math.max(1, 3 * Zoom)

        Loader {
            id: animation
            objectName: "animation"
            width: 220 * Zoom
            height: 140 * Zoom
            anchors.horizontalCenter: parent.horizontalCenter
            y: 30 * Zoom
            asynchronous: true
            source: root.state === "loading" ? "../Loading/PlaneLoading.qml"
                  : (root.state === "retry" || root.state === "failure") ? "../Loading/CryLoading.qml" : ""
        }

        Text {
            id: label
            objectName: "tipsText"
            width: 300 * Zoom
            anchors.horizontalCenter: parent.horizontalCenter
            y: 185 * Zoom
            text: root.shownText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: "Microsoft YaHei"
            font.pixelSize: Math.max(1, 24 * Zoom)
            color: "#7e4825"
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 30 * Zoom
            spacing: 30 * Zoom
            visible: root.state === "retry"
            LoadingButton {
                objectName: "retryButton"
                image: ResourceUrl + "NewUi/loadingView/btn_retry.png"
                onClicked: root.retryClicked()
            }
        }
    }

    LoadingButton {
        objectName: "cancelButton"
        visible: root.cancel
        width: 52 * Zoom
        height: 52 * Zoom
        anchors.right: box.right
        anchors.top: box.top
        anchors.margins: 10 * Zoom
        image: ResourceUrl + "NewUi/loadingView/btn_cancel.png"
        onClicked: root.cancelClicked()
    }

    // Dots: a 1000 ms timer that fires at once when started; the counter
    // keeps its value between runs.
    Timer {
        interval: 1000
        repeat: true
        triggeredOnStart: true
        running: root.state === "loading"
        onTriggered: root.dotCount = (root.dotCount + 1) % 4
    }

    // A button image of four states in a column: normal, hovered, pressed, disabled.
    component LoadingButton: Item {
        property string image
        signal clicked()
        width: 200 * Zoom
        height: 70 * Zoom
        Image {
            anchors.fill: parent
            source: parent.image + "/4," + (area.pressed ? 2 : area.containsMouse ? 1 : 0)
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: parent.clicked()
        }
    }
}
