import QtQuick 2.12
import QtGraphicalEffects 1.12
import "../base"
import "StageTestListViewApi.js" as Api

// One car of the stage-test train: a stage test (type 0) or a level test,
// to take (state 0) or taken with its grade. The button opens the test page.
Item {
    id: card
    property real zoom: 1
    width: (Number(stagetest_type) === 0 ? 540 : 580) * zoom
    height: 600 * zoom

    Image {
        id: background
        objectName: "testBackground"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 480 * card.zoom
        height: 600 * card.zoom
        source: ResourceUrl + Api.backgroundPicture(stagetest_type, stagetest_state)
    }

    // Dark on the car's pale window, so that the glow only lights it.
    VdText {
        id: name
        objectName: "testName"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 160 * card.zoom
        width: 340 * card.zoom
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: stagetest_name
        fontIndex: "NewUi_272E3E28#" + card.zoom
        layer.enabled: true
        layer.effect: Glow {
            radius: 8
            samples: 17
            spread: 0.15
            color: "#0EFFE5"
        }
    }

    Image {
        id: grade
        objectName: "testGrade"
        anchors.horizontalCenter: parent.horizontalCenter
        // Within the window of the car, ribbon included.
        y: 218 * card.zoom
        width: 150 * card.zoom
        height: 150 * card.zoom
        readonly property string picture: Api.gradePicture(stagetest_type, stagetest_state, stagetest_result)
        visible: picture !== ""
        source: picture === "" ? "" : ResourceUrl + picture
    }

    CourseButton {
        id: button
        objectName: "testButton"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 420 * card.zoom
        zoom: card.zoom
        width: 200 * card.zoom
        height: 64 * card.zoom
        picture: Api.buttonPicture(stagetest_type, stagetest_state)
        onClicked: StageTestWindow.startStageTest(stagetest_url)
    }
}
