import QtQuick 2.12
import "IntensiveLevelListViewApi.js" as Api

// One intensive stage: its picture from the network (any click asks the
// stage's status), its status badge, its lesson card and its description
// card in a long and a short form; clicks on the description card are
// hit-tested against the card picture and otherwise reach the stage.
Item {
    id: stage
    property real zoom: 1
    property var stageData: ({})
    property bool longCard: true
    signal stageClicked(int level, int phase, int phaseId)

    width: 520 * zoom
    height: 900 * zoom

    Image {
        id: picture
        objectName: "intensiveStagePicture"
        y: 160 * stage.zoom
        width: 520 * stage.zoom
        height: 433 * stage.zoom
        fillMode: Image.PreserveAspectFit
        source: stage.stageData.phase_icon || ""
        Image {
            anchors.fill: parent
            visible: picture.status !== Image.Ready
            source: ResourceUrl + "NewUi/intensiveLevelListView/defStage.png"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: stage.stageClicked(Number(stage.stageData.level), Number(stage.stageData.phase),
                                          Number(stage.stageData.phase_id))
        }
    }

    Image {
        objectName: "intensiveBadge"
        x: 360 * stage.zoom
        y: 170 * stage.zoom
        width: 140 * stage.zoom
        height: 56 * stage.zoom
        readonly property string badgeName: Api.badgePicture(stage.stageData.phase_status)
        visible: badgeName !== ""
        source: badgeName === "" ? "" : ResourceUrl + "NewUi/intensiveLevelListView/" + badgeName
    }

    IntensiveStageCard {
        objectName: "intensiveStageCard"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        zoom: stage.zoom
        lessons: stage.stageData.course_list || []
        level: Number(stage.stageData.level)
        stage: Number(stage.stageData.phase)
    }

    Image {
        id: description
        objectName: "intensiveDescription"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 600 * stage.zoom
        width: 480 * stage.zoom
        height: (stage.longCard ? 300 : 100) * stage.zoom
        source: ResourceUrl + (stage.longCard ? "NewUi/intensiveLevelListView/cardDrop.png"
                                              : "NewUi/intensiveLevelListView/card.png")
        MouseArea {
            anchors.fill: parent
            // A hit is the card's; a miss reaches the stage below.
            onPressed: mouse.accepted = ClassMgr.IsInStage(description.source.toString(), mouse.x / stage.zoom,
                                                           mouse.y / stage.zoom)
            onClicked: {
                if (mouse.y > description.height - 40 * stage.zoom)
                    stage.longCard = !stage.longCard
            }
        }
        Text {
            objectName: "intensiveTopicZh"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 18 * stage.zoom
            text: stage.stageData.phase_topic_zh || ""
            color: "#23806f"
            font.family: "Microsoft YaHei"
            font.bold: true
            font.pixelSize: 30 * stage.zoom
        }
        Column {
            visible: stage.longCard
            x: 30 * stage.zoom
            y: 64 * stage.zoom
            width: 420 * stage.zoom
            spacing: 6 * stage.zoom
            Text {
                objectName: "intensiveDesc"
                width: parent.width
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: stage.stageData.phase_desc || ""
                color: "#394a66"
                font.family: "Microsoft YaHei"
                font.pixelSize: 22 * stage.zoom
            }
            Text {
                text: "Schedule"
                color: "#23806f"
                font.family: "Microsoft YaHei"
                font.bold: true
                font.pixelSize: 22 * stage.zoom
            }
            Text {
                objectName: "intensiveSchedule"
                width: parent.width
                text: Api.scheduleText(stage.stageData.topic_list || [])
                color: "#394a66"
                font.family: "Microsoft YaHei"
                font.pixelSize: 22 * stage.zoom
            }
        }
    }
}
