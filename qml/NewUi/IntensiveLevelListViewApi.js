.pragma library
// Rules of the intensive stage row (IntensiveLevelListView.qml,
// IntensiveStage.qml): the first stage in view, the arrows, the badge and
// what a stage-status answer opens.

var LEAD = 140
var STAGE = 560
var TAIL = 700

function startIndex(active, windowWidth, zoom) {
    if ((LEAD + STAGE * (active + 1)) * zoom < windowWidth)
        return 0
    var count = Math.floor(windowWidth / (STAGE * zoom))
    return Math.max(0, active - Math.floor(count / 2))
}

function leftSteps(index) {
    return index > 0 ? 1 : 0
}

function rightSteps(index, count, windowWidth, zoom) {
    if (index >= count - 1)
        return 0
    return ((count - index) * STAGE + LEAD + TAIL) * zoom > windowWidth ? 1 : 0
}

// The status badge picture, none for -1.
function badgePicture(phaseStatus) {
    return Number(phaseStatus) === -1 ? "" : "state" + phaseStatus + ".png"
}

// What the stage-status answer opens: the lessons ("lessons"), the QR popup,
// the message popup, or nothing.
function statusAction(code, error, result) {
    if (code !== 0)
        return { action: "message", text: error }
    var answer = {}
    try {
        answer = JSON.parse(result)
    } catch (e) {
        return { action: "none" }
    }
    switch (Number(answer.status)) {
    case 0: return { action: "lessons" }
    case 1: case 2: case 3:
        return { action: "qrcode", title: answer.topic, text: answer.msg, source: answer.qrcode }
    case 4: case 5: return { action: "message", text: answer.msg }
    default: return { action: "none" }
    }
}

// The schedule lines of a stage's description card.
function scheduleText(topics) {
    var lines = []
    for (var i = 0; i < topics.length; ++i)
        lines.push((i + 1) + "." + topics[i].topic_en)
    return lines.join("\n")
}
