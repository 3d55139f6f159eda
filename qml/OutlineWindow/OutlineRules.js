.pragma library

// The rules of the lesson outline's pages: grades and stars, the counters,
// what a recording's end means, the saved review record and its summary, the
// time text, the order of the exercises, the navigation bar's paging, the
// sentence-building shuffle and check, the choice's answer and the role-play's
// scores by pass. The pages call these; the tests call them in a QQmlEngine.

// Stars (0 to 3) of a score from 0 to 100; anything else gives 0.
function getShowScore(score) {
    if (typeof score !== "number" || isNaN(score))
        return 0
    if (score >= 70 && score <= 100)
        return 3
    if (score >= 40 && score < 70)
        return 2
    if (score >= 10 && score < 40)
        return 1
    return 0
}

// A preview or review count as the buttons show it.
function countText(count) {
    var n = Number(count) || 0
    return n > 999 ? "999+" : String(n)
}

var kNoVoiceText = "没检测到声音哦，请对准麦克风录制~"
var kMicrophoneText = "麦克风异常，请检查设备后重试~"

// What the end of a recording means (kxAudio codes): "cancel" (8, stopped by
// the page itself: silent), "submit" (6 maximum time, 7 quiet, 9 the ring),
// "novoice" (5) and "error" (any other code), with the text to show.
function recordStopAction(code) {
    if (code === 8)
        return { action: "cancel", text: "" }
    if (code === 6 || code === 7 || code === 9)
        return { action: "submit", text: "" }
    if (code === 5)
        return { action: "novoice", text: kNoVoiceText }
    return { action: "error", text: kMicrophoneText }
}

// The recording ring's text: the remaining whole seconds, rounded up.
function remainingText(maxtime, elapsed) {
    var left = Math.max(0, maxtime - elapsed)
    return Math.ceil(left / 1000) + "s"
}

// Height in design units of a level bar for an input level 0 to 1.
function levelBarHeight(value) {
    return 20 + 48 * value
}

// Stars a result earned: read aloud the grade of its score, choice and
// sentence building three when right, role-play the grades of its roles.
function resultStars(result) {
    if (!result || !result.content)
        return 0
    var c = result.content
    switch (result.type) {
    case 1:
        return getShowScore(c.score)
    case 2:
    case 3:
        return c.isRight ? 3 : 0
    case 4:
        var stars = 0
        var answers = c.answer || []
        for (var i = 0; i < answers.length; ++i)
            stars += getShowScore(answers[i].score)
        return stars
    }
    return 0
}

// The most stars an exercise can earn.
function maxStars(exercise) {
    if (exercise && exercise.type === 4 && exercise.content && exercise.content.openRoleIds)
        return 3 * exercise.content.openRoleIds.length
    return 3
}

// The marks a result contributes to the review's mark.
function resultMarks(result) {
    if (!result || !result.content)
        return []
    var c = result.content
    switch (result.type) {
    case 1:
        return typeof c.score === "number" ? [c.score] : []
    case 2:
    case 3:
        return [c.isRight ? 100 : 0]
    case 4:
        var marks = []
        var answers = c.answer || []
        for (var i = 0; i < answers.length; ++i)
            marks.push(answers[i].score)
        return marks
    }
    return []
}

// The review record the page saves, as compact JSON text with its members
// in order. A review without any mark saves the mark 0.
function buildReviewRecord(recordId, duration, results, count) {
    var details = []
    var stars = 0
    var markSum = 0
    var markCount = 0
    for (var i = 0; i < count; ++i) {
        var r = results[i]
        details.push(hasResult(r) ? r : null)
        if (!hasResult(r))
            continue
        stars += resultStars(r)
        var marks = resultMarks(r)
        for (var j = 0; j < marks.length; ++j) {
            markSum += marks[j]
            markCount += 1
        }
    }
    var record = {
        recordId: recordId,
        status: 1,
        duration: duration,
        details: details,
        stars: stars,
        mark: markCount > 0 ? Math.floor(markSum / markCount) : 0
    }
    return JSON.stringify(record)
}

// The sound of a grade of 0 to 3 stars, in the program's sound folder;
// any other grade is the wrong answer's.
function gradeSoundFile(stars) {
    var names = { 0: "gradeTryAgain.mp3", 1: "gradeNiceTry.mp3", 2: "gradeGoodJob.mp3", 3: "gradeExcellent.mp3" }
    return "sound/" + (names[stars] !== undefined ? names[stars] : "gradeWrong.mp3")
}

// The summary's trophy by the share of the stars earned.
function summaryGrade(stars, exerciseCount) {
    var ratio = exerciseCount > 0 ? stars / (3 * exerciseCount) : 0
    if (ratio < 0.2)
        return { picture: "Review/Result/result_keepgoing.png", sound: "sound/gradeKeepGoing.mp3" }
    if (ratio < 0.6)
        return { picture: "Review/Result/result_nicetry.png", sound: "sound/gradeNiceTry.mp3" }
    if (ratio < 0.8)
        return { picture: "Review/Result/result_goodjob.png", sound: "sound/gradeGoodJob.mp3" }
    return { picture: "Review/Result/result_excellent.png", sound: "sound/gradeExcellent.mp3" }
}

// The summary's review time: 1h2m5s, 1m5s, 45s; empty below half a second.
function timeText(ms) {
    var total = Math.round(Math.abs(ms) / 1000)
    var h = Math.floor(total / 3600)
    var m = Math.floor((total % 3600) / 60)
    var s = total % 60
    var text = ""
    if (h !== 0)
        text += h + "h"
    if (h !== 0 || m !== 0)
        text += m + "m"
    if (h !== 0 || m !== 0 || s !== 0)
        text += s + "s"
    return text
}

// True for an exercise that has a result (the page keeps undefined, JSON
// and C++ give null).
function hasResult(result) {
    return result !== undefined && result !== null
}

// The exercise to show next: `target` unless it is -1, else the first one
// after `current` (wrapping past the end) without a result; -1 when every
// exercise has one.
function nextItem(results, count, current, target) {
    if (target !== -1)
        return target
    for (var step = 1; step <= count; ++step) {
        var i = (current + step) % count
        if (i !== current && !hasResult(results[i]))
            return i
    }
    return -1
}

// True when every exercise other than the current one has a result.
function isLastItem(results, count, current) {
    for (var i = 0; i < count; ++i) {
        if (i !== current && !hasResult(results[i]))
            return false
    }
    return true
}

// The navigation bar: entries 166 design units apart, six in the visible
// 1080; the strip's offset runs from 0 down to 1080 - 166 * count.
var kEntryWidth = 166
var kVisibleWidth = 1080
var kPageStep = 996

function stripMinimum(count) {
    return Math.min(0, kVisibleWidth - kEntryWidth * count)
}

function clampStrip(x, count) {
    return Math.max(stripMinimum(count), Math.min(0, x))
}

function canPageLeft(x, count) {
    return count > 6 && x < 0
}

function canPageRight(x, count) {
    return count > 6 && x > stripMinimum(count)
}

// direction -1 pages to the left (towards the start), +1 to the right.
function pageStrip(x, count, direction) {
    return clampStrip(x - direction * kPageStep, count)
}

// The offset that shows entry `index`, paging by six from `x`.
function pageToEntry(x, count, index) {
    var guard = 0
    while (guard++ < 100) {
        var left = index * kEntryWidth + x
        if (left < 0)
            x = clampStrip(x + kPageStep, count)
        else if (left + kEntryWidth > kVisibleWidth)
            x = clampStrip(x - kPageStep, count)
        else
            break
    }
    return x
}

// Sentence building: the answers in "rank" order.
function rankOrder(answers) {
    return answers.slice().sort(function (a, b) { return a.rank - b.rank })
}

// The sentence the answers spell, joined without a separator.
function correctText(answers) {
    var ordered = rankOrder(answers)
    var text = ""
    for (var i = 0; i < ordered.length; ++i)
        text += ordered[i].answerText
    return text
}

// The answers in a random order that never starts solved: when every word
// lands in its place, the first two swap. `random` returns [0, 1).
function shuffleAnswers(answers, random) {
    var ordered = rankOrder(answers)
    var out = answers.slice()
    for (var i = out.length - 1; i > 0; --i) {
        var j = Math.floor(random() * (i + 1))
        var t = out[i]
        out[i] = out[j]
        out[j] = t
    }
    var solved = true
    for (var k = 0; k < out.length; ++k) {
        if (out[k] !== ordered[k])
            solved = false
    }
    if (solved && out.length > 1) {
        var first = out[0]
        out[0] = out[1]
        out[1] = first
    }
    return out
}

// True when the placed words (texts in slot order) spell the sentence.
function sentenceRight(placedTexts, answers) {
    return placedTexts.join("") === correctText(answers)
}

// Choice: the index of the correct answer (the last one marked "right"),
// -1 when none is marked.
function correctChoice(answers) {
    var found = -1
    for (var i = 0; i < answers.length; ++i) {
        if (answers[i].right === true)
            found = i
    }
    return found
}

// The trophy of a confirmed choice: 3 for the correct answer, else -1.
function choiceStars(answers, selected) {
    var correct = correctChoice(answers)
    return correct >= 0 && selected === correct ? 3 : -1
}

// Role-play: the score requests of the passes. Every request carries the
// number of the pass that sent it; answers arrive in request order, and those
// of an earlier pass (one that ended early) are dropped, so they never land
// on the next pass's lines.
function createScoreQueue() {
    return {
        pass: 0,
        pending: [],
        lines: [],
        // A new pass: its record list starts empty.
        startPass: function () {
            this.pass += 1
            this.lines = []
            return this.pass
        },
        // A recorded line of the current pass.
        addLine: function (entry) {
            entry.score = undefined
            entry.scored = false
            entry.requested = false
            entry.answered = false
            this.lines.push(entry)
            return entry
        },
        // The score request of a line of the current pass went out.
        requested: function (entry) {
            entry.requested = true
            this.pending.push(this.pass)
        },
        // The next score answer; true when it belongs to the current pass.
        answered: function (code, score) {
            var pass = this.pending.length ? this.pending.shift() : -1
            if (pass !== this.pass)
                return false
            for (var i = 0; i < this.lines.length; ++i) {
                var line = this.lines[i]
                if (line.requested && !line.answered) {
                    line.answered = true
                    if (code === 0) {
                        line.score = score
                        line.scored = true
                    }
                    return true
                }
            }
            return false
        },
        outstanding: function () {
            var n = 0
            for (var i = 0; i < this.pending.length; ++i) {
                if (this.pending[i] === this.pass)
                    n += 1
            }
            return n
        }
    }
}

// A role's grade: the integer part of its lines' average score; -1 when a
// line has no successful score (the pass failed).
function roleGrade(lines) {
    if (!lines.length)
        return -1
    var sum = 0
    for (var i = 0; i < lines.length; ++i) {
        if (!lines[i].scored)
            return -1
        sum += lines[i].score
    }
    return Math.floor(sum / lines.length)
}

// The role-play result's score: the integer part of its answers' average.
function rolePlayScore(answers) {
    if (!answers.length)
        return 0
    var sum = 0
    for (var i = 0; i < answers.length; ++i)
        sum += answers[i].score
    return Math.floor(sum / answers.length)
}

// The URL of a file of the program's folder, such as "sound/record.mp3"
// beside the program (appPath ends with "/"). A bare path would resolve
// inside the program's resources, where these files are not; each part of
// the path is encoded, so that a folder name with "#", "?" or "%" stays
// part of the path.
function programFileUrl(appPath, relative) {
    var parts = (appPath + relative).split("/")
    for (var i = 0; i < parts.length; ++i)
        parts[i] = encodeURIComponent(parts[i])
    return "file://" + parts.join("/")
}
