.pragma library
// Rules of the control bar (ControlBar.qml): what shows on which screen and
// the lesson a tip card joins.

var BOOKING_TEXT = "微信扫描二维码约课\nTovrel->预约上课"

// The partner window's number of the lobby's label entry.
var PARTNER_LABEL = 1001

// The partner entry's picture: the partner's icon, or the built-in one.
function partnerPicture(icon, resourceUrl) {
    return icon ? String(icon) : resourceUrl + "ClassWindow/video/student_offline_en.png"
}

// The name plate and the entries of the top right belong to the map alone.
function mapOnly(showType) {
    return Number(showType) === 1
}

// The arguments of JoinCourse for a lesson remembered from a tip.
function joinArguments(course) {
    return [course.course_id, course.course_type, course.level, course.real_unit, course.lesson,
            course.class_start_time, course.topic, !!course.certificate]
}
