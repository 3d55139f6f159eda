import QtQuick 2.12

// The single intensive level: its stages in a row, 520 wide with 40
// between, and the picture announcing further stages.
Row {
    id: levelRow
    property real zoom: 1
    property var stages: []
    signal stageClicked(int level, int phase, int phaseId)
    spacing: 40 * zoom

    Repeater {
        model: levelRow.stages.length
        IntensiveStage {
            zoom: levelRow.zoom
            stageData: levelRow.stages[index]
            onStageClicked: levelRow.stageClicked(level, phase, phaseId)
        }
    }
    Image {
        objectName: "futureStage"
        y: 160 * levelRow.zoom
        width: 520 * levelRow.zoom
        height: 433 * levelRow.zoom
        source: ResourceUrl + "NewUi/intensiveLevelListView/futureStage.png"
    }
}
