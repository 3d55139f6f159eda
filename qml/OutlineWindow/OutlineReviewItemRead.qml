import QtQuick 2.12
import "../base"
import "OutlineRules.js" as Rules

// Read aloud (type 1): the child listens, records the text and is scored.
Item {
    id: view
    objectName: "reviewRead"
    anchors.fill: parent

    property var content: (page.getItemData() || {}).content || {}
    property int modelLength: 0
    property bool heard: false
    property string recording: ""
    property string pendingFile: ""
    property int grade: -1
    property int stars: 0
    property int attempts: 0
    property double durationBefore: 0
    property double loadedAt: Date.now()
    property bool recordingNow: false
    property bool recordPending: false // asked for and not ended (a failure ends it before it starts)
    property bool awaitingScore: false
    // The score request this view waits for (see the page's requestScore).
    property string scoreOwner: ""
    property bool awaitingTrophy: false
    // The entry or leaving motion runs (presses are swallowed meanwhile).
    readonly property bool animating: motion.running

    function duration() {
        return durationBefore + Date.now() - loadedAt
    }
    function stopAllSound() {
        if (recordingNow)
            OutlineWindow.StopRecord()
        cue.stop()
        model.stop()
        playback.stop()
    }
    // The model sound from its start; after a failure it loads again.
    function playModel() {
        model.source = ""
        model.source = content.voiceURL || ""
        model.play()
    }
    function leave(index) {
        stopAllSound()
        motion.leave(function () { page.showNextItem(index) })
    }
    function next() {
        stopAllSound()
        if (page.isLastItem())
            page.saveReviewRecord()
        else
            motion.leave(function () { page.showNextItem(-1) })
    }

    Component.onCompleted: {
        var t = page.getItemTemp()
        if (t) {
            modelLength = t.modelLength
            heard = t.heard
            recording = t.recording
            grade = t.grade
            stars = t.stars
            attempts = t.attempts
            durationBefore = t.duration
            bar.showTrophy(stars)
        }
        motion.enter()
    }
    Component.onDestruction: stopAllSound()

    Connections {
        target: OutlineWindow
        function onSignalPause() {
            view.stopAllSound()
        }
        function onSignalStartRecord(maxtime) {
            if (view.recordPending) {
                view.recordingNow = true
                page.message.showMessageBox(true, "record", null)
            }
        }
        function onSignalStopRecord(error) {
            if (!view.recordPending)
                return
            view.recordPending = false
            view.recordingNow = false
            cue.play()
            var outcome = Rules.recordStopAction(error)
            if (outcome.action === "cancel") {
                page.message.showMessageBox(false, "", null)
            } else if (outcome.action === "submit") {
                view.recording = view.pendingFile
                view.awaitingScore = true
                page.message.showMessageBox(true, "loading", "打分中...")
                view.scoreOwner = page.requestScore("read", view.content.id, 0, view.recording)
            } else {
                page.message.showMessageBox(true, "error", outcome.text)
            }
            view.pendingFile = ""
        }
    }
    Connections {
        target: page
        function onScoreAnswered(owner, code, error, result) {
            if (owner === "" || owner !== view.scoreOwner || !view.awaitingScore || motion.running)
                return
            view.awaitingScore = false
            view.scoreOwner = ""
            if (code !== 0) {
                page.message.showMessageBox(true, "error", error)
                return
            }
            var answer = {}
            try {
                answer = JSON.parse(result)
            } catch (e) {
            }
            view.grade = answer.score || 0
            view.stars = Rules.getShowScore(view.grade)
            view.attempts += 1
            page.message.clean()
            view.awaitingTrophy = true
            page.trophy.startTrophy(view.stars, ["file:" + view.recording])
        }
    }
    Connections {
        target: page.trophy
        enabled: view.awaitingTrophy && !motion.running
        function onSignalTrophyFinished() {
            view.awaitingTrophy = false
            bar.showTrophy(view.stars)
            var d = view.duration()
            page.setItemTemp({ modelLength: view.modelLength, heard: view.heard, recording: view.recording,
                               grade: view.grade, stars: view.stars, attempts: view.attempts, duration: d })
            page.setItemResult({ type: 1, content: { id: view.content.id, score: view.grade, duration: d,
                                                     count: view.attempts } })
        }
    }

    Image {
        id: panel
        anchors.centerIn: parent
        width: 1200 * Zoom
        height: 720 * Zoom
        source: OutlineUrl + "Preview/panel.png"
        OutlineReviewTrophyBar {
            id: bar
            anchors.horizontalCenter: parent.horizontalCenter
            y: -30 * Zoom
        }
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 90 * Zoom
            width: 400 * Zoom
            height: 300 * Zoom
            fillMode: Image.PreserveAspectFit
            source: view.content.imgURL || ""
        }
        // A letter very large, a word or a sentence medium, others small.
        VdText {
            objectName: "readText"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 410 * Zoom
            text: view.content.readText || ""
            fontIndex: "Outline_7e4825"
                       + (view.content.type === 0 ? 96 : (view.content.type === 1 || view.content.type === 2) ? 64 : 44)
                       + "b#" + Zoom
            ReviewSpeaker {
                anchors.left: parent.right
                anchors.leftMargin: 20 * Zoom
                anchors.verticalCenter: parent.verticalCenter
                playing: model.playbackState === 1
                onClicked: {
                    view.stopAllSound()
                    view.playModel()
                }
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40 * Zoom
            spacing: 40 * Zoom
            Image {
                objectName: "playbackButton"
                width: 240 * Zoom; height: 80 * Zoom
                enabled: view.recording !== "" && !view.recordingNow
                opacity: enabled ? 1 : 0.4
                source: OutlineUrl + "Review/Read/btnPlayback.png"
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        view.stopAllSound()
                        playback.source = "file:" + view.recording
                        playback.play()
                    }
                }
            }
            Image {
                objectName: "recordButton"
                width: 240 * Zoom; height: 80 * Zoom
                enabled: view.heard && !view.recordingNow
                opacity: enabled ? 1 : 0.4
                source: OutlineUrl + "Review/Read/btnRecord.png"
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        view.stopAllSound()
                        cue.play()
                        view.recordPending = true
                        var file = OutlineWindow.StartRecord(view.content.imgURL || "", 1, view.modelLength)
                        if (view.recordPending)
                            view.pendingFile = file
                    }
                }
            }
            Image {
                objectName: "nextButton"
                width: 240 * Zoom; height: 80 * Zoom
                enabled: view.grade !== -1 && !view.recordingNow
                opacity: enabled ? 1 : 0.4
                source: OutlineUrl + (page.isLastItem() ? "Review/Read/btnFinish.png" : "Review/Read/btnNext.png")
                MouseArea {
                    anchors.fill: parent
                    onClicked: view.next()
                }
            }
        }
    }

    CvUnLockMediaPlayer {
        id: model
        objectName: "modelPlayer"
        source: view.content.voiceURL || ""
        onStopped: {
            if (status === 7 && !view.heard) {
                view.heard = true
                view.modelLength = duration
            }
        }
        onSignalError: {
            outline.logMediaError("OutlineReviewItemRead_model", error, errorString)
            page.message.showMessageBox(true, "error", "获取老师读音失败，可能是网络开小差了。\n请点击小喇叭重试~")
        }
    }
    CvUnLockMediaPlayer {
        id: cue
        source: Rules.programFileUrl(AppPath, "sound/record.mp3")
        onSignalError: outline.logMediaError("OutlineReviewItemRead_cue", error, errorString)
    }
    CvUnLockMediaPlayer {
        id: playback
        objectName: "playbackPlayer"
        onSignalError: outline.logMediaError("OutlineReviewItemRead_playback", error, errorString)
    }

    // 400 ms pause, 400 ms slide and fade; then the model sound.
    ExerciseMotion {
        id: motion
        target: panel
        onEntered: model.play()
    }
}
