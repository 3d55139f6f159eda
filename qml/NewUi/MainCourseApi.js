.pragma library
// Rules of a lesson card (MainCourse.qml, IntensiveCourse.qml): the state
// from the lesson's times, and the texts of its time area. Times are
// milliseconds on the server clock.

var STATE_LOCKED = 0
var STATE_BOOKED = 1
var STATE_PREVIEW = 3
var STATE_ENTER = 4
var STATE_FINISHED = 5

// The card state, tested in this order: no times, no topic, before the
// prepare window, in it or in class (end inclusive), after the end.
function courseState(course, now, prepare) {
    var start = Number(course.class_start_time)
    var end = Number(course.class_end_time)
    if (!start || !end)
        return STATE_LOCKED
    if (!course.topic)
        return STATE_BOOKED
    if (now < start && start - now > prepare)
        return STATE_PREVIEW
    if (now <= end)
        return STATE_ENTER
    return STATE_FINISHED
}

// Locked and finished cards stop their one-second timer for good.
function timerStops(state) {
    return state === STATE_LOCKED || state === STATE_FINISHED
}

function two(n) {
    return (n < 10 ? "0" : "") + n
}

// Whole seconds as "mm:ss"; the hours are dropped.
function counterText(ms) {
    var seconds = Math.floor(Math.abs(ms) / 1000)
    return two(Math.floor((seconds % 3600) / 60)) + ":" + two(seconds % 60)
}

// "即将上课" before the class, "上课中" in it.
function enterTitle(course, now) {
    return now < Number(course.class_start_time) ? "即将上课" : "上课中"
}

// The counter of the enter state: the time left before the class, or the
// time since its start.
function enterCounter(course, now) {
    return counterText(now - Number(course.class_start_time))
}

function startText(course) {
    return Qt.formatDateTime(new Date(Number(course.class_start_time)), "MM/dd hh:mm")
}

// The picture of a state; the finished intensive card tells evaluated
// lessons without a certificate from the others.
var MAIN_PICTURES = {
    0: "NewUi/mainDetailListView/classStateLock.png",
    1: "NewUi/mainDetailListView/classStateBook.png",
    3: "NewUi/mainDetailListView/classStatePreview.png",
    4: "NewUi/mainDetailListView/classStateEnter.png",
    5: "NewUi/mainDetailListView/classStateReview.png"
}
var INTENSIVE_PICTURES = {
    0: "NewUi/intensiveDetailListView/classStateLock.png",
    1: "NewUi/intensiveDetailListView/classStateBook.png",
    3: "NewUi/intensiveDetailListView/classStatePreview.png",
    4: "NewUi/intensiveDetailListView/classStateEnter.png",
    5: "NewUi/intensiveDetailListView/classStateReview.png"
}
var INTENSIVE_REVIEW_EVALUATE = "NewUi/intensiveDetailListView/classStateReviewEvaluate.png"

function statePicture(state, intensive, evaluated, certificate) {
    if (!intensive)
        return MAIN_PICTURES[state]
    if (state === STATE_FINISHED && !(evaluated && !certificate))
        return INTENSIVE_REVIEW_EVALUATE
    return INTENSIVE_PICTURES[state]
}

// The evaluate entry of a finished lesson: shown when not evaluated, or
// evaluated with a certificate; its text follows the flag.
function evaluateShown(evaluated, certificate) {
    return !evaluated || certificate
}

function evaluateText(evaluated) {
    return evaluated ? "老师资质" : "去评价"
}
