import QtQuick 2.12
import "../base"
import "MainLevelListViewApi.js" as Api

// One stage of a level on the map: its island picture, hit-tested on its
// opaque pixels so that a click on a transparent corner reaches the stage
// below; an unlocked stage carries its card and opens its lessons, a locked
// one lies under clouds with a padlock.
Item {
    id: stageItem
    property real zoom: 1
    property int level: 0
    property int count: 1
    property int stageIndex: 0
    property var stageData: ({})
    readonly property int number: Number(stageData.phase)
    readonly property bool locked: !!stageData.locked
    readonly property real pictureScale: Api.stageScale(count)
    readonly property var position: Api.stagePosition(level, count, stageIndex + 1)
    readonly property var parts: Api.stageParts(level, count, stageIndex + 1)

    x: position[0] * zoom
    y: position[1] * zoom
    z: Api.stageZ(stageIndex)
    width: 480 * pictureScale * zoom
    height: 360 * pictureScale * zoom

    signal lockToast(string text)

    Image {
        id: picture
        objectName: "stagePicture"
        anchors.fill: parent
        source: ResourceUrl + "NewUi/mainLevelListView/level" + stageItem.level + "/"
                + (stageItem.locked ? "lock_stage" : "stage") + stageItem.number + ".png"
        CvMouseFilter {
            // Only the opaque pixels take the click; the rest goes below.
            onPressed: mouse.accepted = ClassMgr.IsInStage(picture.source.toString(),
                                                           mouse.x / (stageItem.zoom * stageItem.pictureScale),
                                                           mouse.y / (stageItem.zoom * stageItem.pictureScale))
            onClicked: {
                if (!stageItem.locked)
                    ClassMgr.GetCourseList(2, stageItem.level, stageItem.number, Number(stageItem.stageData.phase_id))
            }
        }
    }

    Item {
        visible: stageItem.locked
        anchors.fill: parent
        Image {
            x: (stageItem.parts.cloud1[0] - stageItem.position[0]) * stageItem.zoom
            y: (stageItem.parts.cloud1[1] - stageItem.position[1]) * stageItem.zoom
            width: 300 * stageItem.zoom
            height: 160 * stageItem.zoom
            source: ResourceUrl + Api.cloudPicture(stageItem.stageIndex + 1, 1)
        }
        Image {
            x: (stageItem.parts.cloud2[0] - stageItem.position[0]) * stageItem.zoom
            y: (stageItem.parts.cloud2[1] - stageItem.position[1]) * stageItem.zoom
            width: 300 * stageItem.zoom
            height: 160 * stageItem.zoom
            source: ResourceUrl + Api.cloudPicture(stageItem.stageIndex + 1, 2)
        }
        Image {
            id: padlock
            objectName: "stageLock"
            x: (stageItem.parts.lock[0] - stageItem.position[0]) * stageItem.zoom
            y: (stageItem.parts.lock[1] - stageItem.position[1]) * stageItem.zoom
            width: 100 * stageItem.zoom
            height: 120 * stageItem.zoom
            transformOrigin: Item.Top
            source: ResourceUrl + "NewUi/mainLevelListView/lock.png"
            SequentialAnimation {
                id: shake
                RotationAnimation { target: padlock; to: 25; duration: 80 }
                RotationAnimation { target: padlock; to: 0; duration: 80 }
                RotationAnimation { target: padlock; to: -25; duration: 80 }
                RotationAnimation { target: padlock; to: 0; duration: 80 }
                ScriptAction {
                    script: stageItem.lockToast(Api.lockText(stageItem.level, stageItem.number, ClassMgr.currentLevel,
                                                             ClassMgr.currentStage))
                }
            }
            CvMouseFilter {
                onClicked: {
                    if (Api.lockAction(ClassMgr.IsAllLock()) === "ReserveClassView")
                        viewContainer.addStack("ReserveClassView", {})
                    else
                        shake.restart()
                }
            }
        }
    }

    MainStageCard {
        objectName: "stageCard"
        visible: !stageItem.locked
        zoom: stageItem.zoom
        x: (stageItem.parts.card[0] - stageItem.position[0]) * stageItem.zoom
        y: (stageItem.parts.card[1] - stageItem.position[1]) * stageItem.zoom
        lessons: stageItem.stageData.course_list || []
        level: stageItem.level
        stage: stageItem.number
    }
}
