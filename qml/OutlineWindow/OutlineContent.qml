import QtQuick 2.12
import "../base"
import "OutlineRules.js" as Rules

// The course material page of a lesson: what it teaches (letters and words
// on cards that flip to their texts, the sentences), the lesson's titles,
// texts and audio, and the ways into the preview and the review.
Item {
    id: root
    objectName: "outlineContent"
    anchors.fill: parent

    property var previewData: outline.objPreview || ({})
    property var preview: previewData.preview || ({})
    property var items: preview.wordsAndOthers || []
    property var letters: items.filter(function (i) { return i.type === 0 })
    property var words: items.filter(function (i) { return i.type === 1 })
    property var sentences: items.filter(function (i) { return i.type === 2 }).map(function (i) { return i.enContent })
    property var allTexts: {
        var out = []
        for (var i = 0; i < items.length; ++i)
            out.push(items[i].enContent, items[i].zhContent)
        return out
    }
    property int flippedCard: -1 // index into the letters, then the words
    property int flippedSeconds: 0

    function flip(index, item) {
        lessonAudio.pause()
        if (flippedCard === index) {
            flippedCard = -1
            return
        }
        flippedCard = index
        flippedSeconds = 0
        if (cardPlayer.status === 2 /* Loading */)
            return
        cardPlayer.stop()
        cardPlayer.source = item.audioFileUrl
        cardPlayer.play()
    }
    function showError() {
        message.showMessageBox(true, "error", "网络好像有点问题，请检查网络后重试~")
    }

    Connections {
        target: OutlineWindow
        function onSignalPause() {
            cardPlayer.pause()
            lessonAudio.pause()
        }
    }
    Timer {
        interval: 1000
        repeat: true
        running: root.flippedCard !== -1
        onTriggered: {
            root.flippedSeconds += 1
            if (root.flippedSeconds >= 3)
                root.flippedCard = -1
        }
    }

    component Card: Flipable {
        id: card
        property var item: ({})
        property int cardIndex: 0
        width: 200 * Zoom
        height: 150 * Zoom
        property bool flipped: root.flippedCard === cardIndex
        front: Rectangle {
            anchors.fill: parent
            radius: 16 * Zoom
            color: "#ffffff"
            Image {
                anchors.fill: parent
                anchors.margins: 6 * Zoom
                fillMode: Image.PreserveAspectFit
                source: card.item.imgFileUrl || (OutlineUrl + "placeholder.png")
            }
        }
        back: Rectangle {
            anchors.fill: parent
            radius: 16 * Zoom
            color: "#ffefd9"
            Column {
                anchors.centerIn: parent
                VdText { anchors.horizontalCenter: parent.horizontalCenter; text: card.item.enContent || ""; fontIndex: "Outline_7e482540b#" + Zoom }
                VdText { anchors.horizontalCenter: parent.horizontalCenter; text: card.item.zhContent || ""; fontIndex: "Outline_a0714c26#" + Zoom }
            }
        }
        transform: Rotation {
            origin.x: card.width / 2
            origin.y: card.height / 2
            axis { x: 0; y: 1; z: 0 }
            angle: card.flipped ? 180 : 0
            Behavior on angle { NumberAnimation { duration: 1000; easing.type: Easing.OutBack } }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.flip(card.cardIndex, card.item)
        }
    }

    // Left: what the lesson teaches.
    Rectangle {
        id: left
        x: 80 * Zoom
        y: 140 * Zoom
        width: 860 * Zoom
        height: 880 * Zoom
        radius: 30 * Zoom
        color: "#fffaf2"
        Flickable {
            id: leftFlick
            objectName: "introFlick"
            anchors.fill: parent
            anchors.margins: 36 * Zoom
            // Room below the last line, so that its descenders are never cut.
            contentHeight: leftColumn.height + 30 * Zoom
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: leftColumn
                width: parent.width - 24 * Zoom
                spacing: 18 * Zoom
                VdText { objectName: "introHeading"; text: "课程介绍"; fontIndex: "Outline_7e482544b#" + Zoom }
                VdText { visible: (root.previewData.target || "") !== ""; text: "学习目标"; fontIndex: "Outline_cc6a2f32b#" + Zoom }
                VdText { visible: (root.previewData.target || "") !== ""; width: parent.width; wrapMode: Text.Wrap; text: root.previewData.target || ""; fontIndex: "Outline_7e482528#" + Zoom }
                VdText { visible: root.letters.length > 0; text: "重点字母(点击图片查看)"; fontIndex: "Outline_cc6a2f32b#" + Zoom }
                Grid {
                    visible: root.letters.length > 0
                    columns: 3
                    spacing: 24 * Zoom
                    Repeater {
                        model: root.letters
                        Card { item: modelData; cardIndex: index }
                    }
                }
                VdText { visible: root.words.length > 0; text: "重点单词(点击图片查看)"; fontIndex: "Outline_cc6a2f32b#" + Zoom }
                Grid {
                    objectName: "wordCards"
                    visible: root.words.length > 0
                    columns: 3
                    spacing: 24 * Zoom
                    Repeater {
                        model: root.words
                        Card { item: modelData; cardIndex: root.letters.length + index }
                    }
                }
                VdText { visible: root.sentences.length > 0; text: "掌握句型"; fontIndex: "Outline_cc6a2f32b#" + Zoom }
                Repeater {
                    model: root.sentences
                    VdText {
                        objectName: "sentenceLine" + index
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: (index + 1) + ". " + modelData
                        fontIndex: "Outline_7e482528#" + Zoom
                    }
                }
            }
        }
        ScrollHints {
            objectName: "introHints"
            anchors.fill: leftFlick
            flick: leftFlick
        }
    }

    // Right: the lesson's titles, texts and audio.
    Rectangle {
        x: 980 * Zoom
        y: 140 * Zoom
        width: 860 * Zoom
        height: 640 * Zoom
        radius: 30 * Zoom
        color: "#fffaf2"
        Column {
            x: 40 * Zoom
            y: 30 * Zoom
            width: parent.width - 80 * Zoom
            spacing: 10 * Zoom
            VdText { objectName: "enTitle"; text: root.preview.enTitle || ""; fontIndex: "Outline_7e482544b#" + Zoom }
            VdText { objectName: "zhTitle"; text: root.preview.zhTitle || ""; fontIndex: "Outline_a0714c32#" + Zoom }
            Item {
                width: parent.width
                height: 380 * Zoom
                Flickable {
                    id: textsFlick
                    objectName: "textsFlick"
                    anchors.fill: parent
                    contentHeight: texts.height + 24 * Zoom
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    Column {
                        id: texts
                        Repeater {
                            model: root.allTexts
                            VdText { text: modelData; fontIndex: (index % 2 ? "Outline_a0714c28" : "Outline_7e482528") + "#" + Zoom }
                        }
                    }
                }
                ScrollHints {
                    anchors.fill: parent
                    flick: textsFlick
                }
            }
        }
        Image {
            objectName: "lessonPlay"
            x: 40 * Zoom
            y: 540 * Zoom
            width: 64 * Zoom
            height: 64 * Zoom
            source: OutlineUrl + (lessonAudio.playbackState === 1 ? "play_run.png" : "play_stop.png")
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (lessonAudio.status === 2 /* Loading */)
                        return
                    if (lessonAudio.playbackState === 1)
                        lessonAudio.pause()
                    else
                        lessonAudio.play()
                }
            }
        }
        Rectangle {
            x: 130 * Zoom
            y: 568 * Zoom
            width: 680 * Zoom
            height: 8 * Zoom
            radius: height / 2
            color: "#e8c9a0"
            Rectangle {
                width: lessonAudio.duration > 0 ? parent.width * lessonAudio.position / lessonAudio.duration : 0
                height: parent.height
                radius: height / 2
                color: "#ec7b3a"
            }
            Image {
                x: (lessonAudio.duration > 0 ? parent.width * lessonAudio.position / lessonAudio.duration : 0) - width / 2
                anchors.verticalCenter: parent.verticalCenter
                width: 28 * Zoom
                height: 28 * Zoom
                source: OutlineUrl + "slider_handle.png"
            }
            MouseArea {
                anchors.fill: parent
                anchors.margins: -12 * Zoom
                onClicked: if (lessonAudio.duration > 0) lessonAudio.seek(lessonAudio.duration * mouse.x / width)
            }
        }
    }

    // The ways into the preview and the review.
    Row {
        x: 1120 * Zoom
        y: 830 * Zoom
        spacing: 60 * Zoom
        Item {
            objectName: "previewButton"
            visible: OutlineWindow.previewEnable
            width: 260 * Zoom
            height: 120 * Zoom
            Image {
                anchors.fill: parent
                source: OutlineUrl + ((root.previewData.previewNum || 0) === 0 ? "Content/preview.png" : "Content/preview2.png")
            }
            VdText {
                objectName: "previewCount"
                fontIndex: "Outline_ffffff26#" + Zoom
                visible: (root.previewData.previewNum || 0) !== 0
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.bottom
                text: "已预习" + Rules.countText(root.previewData.previewNum) + "次"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: outline.showPreview()
            }
        }
        Item {
            objectName: "reviewButton"
            visible: outline.objReview && outline.objReview.reviewNum !== undefined
            width: 260 * Zoom
            height: 120 * Zoom
            Image {
                anchors.fill: parent
                source: OutlineUrl + ((outline.objReview.reviewNum || 0) === 0 ? "Content/review.png" : "Content/review2.png")
            }
            VdText {
                fontIndex: "Outline_ffffff26#" + Zoom
                visible: (outline.objReview.reviewNum || 0) !== 0
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.bottom
                text: "已复习" + Rules.countText(outline.objReview.reviewNum) + "次"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: outline.review()
            }
        }
    }

    BackButton {
        text: outline.topic
        onClicked: OutlineWindow.Offline()
    }

    OutlineMessage {
        id: message
    }

    CvUnLockMediaPlayer {
        id: cardPlayer
        onSignalError: {
            outline.logMediaError("OutlineContent_cardPlayer", error, errorString)
            cardPlayer.stop()
            root.showError()
        }
    }
    CvUnLockMediaPlayer {
        id: lessonAudio
        source: root.preview.audioFileUrl || ""
        loops: -1 // MediaPlayer.Infinite
        onSignalError: {
            outline.logMediaError("OutlineContent_lessonAudio", error, errorString)
            root.showError()
        }
    }
}
