import QtQuick 2.12
import QtTest 1.2
import "qrc:/qml/base"

Item {
    id: top
    width: 400
    height: 300

    Component { id: timerComponent; VdTimer {} }
    Component { id: animateComponent; CvAnimateText { width: 200; height: 30 } }

    TestCase {
        name: "Timers"
        when: windowShown

        function firings(timer) {
            var times = []
            timer.triggered.connect(function() { times.push(Date.now()) })
            return times
        }

        function test_intervalNeverEarly() {
            var timer = createTemporaryObject(timerComponent, top, { interval: 1000, repeat: true })
            var times = firings(timer)
            var start = Date.now()
            timer.start()
            tryVerify(function() { return times.length >= 2 }, 5000)
            timer.stop()
            verify(times[0] - start >= 1000, "first after " + (times[0] - start))
            verify(times[1] - times[0] >= 1000, "repeat after " + (times[1] - times[0]))
        }

        function test_singleShotStops() {
            var timer = createTemporaryObject(timerComponent, top, { interval: 100 })
            var times = firings(timer)
            timer.start()
            tryVerify(function() { return times.length === 1 }, 2000)
            wait(300)
            compare(times.length, 1)
            compare(timer.running, false)
        }

        function test_triggeredOnStart() {
            var timer = createTemporaryObject(timerComponent, top, { interval: 5000, triggeredOnStart: true })
            var times = firings(timer)
            var start = Date.now()
            timer.start()
            tryVerify(function() { return times.length === 1 }, 1000)
            verify(times[0] - start < 1000)
        }

        function test_runningSetDirectlyFiresOnFirstTick() {
            var timer = createTemporaryObject(timerComponent, top, { interval: 5000 })
            var times = firings(timer)
            timer.running = true
            tryVerify(function() { return times.length === 1 }, 1000)
        }

        // Ticks held up by a busy event loop give one firing, not one per interval.
        function test_blockedLoopFiresOnce() {
            var timer = createTemporaryObject(timerComponent, top, { interval: 100, repeat: true })
            var times = firings(timer)
            timer.start()
            TestHelper.busyWait(650)
            wait(40)
            compare(times.length, 1)
            timer.stop()
        }

        function test_animateText() {
            var text = createTemporaryObject(animateComponent, top)
            var shown = []
            text.textChanged.connect(function() { shown.push(text.text) })
            var stopSpy = createTemporaryQmlObject("import QtQuick 2.12; import QtTest 1.2; SignalSpy { signalName: \"animateStop\" }", top)
            stopSpy.target = text
            var start = Date.now()
            text.hint_text = "hello"
            tryCompare(stopSpy, "count", 1, 2000)
            var elapsed = Date.now() - start
            compare(shown, ["h", "he", "hel", "hell", "hello"])
            compare(text.index, 0)
            // Six ticks of 15 ms.
            verify(elapsed >= 75, "typed in " + elapsed + " ms")
        }
    }
}
