import QtQuick 2.12

// The once-a-second tick of a card's clock, the first one at the start.
// While the lobby steps a moving picture (the AI entry, 20 steps a second), a
// due tick waits for the picture's next step, at most one step away, so that
// the card's new text and the picture's next frame are drawn in one frame
// instead of two.
Item {
    id: clock
    property alias running: timer.running
    property bool due: false
    // The lobby view (MainWindow.qml) when the card lies inside it.
    readonly property var lobby: typeof mainWindow !== "undefined" && mainWindow
                                 && typeof mainWindow.stepping === "boolean" ? mainWindow : null

    signal tick()

    function stop() {
        timer.stop()
        due = false
    }
    function fire() {
        if (lobby && lobby.stepping) {
            due = true
            return
        }
        due = false
        tick()
    }
    function fireDue() {
        if (!due)
            return
        due = false
        tick()
    }

    Timer {
        id: timer
        interval: 1000
        repeat: true
        running: true
        triggeredOnStart: true
        onTriggered: clock.fire()
    }

    Connections {
        target: clock.lobby
        ignoreUnknownSignals: true
        function onStepped() { clock.fireDue() }
        function onSteppingChanged() {
            if (!clock.lobby.stepping)
                clock.fireDue()
        }
    }
}
