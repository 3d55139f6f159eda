import QtQuick 2.12
import QtMultimedia 5.12
import "../base"

// The reminder after a finished lesson: review it now or later. Plays its
// sound and records that it was shown; the choice is recorded too.
Item {
    id: root
    anchors.fill: parent
    property var stackView: null

    property int coursetype: 0
    property int level: 0
    property int unit: 0
    property int lesson: 0
    property double starttime: 0
    property string classroomid: ""
    property string topic: ""

    Component.onCompleted: MainView.doGotoReviewTipRecord(classroomid, starttime)

    Audio {
        id: sound
        source: "file://" + AppPath + "sound/reviewTips.mp3"
        autoPlay: true
    }

    function review() {
        sound.stop()
        MainView.doGotoReviewChoiceRecord(classroomid, starttime, true)
        OutlineWindow.JoinOutline(coursetype, level, unit, lesson, starttime, classroomid, topic, 2)
        stackView.pop()
    }
    function close() {
        sound.stop()
        MainView.doGotoReviewChoiceRecord(classroomid, starttime, false)
        stackView.pop()
    }

    Rectangle {
        anchors.fill: parent
        color: "#99000000"
    }
    CvMouseFilter {
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Image {
        id: card
        objectName: "reviewCard"
        width: 653 * Zoom
        height: 382 * Zoom
        anchors.centerIn: parent
        source: ResourceUrl + "NewUi/dialogs/reviewTipsBg.png"

        Text {
            objectName: "reviewText"
            x: 60 * Zoom
            y: 90 * Zoom
            width: parent.width - 120 * Zoom
            text: "太棒啦！恭喜小朋友完成了本节课！ 及时复习有助于提高学习效果，快去复习吧！"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: "Microsoft YaHei"
            font.pixelSize: Math.max(1, 28 * Zoom)
            color: "#7e4825"
        }
        Image {
            objectName: "reviewButton"
            width: 240 * Zoom
            height: 80 * Zoom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 36 * Zoom
            source: ResourceUrl + "NewUi/dialogs/btn_review.png/4," + (reviewArea.pressed ? 2 : reviewArea.containsMouse ? 1 : 0)
            MouseArea {
                id: reviewArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: root.review()
            }
        }
        Image {
            objectName: "reviewClose"
            width: 48 * Zoom
            height: 48 * Zoom
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 10 * Zoom
            source: ResourceUrl + "NewUi/common/close.png"
            MouseArea {
                anchors.fill: parent
                onClicked: root.close()
            }
        }
    }
}
