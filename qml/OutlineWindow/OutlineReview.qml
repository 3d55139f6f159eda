import QtQuick 2.12
import "../base"
import "../common"
import "OutlineRules.js" as Rules

// The review: the navigation bar, the current exercise, the trophy, the saved
// review record and its summary.
Item {
    id: page
    objectName: "outlineReview"
    anchors.fill: parent

    property var objContent: (outline.objReview && outline.objReview.materials) || []
    property var reviewRecordId: outline.objReviewRecord ? outline.objReviewRecord.recordId : 0
    property double reviewStartTime: Date.now()
    property var results: []
    property var temps: []
    property int current: -1
    property bool summaryShown: false
    // The bar and the back button slide in once the page transition is over.
    property bool barShown: false
    // The role-play's score queue outlives its view, so that the scores of a
    // pass left through the bar are dropped by the passes after it.
    property var roleplayQueue: Rules.createScoreQueue()
    // The worker makes one score call at a time, so the answers come back in
    // the order of the requests: each goes to the exercise and recording that
    // asked for it (a late role-play score never grades a read-aloud item).
    property var scoreOwners: []
    property int scoreSerial: 0
    signal scoreAnswered(string owner, int code, string error, string result)

    readonly property alias navbar: navbar
    readonly property alias trophy: trophy
    readonly property alias message: messageOverlay
    readonly property alias exerciseItem: exerciseLoader.item

    // Sends a recording for scoring; the answer comes as scoreAnswered with
    // the returned owner, kind "read" or "roleplay" followed by a serial.
    function requestScore(kind, questionId, answerId, file) {
        scoreSerial += 1
        var owner = kind + "#" + scoreSerial
        scoreOwners.push(owner)
        OutlineWindow.ReviewScore(String(reviewRecordId), questionId, answerId, file)
        return owner
    }
    function getItemData() {
        return objContent[current]
    }
    function getItemTemp() {
        return temps[current]
    }
    function setItemTemp(state) {
        temps[current] = JSON.parse(JSON.stringify(state))
    }
    function setItemResult(result) {
        results[current] = result
        OutlineWindow.doReviewQuestionFinishedActionRecord(result.content.count)
        navbar.entries.setProperty(current, "star", Rules.resultStars(result))
    }
    function isLastItem() {
        return Rules.isLastItem(results, objContent.length, current)
    }
    function showNextItem(target) {
        var next = Rules.nextItem(results, objContent.length, current, target)
        if (next >= 0)
            showItem(next)
    }
    function showItem(i) {
        summary.visible = false
        summaryShown = false
        exerciseLoader.source = ""
        trophy.stopTrophy()
        current = i
        navbar.activeCurrentIndex(i)
        var exercise = objContent[i]
        OutlineWindow.currentQuestionId = exercise.content.id
        OutlineWindow.inReview = true
        var views = { 1: "OutlineReviewItemRead.qml", 2: "OutlineReviewItemChoice.qml", 3: "OutlineReviewItemSort.qml",
                      4: "OutlineReviewItemRoleplay.qml" }
        ground.visible = exercise.type !== 4
        exerciseLoader.source = views[exercise.type] || ""
    }
    function start() {
        results = new Array(objContent.length)
        temps = new Array(objContent.length)
        navbar.entries.clear()
        for (var i = 0; i < objContent.length; ++i)
            navbar.entries.append({ type: objContent[i].type, maxstar: Rules.maxStars(objContent[i]), star: -1 })
        if (OutlineWindow.IsFirstReviewNavbar()) {
            OutlineWindow.SetFirstReviewNavbar(false)
            guide.visible = true
        }
        if (objContent.length > 0)
            showItem(0)
    }
    function saveReviewRecord() {
        messageOverlay.showMessageBox(true, "loading", "加载中...")
        OutlineWindow.SaveReviewRecord(Rules.buildReviewRecord(reviewRecordId, Date.now() - reviewStartTime, results,
                                                               objContent.length))
    }
    function leave() {
        summary.visible = false
        if (outline.loadtype === 2)
            OutlineWindow.Offline()
        else
            outline.showContent()
    }

    // Called by the outline root when the page transition has finished.
    function pageEntered() {
        if (barShown)
            return
        start()
        barShown = true
    }

    Connections {
        target: OutlineWindow
        function onResponseReviewScore(code, error, result) {
            var owner = page.scoreOwners.length > 0 ? page.scoreOwners.shift() : ""
            // The role-play's record list outlives its view: a pass left
            // through the bar still takes its answers (and drops them).
            if (owner.indexOf("roleplay#") === 0) {
                var answer = {}
                try {
                    answer = JSON.parse(result)
                } catch (e) {
                }
                page.roleplayQueue.answered(code, answer.score)
            }
            page.scoreAnswered(owner, code, error, result)
        }
        function onResponseSaveReviewRecord(code, error, result) {
            messageOverlay.clean()
            if (code === 0) {
                var answer = {}
                try {
                    answer = JSON.parse(result)
                } catch (e) {
                }
                outline.objReview.reviewNum = answer.reviewNum || 0
                summary.show(answer, page.objContent.length)
            } else {
                summary.showError(error)
            }
        }
    }

    // The ground under every exercise but the role-play, which has its own.
    Image {
        id: ground
        objectName: "reviewGround"
        visible: false
        anchors.bottom: parent.bottom
        width: parent.width
        height: 300 * Zoom
        source: OutlineUrl + "bkEarth.png"
    }

    Loader {
        id: exerciseLoader
        objectName: "exerciseLoader"
        y: 200 * Zoom
        width: parent.width
        height: parent.height - 200 * Zoom
    }

    OutlineReviewNavbar {
        id: navbar
        visible: !guide.visible
        anchors.horizontalCenter: parent.horizontalCenter
        y: (page.barShown ? 20 : -200) * Zoom
        Behavior on y { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
        onCurrentIndexChanged: {
            if (exerciseLoader.item && exerciseLoader.item.leave)
                exerciseLoader.item.leave(index)
            else
                page.showNextItem(index)
        }
    }

    BackButton {
        text: outline.topic
        y: 200 * Zoom
        x: page.barShown ? 40 * Zoom : -width - 40 * Zoom
        Behavior on x { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
        onClicked: {
            if (page.summaryShown) {
                page.leave()
                return
            }
            confirm.visible = true
        }
    }

    // Above the exercise, the bar and the back button: its dimmed layer
    // covers them all.
    OutlineReviewTrophy {
        id: trophy
    }

    // The summary after saving (or its error).
    Rectangle {
        id: summary
        objectName: "reviewSummary"
        visible: false
        anchors.fill: parent
        color: "#99000000"
        property bool failed: false
        property int stars: 0
        property string picture: ""
        property string timeText: ""
        property int count: 0
        property string errorText: ""
        function show(answer, exercises) {
            failed = false
            stars = answer.stars || 0
            var grade = Rules.summaryGrade(stars, exercises)
            picture = grade.picture
            timeText = Rules.timeText(answer.duration || 0)
            count = answer.count || 0
            visible = true
            page.summaryShown = true
            fade.restart()
            summarySound.source = Rules.programFileUrl(AppPath, grade.sound)
        }
        function showError(text) {
            failed = true
            errorText = text
            visible = true
            opacity = 1
        }
        CvMouseFilter {}
        NumberAnimation on opacity {
            id: fade
            running: false
            from: 0
            to: 1
            duration: 800
            onFinished: summarySound.play()
        }
        Image {
            anchors.centerIn: parent
            width: 1400 * Zoom * 0.8
            height: 760 * Zoom * 0.8
            source: OutlineUrl + "Review/Result/box_ok.png"
            Column {
                visible: !summary.failed
                anchors.horizontalCenter: parent.horizontalCenter
                y: 30 * Zoom
                spacing: 14 * Zoom
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 400 * Zoom
                    height: 178 * Zoom
                    source: summary.picture !== "" ? OutlineUrl + summary.picture : ""
                }
                VdText { anchors.horizontalCenter: parent.horizontalCenter; text: outline.topic; fontIndex: "Outline_7e482536b#" + Zoom }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8 * Zoom
                    Image { width: 50 * Zoom; height: 50 * Zoom; source: OutlineUrl + "Review/Result/star.png" }
                    VdText { objectName: "summaryStars"; text: "x" + summary.stars; fontIndex: "Outline_ec7b3a36#" + Zoom }
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 120 * Zoom
                    Column {
                        VdText { objectName: "summaryTimeLabel"; text: "复习时长"; fontIndex: "Outline_8a5a3436#" + Zoom }
                        VdText { objectName: "summaryTime"; anchors.horizontalCenter: parent.horizontalCenter; text: summary.timeText; fontIndex: "Outline_7e482534b#" + Zoom }
                    }
                    Column {
                        VdText { objectName: "summaryCountLabel"; text: "复习次数"; fontIndex: "Outline_8a5a3436#" + Zoom }
                        VdText { objectName: "summaryCount"; anchors.horizontalCenter: parent.horizontalCenter; text: summary.count + "次"; fontIndex: "Outline_7e482534b#" + Zoom }
                    }
                }
            }
            Column {
                visible: summary.failed
                anchors.centerIn: parent
                spacing: 20 * Zoom
                Image { anchors.horizontalCenter: parent.horizontalCenter; width: 160 * Zoom; height: 160 * Zoom; source: OutlineUrl + "Review/Result/cry.png" }
                VdText { anchors.horizontalCenter: parent.horizontalCenter; text: summary.errorText; fontIndex: "Outline_7e482530#" + Zoom }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 30 * Zoom
                spacing: 60 * Zoom
                Image {
                    objectName: "summaryRetry"
                    width: 240 * Zoom
                    height: 80 * Zoom
                    source: OutlineUrl + "Review/Result/btn_retry.png"
                    MouseArea {
                        anchors.fill: parent
                        onClicked: summary.failed ? page.saveReviewRecord() : outline.review()
                    }
                }
                Image {
                    objectName: "summaryOk"
                    width: 240 * Zoom
                    height: 80 * Zoom
                    source: OutlineUrl + (summary.failed ? "Review/Result/btn_return.png" : "Review/Result/btn_ok.png")
                    MouseArea {
                        anchors.fill: parent
                        onClicked: page.leave()
                    }
                }
            }
        }
        CvUnLockMediaPlayer {
            id: summarySound
            onSignalError: outline.logMediaError("OutlineReview_summarySound", error, errorString)
        }
    }

    // The first review: a hint at the bar, gone at the first click.
    Rectangle {
        id: guide
        objectName: "navbarGuide"
        visible: false
        anchors.fill: parent
        color: "#99000000"
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 180 * Zoom
            width: 600 * Zoom
            height: 260 * Zoom
            source: OutlineUrl + "Review/navbarGuide.png"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: guide.visible = false
        }
    }

    OutlineMessage {
        id: messageOverlay
    }

    CommonPopup {
        id: confirm
        objectName: "leaveConfirm"
        visible: false
        anchors.fill: parent
        style_size: 0
        style_close: 1
        style_btn: 3
        text: "还没完成复习哦，确定要退出吗？"
        onSignalClickYes: {
            confirm.visible = false
            OutlineWindow.doLeaveReviewActionRecord(10008)
            page.leave()
        }
        onSignalClickNo: confirm.visible = false
        onSignalClickClose: confirm.visible = false
    }
}
