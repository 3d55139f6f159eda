import QtQuick 2.12
import "../base"
import "OutlineRules.js" as Rules

// Role-play (type 4): the dialogue plays, then the child speaks each role's
// lines in a pass per role; every recorded line is scored, and the scores of
// a pass that ended early never land on the next pass (numbered passes).
Item {
    id: view
    objectName: "reviewRoleplay"
    anchors.fill: parent

    property var content: (page.getItemData() || {}).content || {}
    property var lines: Rules.rankOrder(content.talk || [])
    property var roles: {
        var m = {}
        var list = content.role || []
        for (var i = 0; i < list.length; ++i)
            m[list[i].id] = list[i]
        return m
    }
    property var openRoles: content.openRoleIds || []
    property var lengths: ({})
    property bool heard: false
    property int playing: -1
    property bool allLines: false
    property int roleIndex: -1
    property int lineIndex: -1
    property bool passRunning: false
    property bool scoring: false
    property bool recordingNow: false
    // A recording was asked for and has not ended; a recorder failure ends
    // it before it starts.
    property bool recordPending: false
    property var entry: null
    property var queue: page.roleplayQueue
    property var answers: []
    property int attempts: 0
    property double durationBefore: 0
    property double loadedAt: Date.now()
    property bool passEnded: false
    property bool awaitingTrophy: false
    // The entry or leaving motion runs (presses are swallowed meanwhile).
    readonly property bool animating: motion.running
    readonly property bool readyGoRunning: readyGo.running
    readonly property bool switching: switchRole.running
    property var roleRecords: ({}) // role id -> { line rank: recording }
    property bool replaying: false
    property var replayQueue: []
    property var afterReplay: null
    // The role of the first line speaks from the left, the others from the right.
    readonly property var leftRole: lines.length > 0 ? lines[0].roleId : undefined
    // The current line of a pass grows in two steps of 250 ms before it is
    // recorded or its model voice plays.
    property real lineBoost: 0
    readonly property bool lineStepping: lineSteps.running

    function duration() {
        return durationBefore + Date.now() - loadedAt
    }
    function stopAllSound() {
        if (recordingNow)
            OutlineWindow.StopRecord()
        voiceGuard.stop()
        voice.stop()
    }
    // A line's voice, guarded: should its end not come, the line ends
    // after its length and a margin (8 s while it loads).
    function startVoice(source) {
        voice.source = ""
        voice.source = source
        voiceGuard.interval = 8000
        voiceGuard.restart()
        voice.play()
    }
    // One of the program's own sounds, from its start even when it is the
    // one that played last.
    function playEffect(relative) {
        effect.source = ""
        effect.source = Rules.programFileUrl(AppPath, relative)
        effect.play()
    }
    function leave(index) {
        stopMotions()
        motion.leave(function () { page.showNextItem(index) })
    }
    function next() {
        stopMotions()
        if (page.isLastItem())
            page.saveReviewRecord()
        else
            motion.leave(function () { page.showNextItem(-1) })
    }
    function stopMotions() {
        readyGo.stop()
        switchRole.stop()
        lineSteps.stop()
        passRunning = false
        replaying = false
        stopAllSound()
        effect.stop()
    }
    // The role-play button: ready, go, then the first role's pass.
    function beginRolePlay() {
        stopAllSound()
        answers = []
        readyGo.restart()
    }
    // The picture the switch shows: the first role not on the left.
    function switchPicture() {
        var list = content.role || []
        for (var i = 0; i < list.length; ++i)
            if (list[i].id !== leftRole)
                return list[i].img || ""
        return ""
    }
    function playLine(i) {
        playing = i
        startVoice(lines[i].voiceURL || "")
    }
    function playAll() {
        stopAllSound()
        allLines = true
        playLine(0)
    }
    // Plays the dialogue once per role in `roleIds`: that role's lines from
    // its recordings, the others from the model voices; then `done`.
    function replay(roleIds, done) {
        stopAllSound()
        var q = []
        for (var r = 0; r < roleIds.length; ++r) {
            var records = roleRecords[roleIds[r]] || {}
            for (var i = 0; i < lines.length; ++i) {
                var own = lines[i].roleId === roleIds[r] && records[lines[i].rank]
                q.push({ index: i, source: own ? "file:" + records[lines[i].rank] : (lines[i].voiceURL || "") })
            }
        }
        replayQueue = q
        afterReplay = done
        replaying = true
        replayNext()
    }
    function replayNext() {
        if (replayQueue.length === 0) {
            replaying = false
            playing = -1
            var done = afterReplay
            afterReplay = null
            if (done)
                done()
            return
        }
        var q = replayQueue.slice()
        var next = q.shift()
        replayQueue = q
        playing = next.index
        startVoice(next.source)
    }
    function lineEnded() {
        if (replaying) {
            replayNext()
            return
        }
        var i = playing
        if (i >= 0 && lengths[lines[i].rank] === undefined)
            lengths[lines[i].rank] = voice.duration
        if (passRunning) {
            lineIndex += 1
            step()
            return
        }
        if (allLines && i + 1 < lines.length) {
            playLine(i + 1)
            return
        }
        if (allLines)
            heard = true
        allLines = false
        playing = -1
    }
    function startRole(index) {
        roleIndex = index
        queue.startPass()
        passRunning = true
        passEnded = false
        lineIndex = 0
        step()
    }
    function step() {
        if (!passRunning)
            return
        if (lineIndex >= lines.length) {
            passRunning = false
            scoring = true
            page.message.showMessageBox(true, "loading", "打分中...")
            tryGrade()
            return
        }
        playing = lineIndex
        lineBoost = 0
        lineSteps.restart()
    }
    // After the size steps: the child's line is recorded, another's voice plays.
    function beginLine() {
        if (!passRunning)
            return
        var line = lines[lineIndex]
        if (line.roleId === openRoles[roleIndex]) {
            playing = lineIndex
            cue.play()
            entry = queue.addLine({ rank: line.rank, answerId: line.answerId, roleId: line.roleId })
            recordPending = true
            var file = OutlineWindow.StartRecord(String(line.rank), 10, lengths[line.rank] || 0, false)
            if (entry)
                entry.file = file
        } else {
            playLine(lineIndex)
        }
    }
    function endPass() {
        lineSteps.stop()
        passRunning = false
        scoring = false
        passEnded = true
        playing = -1
    }
    function tryGrade() {
        if (!scoring || queue.outstanding() > 0)
            return
        scoring = false
        var grade = Rules.roleGrade(queue.lines)
        if (grade < 0) {
            page.message.showMessageBox(true, "error", "对话打分失败，可能是网络开小差了。\n请重试~")
            endPass()
            return
        }
        page.message.clean()
        var roleId = openRoles[roleIndex]
        var next = answers.filter(function (a) { return a.roleId !== roleId })
        next.push({ roleId: roleId, score: grade })
        answers = next
        var records = {}
        for (var i = 0; i < queue.lines.length; ++i)
            records[queue.lines[i].rank] = queue.lines[i].file
        var all = roleRecords
        all[roleId] = records
        roleRecords = all
        // The child hears the role as spoken, then the trophy.
        replay([roleId], function () {
            view.awaitingTrophy = true
            page.trophy.startTrophy(Rules.getShowScore(grade), [])
        })
    }

    Component.onCompleted: {
        var t = page.getItemTemp()
        if (t) {
            answers = t.answers
            roleRecords = t.roleRecords || {}
            heard = t.heard
            lengths = t.lengths
            attempts = t.attempts
            durationBefore = t.duration
            passEnded = true
            bar.showTrophy(Rules.resultStars({ type: 4, content: { answer: answers } }))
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
            if (view.recordPending && view.passRunning) {
                view.recordingNow = true
                page.message.showMessageBox(true, "record", null)
            }
        }
        function onSignalStopRecord(error) {
            if (!view.recordPending)
                return
            view.recordPending = false
            view.recordingNow = false
            page.message.clean()
            if (!view.passRunning)
                return
            if (error === 8) {
                view.endPass()
                return
            }
            if (error === 9 || error === 6 || error === 7) {
                view.queue.requested(view.entry)
                page.requestScore("roleplay", view.content.id, view.entry.answerId, view.entry.file)
            }
            view.lineIndex += 1
            view.step()
        }
    }
    // The page has put the answer in the record list already.
    Connections {
        target: page
        function onScoreAnswered(owner, code, error, result) {
            if (owner.indexOf("roleplay#") === 0)
                view.tryGrade()
        }
    }
    Connections {
        target: page.trophy
        enabled: view.awaitingTrophy
        function onSignalTrophyFinished() {
            view.awaitingTrophy = false
            bar.showTrophy(Rules.resultStars({ type: 4, content: { answer: view.answers } }))
            if (view.roleIndex + 1 < view.openRoles.length) {
                switchRole.restart()
                return
            }
            view.attempts += 1
            var d = view.duration()
            page.setItemTemp({ answers: view.answers, roleRecords: view.roleRecords, heard: view.heard,
                               lengths: view.lengths,
                               attempts: view.attempts, duration: d })
            page.setItemResult({ type: 4, content: { id: view.content.id, answer: view.answers,
                                                     count: view.attempts, score: Rules.rolePlayScore(view.answers),
                                                     duration: d } })
            view.passEnded = true
        }
    }
    // Ready, go: the sound, the ready picture (600 ms in, held 100 ms, 300 ms
    // out), the go picture (500 ms in, 100 ms, 300 ms out); the dialogue
    // fades in over 1000 ms and the first role's pass begins.
    SequentialAnimation {
        id: lineSteps
        NumberAnimation { target: view; property: "lineBoost"; to: 0.1; duration: 250; easing.type: Easing.OutQuad }
        NumberAnimation { target: view; property: "lineBoost"; to: 0.05; duration: 250; easing.type: Easing.InOutQuad }
        ScriptAction { script: view.beginLine() }
    }
    SequentialAnimation {
        id: readyGo
        ScriptAction {
            script: {
                view.playEffect("sound/roleplayReadyGo.mp3")
                dialogue.opacity = 0
            }
        }
        ParallelAnimation {
            NumberAnimation { target: readyPicture; property: "opacity"; from: 0; to: 1; duration: 600 }
            NumberAnimation { target: readyPicture; property: "scale"; from: 0.2; to: 1; duration: 600; easing.type: Easing.OutBack }
        }
        PauseAnimation { duration: 100 }
        NumberAnimation { target: readyPicture; property: "opacity"; to: 0; duration: 300 }
        ParallelAnimation {
            NumberAnimation { target: goPicture; property: "opacity"; from: 0; to: 1; duration: 500 }
            NumberAnimation { target: goPicture; property: "scale"; from: 0.2; to: 1; duration: 500; easing.type: Easing.OutBack }
        }
        PauseAnimation { duration: 100 }
        NumberAnimation { target: goPicture; property: "opacity"; to: 0; duration: 300 }
        NumberAnimation { target: dialogue; property: "opacity"; to: 1; duration: 1000 }
        ScriptAction { script: view.startRole(0) }
    }
    // The switch to the second role: the sound, the role's picture and the
    // text in over 450 ms, held 900 ms, out over 450 ms; the dialogue fades
    // in over 1000 ms and the second role's pass begins.
    SequentialAnimation {
        id: switchRole
        ScriptAction {
            script: {
                view.playEffect("sound/roleplaySwitchRole.mp3")
                dialogue.opacity = 0
            }
        }
        NumberAnimation { target: switchBox; property: "opacity"; from: 0; to: 1; duration: 450 }
        PauseAnimation { duration: 900 }
        NumberAnimation { target: switchBox; property: "opacity"; to: 0; duration: 450 }
        NumberAnimation { target: dialogue; property: "opacity"; to: 1; duration: 1000 }
        ScriptAction { script: view.startRole(view.roleIndex + 1) }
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
        // Above the picture: plays all lines again (also after a voice failed).
        ReviewSpeaker {
            x: 200 * Zoom
            y: 70 * Zoom
            visible: !view.passRunning && !view.scoring && !view.replaying && !readyGo.running && !switchRole.running
            playing: view.allLines && voice.playbackState === 1
            onClicked: view.playAll()
        }
        Image {
            x: 60 * Zoom
            y: 160 * Zoom
            width: 360 * Zoom
            height: 270 * Zoom
            fillMode: Image.PreserveAspectFit
            source: view.playing >= 0 ? (view.lines[view.playing].img || view.content.imgURL) : (view.content.imgURL || "")
        }
        Column {
            id: dialogue
            objectName: "dialogue"
            x: 450 * Zoom
            y: 70 * Zoom
            width: 700 * Zoom
            spacing: 14 * Zoom
            Repeater {
                model: view.lines
                Row {
                    objectName: "line" + index
                    spacing: 14 * Zoom
                    property bool mine: view.roleIndex >= 0 && modelData.roleId === view.openRoles[view.roleIndex]
                    readonly property bool onLeft: modelData.roleId === view.leftRole
                    layoutDirection: onLeft ? Qt.LeftToRight : Qt.RightToLeft
                    // In the dialogue's width: the left role from the left edge,
                    // the others to the right edge.
                    x: onLeft ? 0 : dialogue.width - width
                    scale: view.passRunning ? (mine ? 1.05 : 0.9) + (index === view.lineIndex ? view.lineBoost : 0) : 1
                    transformOrigin: onLeft ? Item.Left : Item.Right
                    Behavior on scale { enabled: !lineSteps.running; NumberAnimation { duration: 250 } }
                    Image {
                        width: 64 * Zoom
                        height: 64 * Zoom
                        source: (view.roles[modelData.roleId] || {}).img || ""
                    }
                    Rectangle {
                        width: 580 * Zoom
                        height: 64 * Zoom
                        radius: 20 * Zoom
                        color: index === view.playing ? "#ffd9b8" : "#ffffff"
                        border.color: index === view.playing ? "#ec7b3a" : "#f0d2b0"
                        border.width: 3 * Zoom
                        VdText {
                            fontIndex: "Outline_7e482530#" + Zoom
                            x: 20 * Zoom
                            anchors.verticalCenter: parent.verticalCenter
                            text: ((view.roles[modelData.roleId] || {}).name || "") + ": " + modelData.talkText
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: view.heard && !view.passRunning && !view.scoring
                            onClicked: {
                                view.stopAllSound()
                                view.playLine(index)
                            }
                        }
                    }
                }
            }
        }
        Image {
            id: readyPicture
            objectName: "readyPicture"
            opacity: 0
            visible: opacity > 0
            anchors.centerIn: parent
            width: 360 * Zoom
            height: 160 * Zoom
            source: OutlineUrl + "Review/Roleplay/ready.png"
        }
        Image {
            id: goPicture
            objectName: "goPicture"
            opacity: 0
            visible: opacity > 0
            anchors.centerIn: parent
            width: 360 * Zoom
            height: 160 * Zoom
            source: OutlineUrl + "Review/Roleplay/go.png"
        }
        Column {
            id: switchBox
            objectName: "switchBox"
            opacity: 0
            visible: opacity > 0
            anchors.centerIn: parent
            spacing: 20 * Zoom
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200 * Zoom
                height: 200 * Zoom
                fillMode: Image.PreserveAspectFit
                source: view.switchPicture()
            }
            VdText {
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: "Let's switch roles\nyou will be this role"
                fontIndex: "Outline_ec7b3a50b#" + Zoom
            }
        }
        Row {
            visible: !view.passRunning && !view.scoring && !view.replaying && !readyGo.running && !switchRole.running
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40 * Zoom
            spacing: 40 * Zoom
            Image {
                objectName: "roleplayButton"
                width: 240 * Zoom; height: 80 * Zoom
                enabled: view.heard
                opacity: enabled ? 1 : 0.4
                source: OutlineUrl + "Review/Roleplay/btn_roleplay.png"
                MouseArea {
                    anchors.fill: parent
                    onClicked: view.beginRolePlay()
                }
            }
            Image {
                objectName: "playRecordButton"
                width: 240 * Zoom; height: 80 * Zoom
                enabled: view.passEnded && Object.keys(view.roleRecords).length > 0
                opacity: enabled ? 1 : 0.4
                source: OutlineUrl + "Review/Roleplay/btn_playrecord.png"
                MouseArea {
                    anchors.fill: parent
                    onClicked: view.replay(view.openRoles, null)
                }
            }
            Image {
                objectName: "nextButton"
                width: 240 * Zoom; height: 80 * Zoom
                enabled: view.passEnded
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
        id: voice
        objectName: "linePlayer"
        // The next line starts once the player has left its end handler.
        onStopped: {
            if (status === 7) {
                voiceGuard.stop()
                Qt.callLater(view.lineEnded)
            }
        }
        onDurationChanged: {
            if (voiceGuard.running && duration > 0) {
                voiceGuard.interval = duration + 4000
                voiceGuard.restart()
            }
        }
        onSignalError: {
            voiceGuard.stop()
            outline.logMediaError("OutlineReviewItemRoleplay_voice", error, errorString)
            page.message.showMessageBox(true, "error", "获取对话读音失败，可能是网络开小差了。\n请重试~")
            var inPass = view.passRunning || view.replaying
            view.replaying = false
            view.afterReplay = null
            view.allLines = false
            // A playback ends, and with it the pass it followed; the first
            // listening just stops (the speaker plays it again).
            if (inPass)
                view.endPass()
            else
                view.playing = -1
        }
    }
    Timer {
        id: voiceGuard
        onTriggered: {
            if (typeof MainView !== "undefined")
                MainView.onQmlLogInfo("OutlineReviewItemRoleplay_voice onGuard: no end of " + voice.source)
            voice.stop()
            view.lineEnded()
        }
    }
    CvUnLockMediaPlayer {
        id: cue
        source: Rules.programFileUrl(AppPath, "sound/record.mp3")
        onSignalError: outline.logMediaError("OutlineReviewItemRoleplay_cue", error, errorString)
    }
    CvUnLockMediaPlayer {
        id: effect
        objectName: "effectPlayer"
        onSignalError: outline.logMediaError("OutlineReviewItemRoleplay_effect", error, errorString)
    }

    ExerciseMotion {
        id: motion
        target: panel
        onEntered: view.playAll()
    }
}
