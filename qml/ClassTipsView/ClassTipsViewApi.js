.pragma library

// The lobby's class tip overlay: what it does on the class manager's tip
// signals and when the student enters.

// signalShowTips: keep the course; auto-enter only while the outline page shows.
function showTips(view, tips, course, autoEnter) {
    view.currentCourse = course
    view.visible = true
    view.autoEntering = view.outlinePageVisible && autoEnter
    if (view.autoEntering) {
        view.tipsText = ""
        view.autoEnterTimer.restart()
    } else {
        view.autoEnterTimer.stop()
        view.tipsText = tips
    }
}

// signalUpdateTips: only the tip box's text changes.
function updateTips(view, tips) {
    if (view.visible && !view.autoEntering)
        view.tipsText = tips
}

// signalHideTips, and the close button (which keeps the course).
function hideTips(view, forget) {
    view.autoEnterTimer.stop()
    view.visible = false
    view.autoEntering = false
    if (forget)
        view.currentCourse = null
}

// Enter: hide and join with the current class ("real_unit" as the unit).
function join(view, doorKeeper) {
    var c = view.currentCourse
    hideTips(view, false)
    if (!c || !doorKeeper)
        return
    doorKeeper.JoinCourse(String(c.course_id || ""), c.course_type || 0, c.level || 0, c.real_unit || 0,
                          c.lesson || 0, c.class_start_time || 0, String(c.topic || ""), c.certificate === true)
}
