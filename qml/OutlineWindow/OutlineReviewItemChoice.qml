import QtQuick 2.12
import "../base"
import "OutlineRules.js" as Rules

// Choice (type 2): the child hears the question and picks an answer.
Item {
    id: view
    objectName: "reviewChoice"
    anchors.fill: parent

    property var content: (page.getItemData() || {}).content || {}
    property var answers: content.answers || []
    property int selected: -1
    property bool heard: false
    property bool isRight: false
    property int attempts: 0
    property double durationBefore: 0
    property double loadedAt: Date.now()
    property bool answered: false
    property bool awaitingTrophy: false
    // The entry or leaving motion runs (presses are swallowed meanwhile).
    readonly property bool animating: motion.running

    function duration() {
        return durationBefore + Date.now() - loadedAt
    }
    function stopAllSound() {
        voice.stop()
        answerList.stop()
    }
    // The question's voice from its start; after a failure it loads again.
    function playQuestion() {
        stopAllSound()
        voice.question = true
        voice.source = ""
        voice.source = content.voiceURL || ""
        voice.play()
    }
    // After grading: the question's voice, then the correct answer's.
    function playAnswer() {
        stopAllSound()
        var right = answers[Rules.correctChoice(answers)] || {}
        answerList.start([content.voiceURL || "", right.answerVoice || ""])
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
    function select(i) {
        if (!heard)
            return
        selected = i
        stopAllSound()
        voice.question = false
        voice.source = answers[i].answerVoice || ""
        voice.play()
    }
    function confirmChoice() {
        stopAllSound()
        awaitingTrophy = true
        page.trophy.startTrophy(Rules.choiceStars(answers, selected), [])
    }

    Component.onCompleted: {
        var t = page.getItemTemp()
        if (t) {
            heard = t.heard
            isRight = t.right
            attempts = t.attempts
            durationBefore = t.duration
            answered = true
            bar.showTrophy(isRight ? 3 : 0)
        }
        voice.source = content.voiceURL || ""
        motion.enter()
        contentIn.restart()
    }
    Connections {
        target: OutlineWindow
        function onSignalPause() {
            view.stopAllSound()
        }
    }
    Connections {
        target: page.trophy
        enabled: view.awaitingTrophy && !motion.running
        function onSignalTrophyFinished() {
            view.awaitingTrophy = false
            var chosen = view.answers[view.selected] || {}
            view.isRight = chosen.right === true
            view.attempts += 1
            var d = view.duration()
            bar.showTrophy(view.isRight ? 3 : 0)
            page.setItemTemp({ heard: view.heard, right: view.isRight, attempts: view.attempts, duration: d })
            page.setItemResult({ type: 2, content: { id: view.content.id, isRight: view.isRight,
                                                     answerText: chosen.answerText || "", duration: d,
                                                     count: view.attempts } })
            view.answered = true
            view.playAnswer()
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
        // Plays the question again (also after its voice failed).
        ReviewSpeaker {
            x: 240 * Zoom
            y: 440 * Zoom
            playing: voice.playbackState === 1 || answerList.playbackState === 1
            onClicked: view.answered ? view.playAnswer() : view.playQuestion()
        }
        Image {
            x: 80 * Zoom
            y: 120 * Zoom
            width: 400 * Zoom
            height: 300 * Zoom
            fillMode: Image.PreserveAspectFit
            source: view.content.imgURL || ""
        }
        // The question and the answers, which follow the panel 200 ms later.
        Item {
            id: answerFade
            anchors.fill: parent
            VdText {
                objectName: "question"
                fontIndex: "Outline_7e482544b#" + Zoom
                x: 520 * Zoom
                y: 130 * Zoom
                width: 600 * Zoom
                wrapMode: Text.Wrap
                text: view.content.question || ""
            }
            // The selection fades out and the answer in, 400 ms each.
            Column {
                id: selection
                opacity: view.answered ? 0 : 1
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 400 } }
                x: 520 * Zoom
                y: 260 * Zoom
                spacing: 20 * Zoom
                Repeater {
                    model: view.answers
                    // White pills with an orange rim on the cream panel; the
                    // picked one filled orange.
                    Rectangle {
                        objectName: "answer" + index
                        width: 520 * Zoom
                        height: 70 * Zoom
                        radius: height / 2
                        color: index === view.selected ? "#ec7b3a" : answerMouse.containsMouse && view.heard ? "#fff3e6" : "#ffffff"
                        border.color: "#ec7b3a"
                        border.width: 4 * Zoom
                        opacity: view.heard ? 1 : 0.75
                        VdText {
                            anchors.centerIn: parent
                            text: modelData.answerText
                            fontIndex: (index === view.selected ? "Outline_ffffff34" : "Outline_7e482534") + "#" + Zoom
                        }
                        MouseArea {
                            id: answerMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: view.select(index)
                        }
                    }
                }
            }
            Item {
                objectName: "correctAnswer"
                opacity: view.answered ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 400 } }
                x: 520 * Zoom
                y: 280 * Zoom
                width: correctText.width
                height: correctText.height
                VdText {
                    id: correctText
                    text: (view.answers[Rules.correctChoice(view.answers)] || {}).answerText || ""
                    fontIndex: "Outline_3d8f4850b#" + Zoom
                }
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40 * Zoom
            spacing: 40 * Zoom
            Image {
                objectName: "confirmButton"
                visible: !view.answered
                width: 240 * Zoom; height: 80 * Zoom
                enabled: view.selected >= 0
                opacity: enabled ? 1 : 0.4
                source: OutlineUrl + "Review/Select/confirm.png"
                MouseArea {
                    anchors.fill: parent
                    onClicked: view.confirmChoice()
                }
            }
            Image {
                visible: view.answered
                width: 240 * Zoom; height: 80 * Zoom
                source: OutlineUrl + "Review/Select/btnRebuild.png"
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        view.stopAllSound()
                        view.selected = -1
                        view.answered = false
                        page.navbar.activeCurrentIndex(page.current)
                    }
                }
            }
            Image {
                objectName: "nextButton"
                visible: view.answered
                width: 240 * Zoom; height: 80 * Zoom
                source: OutlineUrl + (page.isLastItem() ? "Review/Read/btnFinish.png" : "Review/Read/btnNext.png")
                MouseArea {
                    anchors.fill: parent
                    onClicked: view.next()
                }
            }
        }
    }

    CvUnLockMediaPlayer {
        id: voice
        objectName: "questionPlayer"
        // Only the question's own voice, played to its end, opens the answers.
        property bool question: true
        onStopped: if (status === 7 && question) view.heard = true
        onSignalError: {
            outline.logMediaError("OutlineReviewItemChoice_voice", error, errorString)
            if (question)
                page.message.showMessageBox(true, "error", "获取老师读音失败，可能是网络开小差了。\n请点击小喇叭重试~")
        }
    }
    OutlineSoundQueue {
        id: answerList
        objectName: "answerPlaylist"
        logName: "OutlineReviewItemChoice_answerList"
    }

    // The panel slides in over 400 ms, its answers 200 ms later; then the
    // question voice.
    ExerciseMotion {
        id: motion
        target: panel
        pause: 0
        onEntered: voice.play()
    }
    SequentialAnimation {
        id: contentIn
        PropertyAction { target: answerFade; property: "opacity"; value: 0 }
        PauseAnimation { duration: 200 }
        NumberAnimation { target: answerFade; property: "opacity"; to: 1; duration: 400 }
    }
}
