import QtQuick 2.12
import "../Loading"
import "../base"
import "OutlineRules.js" as Rules

// The message overlay of a page: the recording box, a loading box, an error
// box that hides after 3000 ms, and the result box that plays the child's
// recording and then the grade's sound.
Item {
    id: root
    objectName: "outlineMessage"
    anchors.fill: parent
    property string shownType: ""

    function gradePicture(grade) {
        return grade === 3 ? "result_excellent.png" : grade === 2 ? "result_goodjob.png"
             : grade === 1 ? "result_nice.png" : "result_tryagain.png"
    }
    function gradeSound(grade) {
        return Rules.programFileUrl(AppPath, Rules.gradeSoundFile(grade))
    }

    function showMessageBox(show, type, data) {
        errorTimer.stop()
        resultPlayer.stop()
        shownType = show ? type : ""
        if (!show)
            return
        if (type === "loading" || type === "error")
            messageText.text = data
        if (type === "error")
            errorTimer.start()
        if (type === "result") {
            resultBox.grade = data.grade
            resultBox.over = data.over || null
            resultBox.place()
            resultPlayer.start([data.file, gradeSound(data.grade)])
        }
    }
    function clean() {
        showMessageBox(false, "", null)
    }

    Connections {
        target: OutlineWindow
        // The result box lasts as long as its sounds: it goes with them.
        function onSignalPause() {
            resultPlayer.stop()
            if (root.shownType === "result")
                root.showMessageBox(false, "", null)
        }
    }

    Timer {
        id: errorTimer
        interval: 3000
        onTriggered: root.showMessageBox(false, "", null)
    }

    CvMouseFilter {
        visible: root.shownType !== ""
    }
    Rectangle {
        anchors.fill: parent
        visible: root.shownType !== ""
        color: "#66000000"
    }

    // Recording.
    Item {
        anchors.fill: parent
        visible: root.shownType === "record"
        RecordBar {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 120 * Zoom
        }
    }

    // Loading and error.
    Rectangle {
        id: messageBox
        objectName: "messageBox"
        visible: root.shownType === "loading" || root.shownType === "error"
        anchors.centerIn: parent
        width: 620 * Zoom
        height: 320 * Zoom
        radius: 30 * Zoom
        color: "#fffaf2"
        Image {
            visible: root.shownType === "error"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 40 * Zoom
            width: 120 * Zoom
            height: 120 * Zoom
            source: OutlineUrl + "error.png"
        }
        // The lobby's plane animation.
        PlaneLoading {
            id: plane
            objectName: "plane"
            visible: root.shownType === "loading"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 40 * Zoom
            width: 220 * Zoom
            height: 140 * Zoom
        }
        VdText {
            id: messageText
            objectName: "messageText"
            fontIndex: "Outline_7e482530#" + Zoom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 50 * Zoom
            width: parent.width - 60 * Zoom
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }

    // Result: its stars above the grade's picture, in the middle, or over
    // the item the page names (data.over), so that what lies below that item
    // stays in sight.
    Item {
        id: resultBox
        objectName: "resultBox"
        property int grade: 0
        property Item over: null
        visible: root.shownType === "result"
        width: 520 * Zoom
        height: 343 * Zoom
        function place() {
            var centre = over ? over.mapToItem(root, over.width / 2, over.height / 2)
                              : Qt.point(root.width / 2, root.height / 2)
            x = centre.x - width / 2
            y = centre.y - height / 2
        }
        Connections {
            target: root
            function onWidthChanged() { resultBox.place() }
            function onHeightChanged() { resultBox.place() }
        }
        Row {
            objectName: "resultStars"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 14 * Zoom
            Repeater {
                model: Math.max(0, Math.min(3, resultBox.grade))
                Image {
                    width: 90 * Zoom
                    height: 90 * Zoom
                    source: OutlineUrl + "Preview/star.png"
                }
            }
        }
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 130 * Zoom
            width: 480 * Zoom
            height: 213 * Zoom
            source: OutlineUrl + root.gradePicture(resultBox.grade)
        }
    }

    OutlineSoundQueue {
        id: resultPlayer
        objectName: "resultPlayer"
        logName: "OutlineMessage_resultPlayer"
        onFinished: {
            if (root.shownType === "result")
                root.showMessageBox(false, "", null)
        }
    }
}
