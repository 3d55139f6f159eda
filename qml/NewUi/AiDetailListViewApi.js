.pragma library
// Rules of the AI course list (AiDetailListView.qml, AiCourse.qml): the
// opening date, the badges and the arrows. Times are milliseconds on the
// server clock; dates are local.

var LEAD = 267
var CARD = 641
var GAP = 134
var ARROW_STEPS = 3

// Whole cards that fit between the lead and the window's right edge (at
// least one): the list shows only these, so no card shows cut.
function cardsInView(windowWidth, zoom) {
    return Math.max(1, Math.floor((windowWidth / zoom - LEAD + GAP) / CARD))
}

// An arrow moves by 3 cards, or by as many as are in view when fewer fit, so
// that no card is passed by without being seen whole.
function stepSize(windowWidth, zoom) {
    return Math.min(ARROW_STEPS, cardsInView(windowWidth, zoom))
}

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

function leftSteps(index, windowWidth, zoom) {
    return Math.min(stepSize(windowWidth, zoom), Math.max(0, index))
}

function rightSteps(index, count, windowWidth, zoom) {
    if (((count - index) * CARD + LEAD) * zoom <= windowWidth)
        return 0
    return Math.max(0, Math.min(index + stepSize(windowWidth, zoom), count - 1) - index)
}
