import QtQuick 2.12
import "../base"
import "IntensiveLevelListViewApi.js" as Api

// One intensive stage: its picture from the network (any click asks the
// stage's status), its status badge, its lesson card and its description
// card in a long and a short form. The description card overlaps the
// picture's foot; clicks on it are hit-tested against the card picture, so
// that its transparent corners pass them to the stage.
Item {
    id: stage
    property real zoom: 1
    property var stageData: ({})
    property bool longCard: true
    signal stageClicked(int level, int phase, int phaseId)

    width: 520 * zoom
    height: 900 * zoom

    CvRemoteImage {
        id: picture
        objectName: "intensiveStagePicture"
        y: 160 * stage.zoom
        width: 520 * stage.zoom
        height: 433 * stage.zoom
        source: stage.stageData.phase_icon || ""
        placeholder: ResourceUrl + "NewUi/intensiveLevelListView/defStage.png"
        CvMouseFilter {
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
        y: 560 * stage.zoom
        width: 480 * stage.zoom
        height: (stage.longCard ? 300 : 100) * stage.zoom
        source: ResourceUrl + (stage.longCard ? "NewUi/intensiveLevelListView/cardDrop.png"
                                              : "NewUi/intensiveLevelListView/card.png")
        CvMouseFilter {
            // A hit is the card's; a miss reaches the stage below.
            onPressed: mouse.accepted = ClassMgr.IsInStage(description.source.toString(), mouse.x / stage.zoom,
                                                           mouse.y / stage.zoom)
            // The strip at the card's foot switches between the two forms.
            onClicked: {
                if (mouse.y > description.height - 40 * stage.zoom)
                    stage.longCard = !stage.longCard
            }
        }
        // The marquee is as wide as its text, up to the card's width; a
        // longer text runs under the mouse.
        VdText {
            id: topicMeasure
            visible: false
            text: topicZh.text
            fontIndex: topicZh.fontIndex
        }
        CvHorseRaceLamp {
            id: topicZh
            objectName: "intensiveTopicZh"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12 * stage.zoom
            width: Math.min(400 * stage.zoom, topicMeasure.implicitWidth + 4 * stage.zoom)
            height: 48 * stage.zoom
            speed: 15
            textAlign: Text.AlignHCenter
            text: stage.stageData.phase_topic_zh || ""
            fontIndex: "NewUi_7E3E1F30#" + stage.zoom
        }
        Item {
            visible: stage.longCard
            x: 30 * stage.zoom
            y: 66 * stage.zoom
            width: 420 * stage.zoom
            height: 192 * stage.zoom

            CvScrollText {
                id: desc
                objectName: "intensiveDesc"
                width: parent.width
                height: 70 * stage.zoom
                scrollWidth: 6 * stage.zoom
                handleColor: "#802fa58f"
                text: stage.stageData.phase_desc || ""
                fontIndex: "NewUi_393F5726#" + stage.zoom
            }
            CvScrollText {
                id: schedule
                objectName: "intensiveSchedule"
                y: 76 * stage.zoom
                width: parent.width
                height: 116 * stage.zoom
                scrollWidth: 6 * stage.zoom
                handleColor: "#802fa58f"
                titleText: "Schedule"
                titleFontIndex: "NewUi_7E3E1F30#" + stage.zoom
                horizontalAlignment: Text.AlignLeft
                text: Api.scheduleText(stage.stageData.topic_list || [])
                fontIndex: "NewUi_393F5726#" + stage.zoom
            }
            // Fade masks over the top and the bottom of both scrolling texts.
            Repeater {
                model: [desc, schedule]
                Item {
                    y: modelData.y
                    width: modelData.width - modelData.scrollWidth
                    height: modelData.height
                    Rectangle {
                        width: parent.width
                        height: 14 * stage.zoom
                        gradient: Gradient {
                            GradientStop { position: 0; color: "#ffffffff" }
                            GradientStop { position: 1; color: "#00ffffff" }
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 14 * stage.zoom
                        gradient: Gradient {
                            GradientStop { position: 0; color: "#00ffffff" }
                            GradientStop { position: 1; color: "#ffffffff" }
                        }
                    }
                }
            }
        }
    }
}
