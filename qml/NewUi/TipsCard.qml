import QtQuick 2.12
import "../base"

// A tip card hanging below its control-bar button: the tip text, the
// lesson's topic and an enter button.
Image {
    id: card
    property real zoom: 1
    property string tips: ""
    property string topic: ""
    signal joinClick()

    width: 300 * zoom
    height: 200 * zoom
    source: ResourceUrl + "NewUi/controlView/tipsBg.png"

    VdText {
        objectName: "tipsText"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 34 * card.zoom
        text: card.tips
        fontIndex: "NewUi_FF512222#" + card.zoom
    }
    VdText {
        objectName: "tipsTopic"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 70 * card.zoom
        width: 260 * card.zoom
        height: 60 * card.zoom
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
        text: card.topic
        fontIndex: "NewUi_393F5726#" + card.zoom
    }
    CourseButton {
        objectName: "tipsEnter"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 134 * card.zoom
        zoom: card.zoom
        picture: "NewUi/controlView/tipsEnter.png"
        onClicked: card.joinClick()
    }
}
