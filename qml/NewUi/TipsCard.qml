import QtQuick 2.12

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

    Text {
        objectName: "tipsText"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 34 * card.zoom
        text: card.tips
        color: "#e25b45"
        font.family: "Microsoft YaHei"
        font.bold: true
        font.pixelSize: 24 * card.zoom
    }
    Text {
        objectName: "tipsTopic"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 70 * card.zoom
        width: 260 * card.zoom
        height: 60 * card.zoom
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
        text: card.topic
        color: "#394a66"
        font.family: "Microsoft YaHei"
        font.pixelSize: 22 * card.zoom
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
