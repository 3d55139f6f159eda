import QtQuick 2.12
import "AiDetailListViewApi.js" as Api

// One AI course card: label, opening date, topic, the teacher's picture and
// name, the open-today or finished badge, enter and review.
Item {
    id: card
    property real zoom: 1
    readonly property double now: ClassMgr.GetNow()

    width: 560 * zoom
    height: 600 * zoom

    Image {
        anchors.fill: parent
        source: ResourceUrl + "NewUi/aiDetailListView/card.png"
    }
    Text {
        objectName: "aiLabel"
        x: 60 * card.zoom
        y: 84 * card.zoom
        text: course_label
        color: "#7a5cd6"
        font.family: "Microsoft YaHei"
        font.bold: true
        font.pixelSize: 30 * card.zoom
    }
    Text {
        objectName: "aiDate"
        anchors.right: parent.right
        anchors.rightMargin: 60 * card.zoom
        y: 88 * card.zoom
        text: Api.dateText(unlock_time, card.now)
        color: "#394a66"
        font.family: "Microsoft YaHei"
        font.pixelSize: 26 * card.zoom
    }
    Image {
        objectName: "aiBadge"
        x: 360 * card.zoom
        y: 130 * card.zoom
        width: 180 * card.zoom
        height: 64 * card.zoom
        readonly property bool open: Api.openToday(course_status, unlock_time, card.now)
        visible: open || Api.finished(course_status)
        source: ResourceUrl + (open ? "NewUi/aiDetailListView/courseOpen.png" : "NewUi/aiDetailListView/courseOver.png")
    }
    Image {
        objectName: "aiTeacher"
        x: 190 * card.zoom
        y: 160 * card.zoom
        width: 180 * card.zoom
        height: 180 * card.zoom
        fillMode: Image.PreserveAspectFit
        source: teacher_pic_url
    }
    Text {
        objectName: "aiTeacherName"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 352 * card.zoom
        text: teacher_name
        color: "#394a66"
        font.family: "Microsoft YaHei"
        font.pixelSize: 26 * card.zoom
    }
    Text {
        objectName: "aiTopic"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 396 * card.zoom
        width: 460 * card.zoom
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: topic
        color: "#394a66"
        font.family: "Microsoft YaHei"
        font.bold: true
        font.pixelSize: 34 * card.zoom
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
