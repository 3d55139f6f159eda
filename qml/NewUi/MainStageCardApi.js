.pragma library
// Rules of a stage card on the main map (MainStageCard.qml,
// IntensiveStageCard.qml): the lesson it shows, its state and text.

var HIDDEN = -1
var STATE_SOON = 3
var STATE_ENTER = 4

// Among the lessons with a topic and both times whose end is still ahead,
// the earliest start; a later one replaces it only when strictly earlier.
function chosenLesson(lessons, now) {
    var chosen = null
    for (var i = 0; i < lessons.length; ++i) {
        var l = lessons[i]
        var start = Number(l.class_start_time)
        var end = Number(l.class_end_time)
        if (!l.topic || !start || !end || end <= now)
            continue
        if (chosen === null || start < Number(chosen.class_start_time))
            chosen = l
    }
    return chosen
}

function cardState(lesson, now, prepare) {
    if (!lesson)
        return HIDDEN
    return now < Number(lesson.class_start_time) - prepare ? STATE_SOON : STATE_ENTER
}

function two(n) {
    return (n < 10 ? "0" : "") + n
}

// Minutes and seconds of a time span, seconds to the nearest whole second,
// hours not shown.
function spanText(ms) {
    var seconds = Math.round(Math.abs(ms) / 1000)
    return two(Math.floor((seconds % 3600) / 60)) + ":" + two(seconds % 60)
}

function cardText(lesson, now, prepare) {
    var start = Number(lesson.class_start_time)
    switch (cardState(lesson, now, prepare)) {
    case STATE_SOON:
        return "即将开始 " + Qt.formatDateTime(new Date(start), "MM/dd hh:mm")
    case STATE_ENTER:
        return now < start ? "距离上课还有 " + spanText(start - now) : "上课中 " + spanText(now - start)
    default:
        return ""
    }
}

// The default card stands in for a hidden one on the student's current stage.
function showsDefaultCard(lesson, level, stage, currentLevel, currentStage) {
    return !lesson && level === currentLevel && stage === currentStage
}
