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
    // The entry or leaving motion runs (presses are swallowed meanwhile).
    readonly property bool animating: motion.running
    // From the last tile's arrival to the trophy: the tiles shake and return.
    property bool checking: false
    property var tileItems: []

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
    // Tile places in design units of the panel: three words stand in one
    // column, four to six in two; the slots form one row (up to four) or two.
    function homePlace(i) {
        var n = words.length
        var perColumn = n <= 3 ? n : Math.ceil(n / 2)
        var column = Math.floor(i / perColumn)
        var x = n <= 3 || column === 1 ? 960 : 80
        return { x: x, y: 250 + (i % perColumn) * 100 }
    }
    function slotPlace(s) {
        var n = words.length
        var perRow = n <= 4 ? n : Math.ceil(n / 2)
        var row = Math.floor(s / perRow)
        var inRow = row === 0 ? Math.min(n, perRow) : n - perRow
        return { x: 600 - (inRow * 160 + (inRow - 1) * 16) / 2 + (s % perRow) * 176, y: 330 + row * 96 }
    }
    function tile(word) {
        return tileItems[word]
    }
    function anyMoving() {
        for (var i = 0; i < tileItems.length; ++i)
            if (tileItems[i] && tileItems[i].moving)
                return true
        return false
    }
    // A tap moves an unplaced tile to the first empty slot (and plays its
    // voice) or a placed one back; ignored while the tile moves and once
    // every slot is taken.
    function tap(word) {
        if (!heard || finished || checking || !tile(word) || tile(word).moving)
            return
        var s = slots.slice()
        if (s.indexOf(-1) < 0)
            return
        var at = s.indexOf(word)
        if (at >= 0) {
            s[at] = -1
            tile(word).moveTo(homePlace(word))
        } else {
            var free = s.indexOf(-1)
            s[free] = word
            tile(word).moveTo(slotPlace(free))
            voice.stop()
            voice.sentence = false
            voice.source = words[word].answerVoice || ""
            voice.play()
        }
        slots = s
    }
    function arrived() {
        if (!checking && slots.indexOf(-1) < 0 && !anyMoving())
            check()
    }
    // Every tile shakes, then all go back to their places; the trophy
    // follows when the last is home.
    function returned() {
        if (!checking || anyMoving())
            return
        for (var i = 0; i < tileItems.length; ++i)
            if (tileItems[i] && tileItems[i].shaking)
                return
        checking = false
        clearSlots()
        awaitingTrophy = true
        page.trophy.startTrophy(isRight ? 3 : -1, [])
    }
    function placeTilesHome() {
        for (var i = 0; i < tileItems.length; ++i)
            if (tileItems[i])
                tileItems[i].jumpTo(homePlace(i))
    }
    function check() {
        attempts += 1
        var texts = []
        for (var i = 0; i < slots.length; ++i)
            texts.push(words[slots[i]].answerText)
        answer = texts.join(" ")
        isRight = Rules.sentenceRight(texts, content.answers || [])
        checking = true
        for (var t = 0; t < tileItems.length; ++t)
            tileItems[t].shakeHome(homePlace(t))
    }
    // The sentence's voice from its start; after a failure it loads again.
    function playSentence() {
        voice.stop()
        voice.sentence = true
        voice.source = ""
        voice.source = content.voiceURL || ""
        voice.play()
    }
    function leave(index) {
        voice.stop()
        motion.leave(function () { page.showNextItem(index) })
    }
    function next() {
        voice.stop()
        if (page.isLastItem())
            page.saveReviewRecord()
        else
            motion.leave(function () { page.showNextItem(-1) })
    }
    function rebuild() {
        clearSlots()
        placeTilesHome()
        finished = false
        page.navbar.activeCurrentIndex(page.current)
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
        sentence.hint_text = finished ? (content.sentence || "") : ""
        voice.source = content.voiceURL || ""
        motion.enter()
    }
    Connections {
        target: OutlineWindow
        function onSignalPause() {
            voice.stop()
        }
    }
    Connections {
        target: page.trophy
        enabled: view.awaitingTrophy && !motion.running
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
            sentence.hint_text = ""
            sentence.hint_text = view.content.sentence || ""
            view.playSentence()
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
        // Plays the whole sentence again (also after its voice failed).
        ReviewSpeaker {
            x: 800 * Zoom
            y: 140 * Zoom
            playing: voice.playbackState === 1 && voice.sentence
            onClicked: view.playSentence()
        }
        // The picture moves to the middle in 500 ms once the sentence is built.
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            y: (view.finished ? 150 : 60) * Zoom
            Behavior on y { NumberAnimation { duration: 500; easing.type: Easing.InOutQuad } }
            width: 320 * Zoom
            height: 240 * Zoom
            fillMode: Image.PreserveAspectFit
            source: view.content.imgURL || ""
        }
        CvAnimateText {
            id: sentence
            objectName: "sentence"
            visible: view.finished
            anchors.horizontalCenter: parent.horizontalCenter
            y: 420 * Zoom
            width: 1040 * Zoom
            height: 80 * Zoom
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideNone
            fontIndex: "Outline_7e482550b#" + Zoom
        }
        Repeater {
            objectName: "slots"
            model: view.finished ? 0 : view.slots.length
            Rectangle {
                x: view.slotPlace(index).x * Zoom
                y: view.slotPlace(index).y * Zoom
                width: 160 * Zoom
                height: 76 * Zoom
                radius: 16 * Zoom
                color: "#ffefd9"
                border.color: "#e8c9a0"
                border.width: 3 * Zoom
            }
        }
        Repeater {
            objectName: "tiles"
            model: view.words
            Item {
                id: tileItem
                objectName: "tile" + index
                visible: !view.finished
                // The tile's place in design units; moves take 600 ms.
                property real px: view.homePlace(index).x
                property real py: view.homePlace(index).y
                readonly property bool moving: move.running
                readonly property bool shaking: shake.running
                x: px * Zoom
                y: py * Zoom
                width: 160 * Zoom
                height: 76 * Zoom
                function moveTo(place) {
                    toX.to = place.x
                    toY.to = place.y
                    move.restart()
                }
                function jumpTo(place) {
                    move.stop()
                    shake.stop()
                    rotation = 0
                    px = place.x
                    py = place.y
                }
                function shakeHome(place) {
                    home.x = place.x
                    home.y = place.y
                    shake.restart()
                }
                property var home: ({ x: 0, y: 0 })
                Component.onCompleted: {
                    var items = view.tileItems
                    items[index] = tileItem
                    view.tileItems = items
                }
                ParallelAnimation {
                    id: move
                    NumberAnimation { id: toX; target: tileItem; property: "px"; duration: 600; easing.type: Easing.InOutQuad }
                    NumberAnimation { id: toY; target: tileItem; property: "py"; duration: 600; easing.type: Easing.InOutQuad }
                    onFinished: view.checking ? view.returned() : view.arrived()
                }
                // Eight turns of 20 ms between +3 and -3 degrees, then home.
                SequentialAnimation {
                    id: shake
                    loops: 1
                    NumberAnimation { target: tileItem; property: "rotation"; to: 3; duration: 20 }
                    NumberAnimation { target: tileItem; property: "rotation"; to: -3; duration: 20 }
                    NumberAnimation { target: tileItem; property: "rotation"; to: 3; duration: 20 }
                    NumberAnimation { target: tileItem; property: "rotation"; to: -3; duration: 20 }
                    NumberAnimation { target: tileItem; property: "rotation"; to: 3; duration: 20 }
                    NumberAnimation { target: tileItem; property: "rotation"; to: -3; duration: 20 }
                    NumberAnimation { target: tileItem; property: "rotation"; to: 3; duration: 20 }
                    NumberAnimation { target: tileItem; property: "rotation"; to: 0; duration: 20 }
                    ScriptAction { script: tileItem.moveTo(tileItem.home) }
                }
                // The tiles' pictures in their shuffled order.
                Image {
                    anchors.fill: parent
                    source: OutlineUrl + "Review/Sort/option" + (index % 6 + 1) + ".png"
                    opacity: view.heard ? 1 : 0.6
                    scale: tileMouse.containsMouse && view.heard ? 1.06 : 1
                    Behavior on scale { NumberAnimation { duration: 120 } }
                }
                VdText {
                    anchors.centerIn: parent
                    text: modelData.answerText
                    fontIndex: "Outline_ffffff34#" + Zoom
                }
                MouseArea {
                    id: tileMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: view.tap(index)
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
                objectName: "rebuildButton"
                width: 240 * Zoom; height: 80 * Zoom
                source: OutlineUrl + "Review/Select/btnRebuild.png"
                MouseArea {
                    anchors.fill: parent
                    onClicked: view.rebuild()
                }
            }
            Image {
                objectName: "nextButton"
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
        objectName: "sentencePlayer"
        // The sentence's voice (not a tile's), played to its end, opens the tiles.
        property bool sentence: true
        onStopped: if (status === 7 && sentence) view.heard = true
        onSignalError: {
            outline.logMediaError("OutlineReviewItemSort_voice", error, errorString)
            if (sentence)
                page.message.showMessageBox(true, "error", "获取老师读音失败，可能是网络开小差了。\n请点击小喇叭重试~")
        }
    }

    ExerciseMotion {
        id: motion
        target: panel
        onEntered: voice.play()
    }
}
