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

function prefix(type) {
    return Number(type) === 0 ? "stage_" : "level_"
}

function backgroundPicture(type, state) {
    return prefix(type) + (Number(state) === 0 ? "bg_test.png" : "bg_res.png")
}

function buttonPicture(type, state) {
    return prefix(type) + (Number(state) === 0 ? "btn_test.png" : "btn_res.png")
}

// The grade picture of a taken test with a result: "<prefix>res_<grade>.png".
function gradePicture(type, state, result) {
    if (Number(state) === 0 || !result)
        return ""
    return prefix(type) + "res_" + String(result).toLowerCase() + ".png"
}
