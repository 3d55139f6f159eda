.pragma library
// Rules of the stage-test train (StageTestListView.qml, StageTest.qml): the
// first card in view, the arrows and the card pictures.

var ARROW_STEPS = 3

// The current test is the last one marked current (the first when none);
// when it is not the first, the train starts one card before it.
function startIndex(tests) {
    var current = 0
    for (var i = 0; i < tests.length; ++i) {
        if (Number(tests[i].current) !== 0)
            current = i
    }
    return Math.max(0, current - 1)
}

// The train's width: 540 per stage test, 580 per level test.
function listWidth(tests) {
    var width = 0
    for (var i = 0; i < tests.length; ++i)
        width += Number(tests[i].type) === 0 ? 540 : 580
    return width
}

function leftSteps(index) {
    return Math.min(ARROW_STEPS, Math.max(0, index))
}

// Forward while the index is below count - 2, stopping there.
function rightSteps(index, count) {
    if (index >= count - 2)
        return 0
    return Math.min(index + ARROW_STEPS, count - 2) - index
}

var FOLDER = "NewUi/stageTestListView/"
var PICTURES = {
    stage: { bgTest: "NewUi/stageTestListView/stage_bg_test.png", bgRes: "NewUi/stageTestListView/stage_bg_res.png",
             btnTest: "NewUi/stageTestListView/stage_btn_test.png", btnRes: "NewUi/stageTestListView/stage_btn_res.png" },
    level: { bgTest: "NewUi/stageTestListView/level_bg_test.png", bgRes: "NewUi/stageTestListView/level_bg_res.png",
             btnTest: "NewUi/stageTestListView/level_btn_test.png", btnRes: "NewUi/stageTestListView/level_btn_res.png" }
}

// "stage" for a stage test (type 0), "level" for any other.
function kind(type) {
    return Number(type) === 0 ? "stage" : "level"
}

function backgroundPicture(type, state) {
    return PICTURES[kind(type)][Number(state) === 0 ? "bgTest" : "bgRes"]
}

function buttonPicture(type, state) {
    return PICTURES[kind(type)][Number(state) === 0 ? "btnTest" : "btnRes"]
}

// The grade picture of a taken test with a result:
// "<stage|level>_res_<grade in lower case>" (grades s, a, b and c exist).
function gradePicture(type, state, result) {
    if (Number(state) === 0 || !result)
        return ""
    return FOLDER + kind(type) + "_res_" + String(result).toLowerCase() + ".png"
}
