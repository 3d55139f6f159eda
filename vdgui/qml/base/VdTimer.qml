import QtQuick 2.12

// A timer measured by the wall clock: it ticks every 10 ms and fires on the
// first tick at or after interval ms since its start or its last firing, so
// a held-up event loop makes it fire once, not once per missed interval.
Item {
    id: root
    property int interval: 1000
    property bool repeat: false
    property alias running: ticker.running
    property bool triggeredOnStart: false
    // Wall-clock time of the start or the last firing; 0 fires on the first tick.
    property double __startTime: 0

    signal triggered()

    function start() {
        __startTime = triggeredOnStart ? 0 : Date.now()
        ticker.start()
    }
    function restart() {
        __startTime = triggeredOnStart ? 0 : Date.now()
        ticker.restart()
    }
    function stop() {
        ticker.stop()
    }

    Timer {
        id: ticker
        interval: 10
        repeat: true
        onTriggered: {
            var now = Date.now()
            if (now - root.__startTime < root.interval)
                return
            root.__startTime = now
            // Stopped before the signal, so that a handler may start it again.
            if (!root.repeat)
                ticker.stop()
            root.triggered()
        }
    }
}
