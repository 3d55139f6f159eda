import QtQuick 2.12
import "MainDetailListViewApi.js" as Api

// The lessons of one intensive stage as a train: the main lesson list with
// the intensive lengths, pictures, model and drive-in key.
LessonTrain {
    id: root
    objectName: "intensiveDetailListView"
    listModel: intensiveDetailListModel
    lengths: Api.INTENSIVE
    enginePicture: "NewUi/intensiveDetailListView/engine.png"
    smokePicture: "NewUi/intensiveDetailListView/smoke.png"
    bridgePicture: "NewUi/intensiveDetailListView/bridge.png"
    scenery: "NewUi/intensiveDetailListView"
    stageKey: ClassMgr.intensiveShowLevel + "-" + ClassMgr.intensiveShowStage
    car: Component {
        IntensiveCourse {
            zoom: root.zoom
            row: index
            last: index === root.carCount - 1
            course: intensiveDetailListModel.GetCourseListData()[index]
            evaluated: model.evaluated
            wheelAngle: root.wheelAngle
        }
    }
}
