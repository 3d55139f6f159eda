import QtQuick 2.12
import "../base"
import "AiDetailListViewApi.js" as Api

// One AI course card: label, opening date, topic, the teacher's picture and
// name, the open-today or finished badge, enter and review.
Item {
    id: card
    objectName: "aiCard"
    property real zoom: 1
    readonly property double now: ClassMgr.GetNow()

    // The card's body; the list keeps 134 between cards, a pitch of 641.
    width: 507 * zoom
    height: 600 * zoom

    Image {
        anchors.fill: parent
        source: ResourceUrl + "NewUi/aiDetailListView/card.png"
    }
    VdText {
        objectName: "aiLabel"
        x: 60 * card.zoom
        y: 84 * card.zoom
        text: course_label
        fontIndex: "NewUi_393F5732#" + card.zoom
    }
    VdText {
        objectName: "aiDate"
        anchors.right: parent.right
        anchors.rightMargin: 50 * card.zoom
        y: 88 * card.zoom
        text: Api.dateText(unlock_time, card.now)
        fontIndex: "NewUi_393F5726#" + card.zoom
    }
    Image {
        objectName: "aiBadge"
        x: 300 * card.zoom
        y: 130 * card.zoom
        width: 180 * card.zoom
        height: 64 * card.zoom
        readonly property bool open: Api.openToday(course_status, unlock_time, card.now)
        visible: open || Api.finished(course_status)
        source: ResourceUrl + (open ? "NewUi/aiDetailListView/courseOpen.png" : "NewUi/aiDetailListView/courseOver.png")
    }
    CvRemoteImage {
        objectName: "aiTeacher"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 160 * card.zoom
        width: 180 * card.zoom
        height: 180 * card.zoom
        source: teacher_pic_url
        placeholder: ResourceUrl + "NewUi/aiDetailListView/teacher.png"
    }
    VdText {
        objectName: "aiTeacherName"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 352 * card.zoom
        text: teacher_name
        fontIndex: "NewUi_393F5726#" + card.zoom
    }
    VdText {
        objectName: "aiTopic"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 396 * card.zoom
        width: 430 * card.zoom
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: topic
        fontIndex: "NewUi_393F5732#" + card.zoom
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 470 * card.zoom
        spacing: 20 * card.zoom
        CourseButton {
            objectName: "aiEnter"
            zoom: card.zoom
            picture: "NewUi/aiDetailListView/btnEnter.png"
            onClicked: ClassroomDoorKeeper.JoinCourse(course_id, course_type, level, real_unit, lesson, class_start_time,
                                                      topic, certificate)
        }
        CourseButton {
            objectName: "aiReview"
            zoom: card.zoom
            enabled: Api.reviewEnabled(course_status)
            picture: "NewUi/aiDetailListView/btnReview.png"
            onClicked: OutlineWindow.JoinOutline(course_type, level, real_unit, lesson, class_start_time, course_id,
                                                 topic, 2)
        }
    }
}
