.pragma library
// Rules of the lesson trains (MainDetailListView.qml and, with its own
// lengths, IntensiveDetailListView.qml): which car comes first into view,
// how far the arrows move, and the drive-in on a stage's first opening.
// Lengths are design pixels; the window width is in screen pixels.

var MAIN = { engine: 617, car: 535, tail: 0 }
var INTENSIVE = { engine: 708, car: 553, tail: 364 }
var ARROW_STEPS = 3

// Whole cars that fit in the window.
function showCount(windowWidth, zoom, train) {
    return Math.floor(windowWidth / (train.car * zoom))
}

// The lesson to bring into view: the first whose window (start minus the
// prepare time up to, not including, the end) holds now, or the first
// unscheduled one; else the last lesson.
function activeIndex(lessons, now, prepare) {
    var active = 0
    for (var i = 0; i < lessons.length; ++i) {
        var start = Number(lessons[i].class_start_time)
        var end = Number(lessons[i].class_end_time)
        if (start - prepare <= now && now < end)
            return i
        if (end === 0)
            return i
        active = i
    }
    return active
}

// The first car in view for an active lesson: 0 while the train up to it
// fits, else the active car in the middle of the window.
function startIndex(active, windowWidth, zoom, train) {
    if ((train.engine + train.car * (active + 1)) * zoom < windowWidth)
        return 0
    return Math.max(0, active - Math.floor(showCount(windowWidth, zoom, train) / 2))
}

// Steps of the left arrow: 3, or fewer down to the first car.
function leftSteps(index) {
    return Math.min(ARROW_STEPS, Math.max(0, index))
}

// Steps of the right arrow: 3 while the cars from `index` on do not fit,
// stopping at the last car.
function rightSteps(index, count, windowWidth, zoom, train) {
    if (((count - index) * train.car + train.engine + train.tail) * zoom <= windowWidth)
        return 0
    return Math.max(0, Math.min(index + ARROW_STEPS, count - 1) - index)
}

// Where the train starts and ends on opening: a stage's first opening (its
// mark not yet in the settings) drives in from `showCount` cars back, later
// openings place it at once. Sets the mark.
function placement(configMgr, key, active, count) {
    if (!configMgr.GetStageAnimation(key)) {
        configMgr.SetStageAnimation(key)
        return { from: active - count, to: active, driveIn: true }
    }
    return { from: active, to: active, driveIn: false }
}
