import QtQuick 2.12
import "../base"
import "MainCourseApi.js" as Api

// One lesson car of the main train: the lesson number, the state ribbon, the
// time area, the topic and the buttons of the lesson's state. A one-second
// timer (fired at once) sets the state; it stops for good when the lesson is
// locked or finished.
Item {
    id: card
    property real zoom: 1
    property int row: 0
    property bool last: false
    property var course: ({})
    property bool evaluated: false
    property int state_: -1
    property double now: 0
    // The intensive lesson card (IntensiveCourse.qml) is this card with its
    // own car length and pictures.
    property bool intensive: false
    property int carLength: 535
    property string carPicture: "NewUi/mainDetailListView/car.png"
    property string lastCarPicture: "NewUi/mainDetailListView/lastCar.png"
    // The train's wheel angle while it moves.
    property real wheelAngle: 0

    width: carLength * zoom
    height: 560 * zoom

    function refresh() {
        now = ClassMgr.GetNow()
        state_ = Api.courseState(course, now, ClassMgr.GetPrepareTime())
        if (Api.timerStops(state_))
            tick.stop()
    }

    CardClock {
        id: tick
        onTick: card.refresh()
    }

    Image {
        anchors.fill: parent
        source: ResourceUrl + (card.last ? card.lastCarPicture : card.carPicture)
    }
    TrainWheel { objectName: "carWheel"; zoom: card.zoom; wheelX: 130; wheelY: 490; angle: card.wheelAngle }
    TrainWheel { zoom: card.zoom; wheelX: 405; wheelY: 490; angle: card.wheelAngle }

    VdText {
        objectName: "courseNumber"
        x: 70 * card.zoom
        y: 34 * card.zoom
        text: card.row + 1
        fontIndex: "NewUi_ffffff32#" + card.zoom
    }

    Image {
        objectName: "courseState"
        x: 330 * card.zoom
        y: 90 * card.zoom
        width: 180 * card.zoom
        height: 64 * card.zoom
        visible: card.state_ >= 0
        source: card.state_ >= 0 ? ResourceUrl + Api.statePicture(card.state_, card.intensive, card.evaluated, !!course.certificate) : ""
    }

    Column {
        x: 80 * card.zoom
        y: 160 * card.zoom
        width: 380 * card.zoom
        spacing: 10 * card.zoom

        Row {
            spacing: 8 * card.zoom
            visible: card.state_ !== Api.STATE_LOCKED
            Image {
                visible: card.state_ === Api.STATE_BOOKED
                width: 32 * card.zoom
                height: 32 * card.zoom
                source: ResourceUrl + "NewUi/mainDetailListView/watch.png"
            }
            VdText {
                objectName: "courseTitle"
                text: card.state_ === Api.STATE_ENTER ? Api.enterTitle(course, card.now)
                      : card.state_ === Api.STATE_BOOKED ? "上课时间" : "上课时间："
                fontIndex: "NewUi_7C553F24#" + card.zoom
            }
            VdText {
                objectName: "courseTime"
                text: card.state_ === Api.STATE_ENTER ? Api.enterCounter(course, card.now) : Api.startText(course)
                fontIndex: (card.state_ === Api.STATE_ENTER ? "NewUi_FF512222#" : "NewUi_7C553F24#") + card.zoom
            }
        }

        VdText {
            objectName: "courseTopic"
            width: parent.width
            visible: card.state_ > Api.STATE_BOOKED
            text: course.topic || ""
            elide: Text.ElideRight
            fontIndex: "NewUi_393F5732#" + card.zoom
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 320 * card.zoom
        spacing: 16 * card.zoom

        CourseButton {
            objectName: "btnOutline"
            zoom: card.zoom
            picture: "NewUi/mainDetailListView/btnOutline.png"
            visible: card.state_ !== Api.STATE_LOCKED
            enabled: card.state_ !== Api.STATE_BOOKED
            onClicked: OutlineWindow.JoinOutline(course.course_type, course.level, course.real_unit, course.lesson,
                                                 course.class_start_time, course.course_id, course.topic)
        }
        CourseButton {
            objectName: "btnEnter"
            zoom: card.zoom
            picture: "NewUi/mainDetailListView/btnEnter.png"
            visible: card.state_ === Api.STATE_PREVIEW || card.state_ === Api.STATE_ENTER
            enabled: card.state_ === Api.STATE_ENTER
            onClicked: ClassroomDoorKeeper.JoinCourse(course.course_id, course.course_type, course.level, course.real_unit,
                                                      course.lesson, course.class_start_time, course.topic,
                                                      !!course.certificate)
        }
        CourseButton {
            objectName: "btnReview"
            zoom: card.zoom
            picture: "NewUi/mainDetailListView/btnReview.png"
            visible: card.state_ === Api.STATE_FINISHED && Number(course.browseCourseType) === 1
            onClicked: ClassroomDoorKeeper.JoinCourse(course.course_id, course.course_type, course.level, course.real_unit,
                                                      course.lesson, course.class_start_time, course.topic,
                                                      !!course.certificate, true)
        }
    }

    VdText {
        objectName: "evaluateEntry"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 390 * card.zoom
        visible: card.state_ === Api.STATE_FINISHED && Api.evaluateShown(card.evaluated, !!course.certificate)
        text: Api.evaluateText(card.evaluated)
        font.underline: true
        CvMouseFilter {
            onClicked: viewContainer.addStack("ClassEvaluateView", {
                "certificate": !!course.certificate, "evaluated": card.evaluated, "bInClass": false,
                "courseIndex": card.row, "nStartTime_": course.class_start_time,
                "nCoursetype_": course.course_type, "classRoomId": course.course_id })
        }
        fontIndex: "NewUi_393F5726#" + card.zoom
    }
}
