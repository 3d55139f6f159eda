import QtQuick 2.12

// One level of the map: its stages placed on the 1920x1080 canvas.
Item {
    id: levelItem
    property real zoom: 1
    property int level: 0
    property var stages: []
    signal lockToast(string text)

    width: 1920 * zoom
    height: 1080 * zoom

    Repeater {
        model: levelItem.stages.length
        MainStage {
            zoom: levelItem.zoom
            level: levelItem.level
            count: levelItem.stages.length
            stageIndex: index
            stageData: levelItem.stages[index]
            onLockToast: levelItem.lockToast(text)
        }
    }
}
