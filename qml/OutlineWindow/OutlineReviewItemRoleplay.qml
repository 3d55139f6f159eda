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
    property var roleRecords: ({}) // role id -> { line rank: recording }
    property bool replaying: false
    property var replayQueue: []
    property var afterReplay: null

    function duration() {
        return durationBefore + Date.now() - loadedAt
    }
    function stopAllSound() {
        if (recordingNow)
            OutlineWindow.StopRecord()
        voice.stop()
    }
    function leave(index) {
        passRunning = false
        replaying = false
        stopAllSound()
        page.showNextItem(index)
    }
    function playLine(i) {
        playing = i
        voice.source = ""
        voice.source = lines[i].voiceURL || ""
        voice.play()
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
        voice.source = ""
        voice.source = next.source
        voice.play()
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
        startVoice.start()
    }
    Component.onDestruction: stopAllSound()
    Timer {
        id: startVoice
        interval: 800
        onTriggered: view.playAll()
    }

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
                OutlineWindow.ReviewScore(String(page.reviewRecordId), view.content.id, view.entry.answerId,
                                          view.entry.file)
            }
            view.lineIndex += 1
            view.step()
        }
        function onResponseReviewScore(code, error, result) {
            if (view.queue.pending.length === 0)
                return
            var answer = {}
            try {
                answer = JSON.parse(result)
            } catch (e) {
            }
            view.queue.answered(code, answer.score)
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
                switchText.visible = true
                switchTimer.start()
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
    Timer {
        id: switchTimer
        interval: 1800
        onTriggered: {
            switchText.visible = false
            view.startRole(view.roleIndex + 1)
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
            x: 60 * Zoom
            y: 80 * Zoom
            width: 360 * Zoom
            height: 270 * Zoom
            fillMode: Image.PreserveAspectFit
            source: view.playing >= 0 ? (view.lines[view.playing].img || view.content.imgURL) : (view.content.imgURL || "")
        }
        Column {
            objectName: "dialogue"
            x: 460 * Zoom
            y: 70 * Zoom
            spacing: 14 * Zoom
            Repeater {
                model: view.lines
                Row {
                    spacing: 14 * Zoom
                    property bool mine: view.roleIndex >= 0 && modelData.roleId === view.openRoles[view.roleIndex]
                    scale: view.passRunning ? (mine ? 1.05 : 0.9) : 1
                    Image {
                        width: 64 * Zoom
                        height: 64 * Zoom
                        source: (view.roles[modelData.roleId] || {}).img || ""
                    }
                    Rectangle {
                        width: 560 * Zoom
                        height: 64 * Zoom
                        radius: 20 * Zoom
                        color: index === view.playing ? "#ffd9b8" : "#ffefd9"
                        Text {
                            x: 20 * Zoom
                            anchors.verticalCenter: parent.verticalCenter
                            text: ((view.roles[modelData.roleId] || {}).name || "") + ": " + modelData.talkText
                            font.family: "Microsoft YaHei"
                            font.pixelSize: 30 * Zoom
                            color: "#7e4825"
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
        Text {
            id: switchText
            visible: false
            anchors.centerIn: parent
            horizontalAlignment: Text.AlignHCenter
            text: "Let's switch roles\nyou will be this role"
            font.family: "Microsoft YaHei"
            font.bold: true
            font.pixelSize: 50 * Zoom
            color: "#ec7b3a"
        }
        Row {
            visible: !view.passRunning && !view.scoring && !view.replaying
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
                    onClicked: {
                        view.stopAllSound()
                        view.answers = []
                        view.startRole(0)
                    }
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
                    onClicked: {
                        view.stopAllSound()
                        page.isLastItem() ? page.saveReviewRecord() : page.showNextItem(-1)
                    }
                }
            }
        }
    }

    CvUnLockMediaPlayer {
        id: voice
        // The next line starts once the player has left its end handler.
        onStopped: if (status === 7) Qt.callLater(view.lineEnded)
        onSignalError: {
            page.message.showMessageBox(true, "error", "获取对话读音失败，可能是网络开小差了。\n请重试~")
            // The playback ends, and with it the pass it followed.
            view.replaying = false
            view.afterReplay = null
            view.endPass()
        }
    }
    CvUnLockMediaPlayer {
        id: cue
        source: AppPath + "sound/record.mp3"
    }
}
