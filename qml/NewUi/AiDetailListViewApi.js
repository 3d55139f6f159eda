.pragma library
// Rules of the AI course list (AiDetailListView.qml, AiCourse.qml): the
// opening date, the badges and the arrows. Times are milliseconds on the
// server clock; dates are local.

var LEAD = 267
var CARD = 641
var ARROW_STEPS = 3

function sameYear(a, b) {
    return new Date(a).getFullYear() === new Date(b).getFullYear()
}

// "MM-dd" in the current year of the server clock, else "yyyy-MM-dd".
function dateText(unlockTime, now) {
    return Qt.formatDateTime(new Date(Number(unlockTime)), sameYear(Number(unlockTime), now) ? "MM-dd" : "yyyy-MM-dd")
}

// The open-today badge: an open course unlocked on today's date (the whole
// date, so the same day of an earlier year does not count).
function openToday(status, unlockTime, now) {
    if (Number(status) !== 0)
        return false
    return Qt.formatDateTime(new Date(Number(unlockTime)), "yyyy-MM-dd") === Qt.formatDateTime(new Date(now), "yyyy-MM-dd")
}

function finished(status) {
    return Number(status) !== 0
}

// The review button is enabled only for a finished course.
function reviewEnabled(status) {
    return finished(status)
}

function leftSteps(index) {
    return Math.min(ARROW_STEPS, Math.max(0, index))
}

function rightSteps(index, count, windowWidth, zoom) {
    if (((count - index) * CARD + LEAD) * zoom <= windowWidth)
        return 0
    return Math.max(0, Math.min(index + ARROW_STEPS, count - 1) - index)
}
