import QtQuick 2.12
import "MainDetailListViewApi.js" as Api

// The lessons of one main stage as a train over the level's scenery.
LessonTrain {
    id: root
    objectName: "mainDetailListView"
    listModel: mainDetailListModel
    lengths: Api.MAIN
    enginePicture: "NewUi/mainDetailListView/engine.png"
    smokePicture: "NewUi/mainDetailListView/smoke.png"
    bridgePicture: "NewUi/mainDetailListView/bridge.png"
    scenery: "NewUi/mainDetailListView/level" + Math.max(1, ClassMgr.showLevel)
    stageKey: ClassMgr.showLevel + "-" + ClassMgr.showStage
    car: Component {
        MainCourse {
            zoom: root.zoom
            row: index
            last: index === root.carCount - 1
            course: mainDetailListModel.GetCourseListData()[index]
            evaluated: model.evaluated
            wheelAngle: root.wheelAngle
        }
    }
}
