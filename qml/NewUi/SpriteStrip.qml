import QtQuick 2.12

// A frame of a horizontal sprite strip, stepped by a timer while the item is
// visible and `running`. A timer that moves to the next frame makes the window
// draw only when the frame changes, where a running sprite animation would
// keep it drawing all the time.
Item {
    id: sprite
    property real zoom: 1
    property string source: ""
    property int frameCount: 1
    property int frameWidth: 0
    property int frameHeight: 0
    property int frameRate: 20
    property bool running: true
    property int frame: 0
    readonly property bool stepping: stepper.running

    // After each step: what else changes on the step is drawn in its frame.
    signal stepped()

    width: frameWidth * zoom
    height: frameHeight * zoom
    clip: true

    Image {
        x: -sprite.frame * sprite.width
        width: sprite.frameCount * sprite.width
        height: sprite.height
        source: sprite.source
    }

    Timer {
        id: stepper
        interval: Math.max(1, Math.round(1000 / sprite.frameRate))
        repeat: true
        running: sprite.running && sprite.visible && sprite.frameCount > 1
        onTriggered: {
            sprite.frame = (sprite.frame + 1) % sprite.frameCount
            sprite.stepped()
        }
    }
}
