import QtQuick 2.12
import "../base"
import "OutlineRules.js" as Rules

// The trophy that grades every answer: the grade's picture and stars grow in,
// then the given sounds (such as the child's recording) and the grade's sound
// play; when they end, signalTrophyFinished().
Item {
    id: root
    objectName: "reviewTrophy"
    anchors.fill: parent
    visible: false
    property int stars: 0
    signal signalTrophyFinished()

    function picture(stars) {
        return stars === 0 ? "result_tryagain.png" : stars === 1 ? "result_nice.png"
             : stars === 2 ? "result_goodjob.png" : stars === 3 ? "result_excellent.png" : "result_wrong.png"
    }
    function sound(stars) {
        return Rules.programFileUrl(AppPath, Rules.gradeSoundFile(stars))
    }
    function startTrophy(stars, sounds) {
        stopTrophy()
        root.stars = stars
        player.sounds = (sounds || []).concat([sound(stars)])
        root.visible = true
        grow.restart()
    }
    function stopTrophy() {
        grow.stop()
        player.sounds = []
        player.stop()
        root.visible = false
    }

    CvMouseFilter {}
    Rectangle {
        anchors.fill: parent
        color: "#66000000"
    }
    Item {
        id: content
        anchors.centerIn: parent
        width: 540 * Zoom
        height: 420 * Zoom
        Row {
            objectName: "trophyStars"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10 * Zoom
            Repeater {
                model: root.stars >= 1 && root.stars <= 3 ? 3 : 0
                Image {
                    width: 100 * Zoom
                    height: 100 * Zoom
                    // 1 lights the middle star, 2 the outer two, 3 all three.
                    opacity: root.stars === 3 || (root.stars === 1 && index === 1)
                             || (root.stars === 2 && index !== 1) ? 1 : 0
                    source: OutlineUrl + "Preview/star.png"
                }
            }
        }
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 140 * Zoom
            width: 540 * Zoom
            height: 240 * Zoom
            source: OutlineUrl + root.picture(root.stars)
        }
    }
    ParallelAnimation {
        id: grow
        NumberAnimation { target: content; property: "scale"; from: 0; to: 1; duration: 500 }
        NumberAnimation { target: content; property: "opacity"; from: 0; to: 1; duration: 500 }
        onFinished: player.start(player.sounds)
    }
    OutlineSoundQueue {
        id: player
        objectName: "trophyPlayer"
        logName: "OutlineReviewTrophy_player"
        property var sounds: []
        onFinished: {
            sounds = []
            if (root.visible) {
                root.visible = false
                root.signalTrophyFinished()
            }
        }
    }
}
