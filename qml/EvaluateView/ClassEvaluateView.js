.pragma library

// The rules of the lesson rating screen, apart from its items.

var grades = ["非常不满意", "不满意", "一般", "满意", "非常满意"]
var hintGood = "请具体说说老师的优点和对老师的认可，这样老师会做的更好哦！"
var hintBad = "请具体说说哪里不满意，我们下次会做的更好哟～"
var refusal = "评价不能少于10个字哟～"

function parseObject(text) {
    try {
        var value = JSON.parse(text)
        return value !== null && typeof value === "object" && !Array.isArray(value) ? value : {}
    } catch (e) {
        return {}
    }
}

// The (bad, good) pairs of one row of the tag list; only a category array
// of exactly two entries gives pairs, one per bad tag.
function tagPairs(row) {
    if (!row || !Array.isArray(row.category) || row.category.length !== 2)
        return []
    var bad = Array.isArray(row.category[0].tags) ? row.category[0].tags : []
    var good = Array.isArray(row.category[1].tags) ? row.category[1].tags : []
    var pairs = []
    for (var i = 0; i < bad.length; ++i)
        pairs.push({ "bad": String(bad[i]), "good": good[i] === undefined ? "" : String(good[i]) })
    return pairs
}

// Both rows of a tag list text.
function parseTags(text) {
    var json = parseObject(text)
    return { "teacher": tagPairs(json.teacher), "network": tagPairs(json.network) }
}

// Whole seconds of a start time in ms, truncated.
function startSeconds(ms) {
    return ms < 0 ? Math.ceil(ms / 1000) : Math.floor(ms / 1000)
}

function gradeText(index) {
    return index >= 0 && index < grades.length ? grades[index] : ""
}

function gradeFont(index) {
    return index >= 3 ? "NewUi_ffbb3720#" : "NewUi_ec3f1b20#"
}

// The comment's hint for the teacher row's star index.
function hintText(teacherIndex) {
    return teacherIndex >= 0 && teacherIndex <= 2 ? hintBad : hintGood
}

// One to three teacher stars want a comment of ten characters, not only blanks.
function commentRefused(teacherIndex, comment) {
    if (teacherIndex < 0 || teacherIndex > 2)
        return false
    return comment.length < 10 || comment.trim().length === 0
}

// The selected tags of a row as sent: bad texts for one to three stars, else good.
function selectedTags(pairs, selected, index) {
    var out = []
    if (index < 0)
        return out
    for (var i = 0; i < pairs.length; ++i) {
        if (selected[i])
            out.push(index > 2 ? pairs[i].good : pairs[i].bad)
    }
    return out
}

// The row's score: 0 without a star, else 1..5.
function score(index) {
    return index < 0 ? 0 : index + 1
}
