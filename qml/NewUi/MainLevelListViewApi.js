.pragma library
// Rules of the main course map (MainLevelListView.qml, MainLevel.qml,
// MainStage.qml): the stage scale and layout, and what a lock says.

// The picture scale by the level's stage count.
function stageScale(count) {
    switch (count) {
    case 1: case 2: return 1.1
    case 3: case 4: return 1
    case 5: return 0.92
    case 6: return 0.8
    case 7: return 0.75
    default: return 1
    }
}

// Stacking: a stage with an odd index lies over its neighbours.
function stageZ(index) {
    return index % 2 === 1 ? index + 2 : index
}

// Left and top of each stage picture on the 1920x1080 canvas, by level
// (index level - 1), then stage count, then stage (index stage - 1).
var STAGE_POSITIONS = [
    { // level 1
        count2: [[401, 383], [968, 360]],
        count3: [[300, 430], [640, 300], [1100, 420]],
        count4: [[180, 440], [590, 300], [1000, 440], [1410, 300]],
        count5: [[120, 460], [470, 300], [820, 470], [1170, 300], [1520, 460]],
        count6: [[110, 470], [410, 300], [710, 480], [1010, 300], [1310, 480], [1610, 300]],
        count7: [[90, 480], [350, 300], [610, 490], [870, 300], [1130, 490], [1390, 300], [1650, 480]]
    },
    { count3: [[280, 400], [780, 300], [1280, 410]], count4: [[200, 430], [610, 300], [1020, 430], [1430, 300]] },
    { count3: [[300, 420], [790, 310], [1280, 420]], count4: [[190, 420], [600, 310], [1010, 440], [1420, 310]] },
    { count3: [[260, 410], [760, 320], [1260, 410]], count4: [[210, 440], [620, 300], [1030, 440], [1440, 300]] },
    { count3: [[290, 400], [780, 300], [1270, 420]], count4: [[180, 430], [590, 310], [1000, 430], [1410, 310]] },
    { count3: [[270, 420], [770, 310], [1270, 400]], count4: [[200, 420], [610, 300], [1020, 440], [1430, 300]] },
    { // level 7
        count1: [[692, 328]],
        count2: [[401, 383], [968, 360]],
        count3: [[260, 420], [760, 300], [1260, 430]],
        count4: [[180, 440], [590, 300], [1000, 440], [1410, 300]]
    }
]

// Card, clouds and lock of each stage by stage count, relative to the
// canvas: card left and top, then the two clouds and the lock.
var STAGE_PARTS = {
    count1: [{ card: [770, 340], cloud1: [640, 300], cloud2: [1060, 520], lock: [910, 430] }]
}

function stagePosition(level, count, stage) {
    var byLevel = STAGE_POSITIONS[level - 1]
    var list = byLevel ? byLevel["count" + count] : undefined
    if (!list || stage < 1 || stage > list.length) {
        // Outside the table: spread evenly across the canvas.
        var step = 1920 / (count + 1)
        return [Math.round(step * stage - 200), stage % 2 === 0 ? 300 : 440]
    }
    return list[stage - 1]
}

// The parts of a stage (card, clouds, lock), placed on its picture.
function stageParts(level, count, stage) {
    var fixed = STAGE_PARTS["count" + count]
    if (fixed && fixed[stage - 1])
        return fixed[stage - 1]
    var p = stagePosition(level, count, stage)
    return { card: [p[0] + 40, p[1] - 60], cloud1: [p[0] - 60, p[1] - 20], cloud2: [p[0] + 280, p[1] + 180],
             lock: [p[0] + 170, p[1] + 90] }
}

// The two clouds over a locked stage: cloud<stage>-<1|2> of the map.
function cloudPicture(stage, part) {
    return "NewUi/mainLevelListView/cloud" + stage + "-" + part + ".png"
}

// The toast of a lock that does not open the booking popup.
function lockText(level, stage, currentLevel, currentStage) {
    if (level < currentLevel || (level === currentLevel && stage < currentStage))
        return "这个岛对宝贝来说太简单啦~"
    return "坚持学习，就可以在这个岛屿上探索啦~"
}

// What a click on a lock opens: the booking view when every stage is locked.
function lockAction(allLocked) {
    return allLocked ? "ReserveClassView" : "toast"
}
