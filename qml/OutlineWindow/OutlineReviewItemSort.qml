import QtQuick 2.12
import "../base"
import "OutlineRules.js" as Rules

// Sentence building (type 3): the child puts the shuffled words in order.
Item {
    id: view
    objectName: "reviewSort"
    anchors.fill: parent

    property var content: (page.getItemData() || {}).content || {}
    property var words: Rules.shuffleAnswers(content.answers || [], Math.random)
    property var slots: [] // index into words per slot, -1 empty
    property bool heard: false
    property bool isRight: false
    property string answer: ""
    property int attempts: 0
    property double durationBefore: 0
    property double loadedAt: Date.now()
    property bool finished: false
    property bool awaitingTrophy: false

    function duration() {
        return durationBefore + Date.now() - loadedAt
    }
    function clearSlots() {
        var s = []
        for (var i = 0; i < words.length; ++i)
            s.push(-1)
        slots = s
    }
    function slotOf(word) {
        return slots.indexOf(word)
    }
    function tap(word) {
        if (!heard || finished)
            return
        var s = slots.slice()
        var at = s.indexOf(word)
        if (at >= 0) {
            s[at] = -1
        } else {
            var free = s.indexOf(-1)
            if (free < 0)
                return
            s[free] = word
            voice.stop()
            voice.source = words[word].answerVoice || ""
            voice.play()
        }
        slots = s
        if (s.indexOf(-1) < 0)
            check()
    }
    function check() {
        attempts += 1
        var texts = []
        for (var i = 0; i < slots.length; ++i)
            texts.push(words[slots[i]].answerText)
        answer = texts.join(" ")
        isRight = Rules.sentenceRight(texts, content.answers || [])
        awaitingTrophy = true
        page.trophy.startTrophy(isRight ? 3 : -1, [])
    }
    function leave(index) {
        voice.stop()
        page.showNextItem(index)
    }

    Component.onCompleted: {
        clearSlots()
        var t = page.getItemTemp()
        if (t) {
            heard = t.heard
            isRight = t.right
            answer = t.answer
            attempts = t.attempts
            durationBefore = t.duration
            finished = true
            bar.showTrophy(isRight ? 3 : 0)
        }
        voice.source = content.voiceURL || ""
        startVoice.start()
    }
    Timer {
        id: startVoice
        interval: 600
        onTriggered: voice.play()
    }
    Connections {
        target: OutlineWindow
        function onSignalPause() {
            voice.stop()
        }
    }
    Connections {
        target: page.trophy
        enabled: view.awaitingTrophy
        function onSignalTrophyFinished() {
            view.awaitingTrophy = false
            var d = view.duration()
            bar.showTrophy(view.isRight ? 3 : 0)
            page.setItemTemp({ heard: view.heard, right: view.isRight, answer: view.answer, attempts: view.attempts,
                               duration: d })
            page.setItemResult({ type: 3, content: { id: view.content.id, isRight: view.isRight,
                                                     answer: view.content.sentence || "", count: view.attempts,
                                                     duration: d } })
            view.finished = true
            voice.source = view.content.voiceURL || ""
            voice.play()
        }
    }

    Image {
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
            y: 60 * Zoom
            width: 320 * Zoom
            height: 240 * Zoom
            fillMode: Image.PreserveAspectFit
            source: view.content.imgURL || ""
        }
        Text {
            objectName: "sentence"
            visible: view.finished
            anchors.horizontalCenter: parent.horizontalCenter
            y: 340 * Zoom
            text: view.content.sentence || ""
            font.family: "Microsoft YaHei"
            font.bold: true
            font.pixelSize: 50 * Zoom
            color: "#7e4825"
        }
        Row {
            objectName: "slots"
            visible: !view.finished
            anchors.horizontalCenter: parent.horizontalCenter
            y: 330 * Zoom
            spacing: 16 * Zoom
            Repeater {
                model: view.slots.length
                Rectangle {
                    width: 200 * Zoom
                    height: 76 * Zoom
                    radius: 16 * Zoom
                    color: "#ffefd9"
                    border.color: "#e8c9a0"
                    border.width: 3 * Zoom
                    Text {
                        anchors.centerIn: parent
                        text: view.slots[index] >= 0 ? view.words[view.slots[index]].answerText : ""
                        font.family: "Microsoft YaHei"
                        font.pixelSize: 34 * Zoom
                        color: "#7e4825"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: if (view.slots[index] >= 0) view.tap(view.slots[index])
                    }
                }
            }
        }
        Row {
            objectName: "tiles"
            visible: !view.finished
            anchors.horizontalCenter: parent.horizontalCenter
            y: 460 * Zoom
            spacing: 16 * Zoom
            Repeater {
                model: view.words
                Rectangle {
                    objectName: "tile" + index
                    width: 200 * Zoom
                    height: 76 * Zoom
                    radius: 16 * Zoom
                    color: ["#ec7b3a", "#5cb85c", "#3b82f6", "#e0a030", "#b05cc8", "#e23b2e"][index % 6]
                    opacity: view.slotOf(index) >= 0 ? 0.3 : (view.heard ? 1 : 0.6)
                    Text {
                        anchors.centerIn: parent
                        text: modelData.answerText
                        font.family: "Microsoft YaHei"
                        font.pixelSize: 34 * Zoom
                        color: "#ffffff"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: view.tap(index)
                    }
                }
            }
        }
        Row {
            visible: view.finished
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40 * Zoom
            spacing: 40 * Zoom
            Image {
                width: 240 * Zoom; height: 80 * Zoom
                source: OutlineUrl + "Review/Select/btnRebuild.png"
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        view.clearSlots()
                        view.finished = false
                        page.navbar.activeCurrentIndex(page.current)
                    }
                }
            }
            Image {
                objectName: "nextButton"
                width: 240 * Zoom; height: 80 * Zoom
                source: OutlineUrl + (page.isLastItem() ? "Review/Read/btnFinish.png" : "Review/Read/btnNext.png")
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.isLastItem() ? page.saveReviewRecord() : page.showNextItem(-1)
                }
            }
        }
    }

    CvUnLockMediaPlayer {
        id: voice
        onStopped: if (status === 7 && !view.heard) view.heard = true
        onSignalError: page.message.showMessageBox(true, "error", "获取老师读音失败，可能是网络开小差了。\n请点击小喇叭重试~")
    }
}
