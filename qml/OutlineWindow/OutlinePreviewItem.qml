import QtQuick 2.12
import "../base"
import "OutlineRules.js" as Rules

// One preview item: its picture and texts, the teacher's voice, and the
// child's recording, scored by the server.
Item {
    id: root
    objectName: "previewItem"
    anchors.fill: parent

    property var message: null
    property int itemType: 1
    property string modelSound: ""
    property string picture: ""
    property string enText: ""
    property string zhText: ""
    property int courseMapId: 0
    property bool last: false
    property int modelLength: 0
    property bool heard: false
    property string recording: ""
    property string pendingFile: ""
    property int grade: -1
    property bool recordingNow: false
    property bool recordPending: false // asked for and not ended (a failure ends it before it starts)
    property int speakerFrame: 3

    signal next()

    function stopAllSound() {
        if (recordingNow)
            OutlineWindow.StopRecord()
        cuePlayer.stop()
        modelPlayer.stop()
        playbackPlayer.stop()
    }
    // From its start; after a failure the sound loads again.
    function playModel() {
        stopAllSound()
        modelPlayer.source = ""
        modelPlayer.source = modelSound
        modelPlayer.play()
    }
    Component.onCompleted: playModel()
    Component.onDestruction: stopAllSound()

    Connections {
        target: OutlineWindow
        function onSignalPause() {
            root.stopAllSound()
        }
        function onSignalStartRecord(maxtime) {
            if (!root.recordPending)
                return
            root.recordingNow = true
            root.message.showMessageBox(true, "record", null)
        }
        function onSignalStopRecord(error) {
            if (!root.recordPending)
                return
            root.recordPending = false
            root.recordingNow = false
            cuePlayer.stop()
            cuePlayer.play()
            var outcome = Rules.recordStopAction(error)
            if (outcome.action === "cancel") {
                root.message.showMessageBox(false, "", null)
            } else if (outcome.action === "submit") {
                root.recording = root.pendingFile
                OutlineWindow.SubmitPreviewVoice(root.courseMapId, root.recording)
                root.message.showMessageBox(true, "loading", "打分中...")
            } else {
                root.message.showMessageBox(true, "error", outcome.text)
            }
        }
        function onResponseSubmitPreviewVoice(code, error, result) {
            if (code === 0) {
                var answer = {}
                try {
                    answer = JSON.parse(result)
                } catch (e) {
                }
                root.grade = Rules.getShowScore(answer.score)
                // Over the picture: the word and its translation stay in sight.
                root.message.showMessageBox(true, "result", { file: root.recording ? "file:" + root.recording : "",
                                                              grade: root.grade, over: pictureImage })
            } else {
                if (root.grade === -1)
                    root.grade = 0
                root.message.showMessageBox(true, "error", error)
            }
        }
    }

    Image {
        id: panel
        anchors.centerIn: parent
        width: 1200 * Zoom
        height: 720 * Zoom
        source: OutlineUrl + "Preview/panel.png"

        Image {
            id: pictureImage
            objectName: "picture"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 96 * Zoom
            width: 400 * Zoom
            height: 300 * Zoom
            fillMode: Image.PreserveAspectFit
            source: root.picture
        }
        // Letters and words larger than sentences.
        VdText {
            id: enLabel
            objectName: "enText"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: pictureImage.bottom
            anchors.topMargin: 24 * Zoom
            text: root.enText
            fontIndex: "Outline_7e4825" + (root.itemType === 2 ? 44 : 64) + "b#" + Zoom
        }
        VdText {
            objectName: "zhText"
            fontIndex: "Outline_a0714c34#" + Zoom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: enLabel.bottom
            anchors.topMargin: 8 * Zoom
            text: root.zhText
        }
        Image {
            objectName: "speaker"
            anchors.left: enLabel.right
            anchors.leftMargin: 20 * Zoom
            anchors.verticalCenter: enLabel.verticalCenter
            width: 70 * Zoom
            height: 70 * Zoom
            source: OutlineUrl + "Preview/play" + root.speakerFrame + ".png"
            MouseArea {
                anchors.fill: parent
                onClicked: root.playModel()
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40 * Zoom
            spacing: 40 * Zoom
            Image {
                objectName: "playbackButton"
                width: 240 * Zoom
                height: 80 * Zoom
                opacity: enabled ? 1 : 0.4
                enabled: root.recording !== "" && !root.recordingNow
                source: OutlineUrl + "Preview/btn_playback.png"
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        root.stopAllSound()
                        playbackPlayer.source = "file:" + root.recording
                        playbackPlayer.play()
                    }
                }
            }
            Image {
                objectName: "recordButton"
                width: 240 * Zoom
                height: 80 * Zoom
                opacity: enabled ? 1 : 0.4
                enabled: root.heard && !root.recordingNow
                source: OutlineUrl + (root.recordingNow ? "Preview/btn_recording.png" : "Preview/btn_record.png")
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        root.stopAllSound()
                        cuePlayer.play()
                        root.recordPending = true
                        root.pendingFile = OutlineWindow.StartRecord(root.picture, root.itemType, root.modelLength)
                    }
                }
            }
            Image {
                objectName: "nextButton"
                width: 240 * Zoom
                height: 80 * Zoom
                opacity: enabled ? 1 : 0.4
                enabled: root.grade !== -1 && !root.recordingNow
                source: OutlineUrl + (root.last ? "Preview/btn_ok.png" : "Preview/btn_next.png")
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.next()
                }
            }
        }
        Row {
            objectName: "itemStars"
            visible: root.grade > 0
            // Clear of the panel's border, above the picture.
            anchors.horizontalCenter: parent.horizontalCenter
            y: 30 * Zoom
            spacing: 8 * Zoom
            Repeater {
                model: Math.max(0, root.grade)
                Image {
                    width: 50 * Zoom
                    height: 50 * Zoom
                    source: OutlineUrl + "Preview/star.png"
                }
            }
        }
    }

    Timer {
        interval: 500
        repeat: true
        running: modelPlayer.playbackState === 1 /* PlayingState */
        onRunningChanged: if (!running) root.speakerFrame = 3
        onTriggered: root.speakerFrame = root.speakerFrame % 3 + 1
    }

    CvUnLockMediaPlayer {
        id: modelPlayer
        onStopped: {
            if (status === 7 /* EndOfMedia */) {
                root.heard = true
                root.modelLength = duration
            }
        }
        onSignalError: {
            outline.logMediaError("OutlinePreviewItem_modelPlayer", error, errorString)
            root.message.showMessageBox(true, "error", "获取老师读音失败，可能是网络开小差了。\n请点击小喇叭重试~")
        }
    }
    CvUnLockMediaPlayer {
        id: cuePlayer
        objectName: "cuePlayer"
        source: Rules.programFileUrl(AppPath, "sound/record.mp3")
        onSignalError: outline.logMediaError("OutlinePreviewItem_cuePlayer", error, errorString)
    }
    CvUnLockMediaPlayer {
        id: playbackPlayer
        onSignalError: outline.logMediaError("OutlinePreviewItem_playbackPlayer", error, errorString)
    }
}
