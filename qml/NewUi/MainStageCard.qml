import QtQuick 2.12
import "../base"
import "MainStageCardApi.js" as Api

// The card over an unlocked stage: every second it chooses the stage's next
// lesson and shows when it starts, or the count down to it, or the time in
// class, with its topic; outline and, in the enter state, enter buttons.
// Without a lesson, the student's current stage shows the default card.
Item {
    id: card
    property real zoom: 1
    property var lessons: []
    property int level: 0
    property int stage: 0
    property var lesson: null
    property int cardState: Api.HIDDEN
    property string text: ""
    // The intensive stage card (IntensiveStageCard.qml) has no default card.
    property bool defaultCard: true

    width: 380 * zoom
    height: 200 * zoom

    // Only what changed is written: the window draws a frame only when the
    // shown text or state changes.
    function refresh() {
        var now = ClassMgr.GetNow()
        var prepare = ClassMgr.GetPrepareTime()
        var chosen = Api.chosenLesson(lessons, now)
        if (chosen !== lesson)
            lesson = chosen
        var state = Api.cardState(chosen, now, prepare)
        if (state !== cardState)
            cardState = state
        var shown = chosen ? Api.cardText(chosen, now, prepare) : ""
        if (shown !== text)
            text = shown
    }

    CardClock {
        onTick: card.refresh()
    }

    Image {
        objectName: "defaultCard"
        anchors.fill: parent
        visible: card.defaultCard && Api.showsDefaultCard(card.lesson, card.level, card.stage, ClassMgr.currentLevel, ClassMgr.currentStage)
        source: ResourceUrl + "NewUi/mainLevelListView/defcard.png"
    }

    Item {
        anchors.fill: parent
        visible: card.cardState !== Api.HIDDEN

        Image {
            objectName: "cardTips"
            anchors.horizontalCenter: parent.horizontalCenter
            y: -50 * card.zoom
            width: 220 * card.zoom
            height: 56 * card.zoom
            visible: card.cardState === Api.STATE_SOON
            source: ResourceUrl + "NewUi/mainLevelListView/cardTips.png"
        }
        Image {
            anchors.fill: parent
            source: ResourceUrl + "NewUi/mainLevelListView/stageCard.png"
        }
        VdText {
            objectName: "cardText"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 20 * card.zoom
            text: card.text
            fontIndex: (card.cardState === Api.STATE_ENTER ? "NewUi_FF512222#" : "NewUi_393F5726#") + card.zoom
        }
        VdText {
            objectName: "cardTopic"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 60 * card.zoom
            width: 340 * card.zoom
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: card.lesson ? card.lesson.topic : ""
            fontIndex: "NewUi_393F5726#" + card.zoom
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 104 * card.zoom
            spacing: 16 * card.zoom
            CourseButton {
                objectName: "cardOutline"
                zoom: card.zoom
                picture: "NewUi/mainDetailListView/btnOutline.png"
                onClicked: {
                    var l = card.lesson
                    if (l)
                        OutlineWindow.JoinOutline(l.course_type, l.level, l.real_unit, l.lesson, l.class_start_time,
                                                  l.course_id, l.topic)
                }
            }
            CourseButton {
                objectName: "cardEnter"
                zoom: card.zoom
                visible: card.cardState === Api.STATE_ENTER
                picture: "NewUi/mainDetailListView/btnEnter.png"
                onClicked: {
                    var l = card.lesson
                    if (l)
                        ClassroomDoorKeeper.JoinCourse(l.course_id, l.course_type, l.level, l.real_unit, l.lesson,
                                                       l.class_start_time, l.topic, !!l.certificate)
                }
            }
        }
    }
}
