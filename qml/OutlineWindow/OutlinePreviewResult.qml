import QtQuick 2.12
import "../base"

// The preview's result: the stars of the recent average score, the texts of
// the items and the whole lesson's audio.
Item {
    id: root
    objectName: "previewResult"
    anchors.fill: parent
    property int stars: 0
    property string texts: ""
    property string audio: ""
    signal again()
    signal done()
    // The lesson audio failed; the page shows its error box.
    signal playerError()

    Connections {
        target: OutlineWindow
        function onSignalPause() {
            player.pause()
        }
    }

    Image {
        anchors.centerIn: parent
        width: 1200 * Zoom
        height: 720 * Zoom
        source: OutlineUrl + "Preview/panel.png"
        Row {
            objectName: "resultStars"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 40 * Zoom
            spacing: 24 * Zoom
            Repeater {
                model: root.stars
                Image {
                    width: 110 * Zoom
                    height: 110 * Zoom
                    source: OutlineUrl + "Preview/star.png"
                }
            }
        }
        VdText {
            objectName: "resultTexts"
            fontIndex: "Outline_7e482522#" + Zoom
            anchors.horizontalCenter: parent.horizontalCenter
            y: 170 * Zoom
            width: parent.width - 200 * Zoom
            height: 350 * Zoom
            clip: true
            horizontalAlignment: Text.AlignHCenter
            lineHeight: 0.95
            text: root.texts
        }
        Image {
            objectName: "playButton"
            x: 120 * Zoom
            y: 540 * Zoom
            width: 64 * Zoom
            height: 64 * Zoom
            source: OutlineUrl + (player.playbackState === 1 ? "play_run.png" : "play_stop.png")
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (player.playbackState === 1) {
                        player.stop()
                    } else {
                        player.source = root.audio
                        player.play()
                    }
                }
            }
        }
        Rectangle {
            x: 210 * Zoom
            y: 568 * Zoom
            width: 860 * Zoom
            height: 8 * Zoom
            radius: height / 2
            color: "#e8c9a0"
            Rectangle {
                width: player.duration > 0 ? parent.width * player.position / player.duration : 0
                height: parent.height
                radius: height / 2
                color: "#ec7b3a"
            }
            MouseArea {
                anchors.fill: parent
                anchors.margins: -12 * Zoom
                onClicked: if (player.duration > 0) player.seek(player.duration * mouse.x / width)
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 30 * Zoom
            spacing: 60 * Zoom
            Image {
                objectName: "againButton"
                width: 240 * Zoom
                height: 80 * Zoom
                source: OutlineUrl + "Preview/btn_course_prepare2.png"
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.again()
                }
            }
            Image {
                objectName: "okButton"
                width: 240 * Zoom
                height: 80 * Zoom
                source: OutlineUrl + "Preview/btn_ok.png"
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.done()
                }
            }
        }
    }

    CvUnLockMediaPlayer {
        id: player
        objectName: "resultAudio"
        onSignalError: {
            outline.logMediaError("OutlinePreviewResult_player", error, errorString)
            root.playerError()
        }
    }
}
