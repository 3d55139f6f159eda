import QtQuick 2.12
import QtTest 1.2
import "qrc:/qml/base"

Item {
    id: top
    width: 600
    height: 400

    Component { id: draggableComponent; VdDraggableProgressBar { x: 10; y: 10 } }
    Component { id: barComponent; VdProgressBar { x: 10; y: 100; width: 200; height: 20 } }
    SignalSpy { id: changeSpy; signalName: "mouseChangeVal" }

    TestCase {
        name: "Progress"
        when: windowShown

        function test_draggableSize() {
            var bar = createTemporaryObject(draggableComponent, top)
            compare(bar.width, 110)
            compare(bar.height, 20)
        }

        function test_draggablePress_data() {
            return [
                { tag: "10", x: 10, value: 0 },
                { tag: "60", x: 60, value: 0.625 },
                { tag: "95", x: 95, value: 1 },
            ]
        }
        function test_draggablePress(data) {
            var bar = createTemporaryObject(draggableComponent, top)
            changeSpy.target = bar
            changeSpy.clear()
            mousePress(bar, data.x, 10)
            compare(bar.value, data.value)
            compare(changeSpy.count, 1)
            compare(bar.knobItem.x, data.value * 80 + 5)
            compare(bar.filledItem.width, data.value * 80 + 10)
            mouseRelease(bar, data.x, 10)
            compare(changeSpy.count, 2)
        }

        function test_draggableDrag() {
            var bar = createTemporaryObject(draggableComponent, top)
            mousePress(bar, 10, 10)
            mouseMove(bar, 60, 10)
            compare(bar.value, 0.625)
            mouseRelease(bar, 60, 10)
            mouseMove(bar, 95, 10)
            compare(bar.value, 0.625)
            mouseMove(bar, 96, 11)
            tryCompare(bar, "hoveredValue", 1)
        }

        function test_progressClick() {
            var bar = createTemporaryObject(barComponent, top, { value: 0.2 })
            mouseClick(bar, 150, 10)
            compare(bar.value, 0.2)
            bar.interactive = true
            mouseClick(bar, 150, 10)
            compare(bar.value, 0.75)
            compare(bar.indicatorItem.x, 0)
            compare(bar.indicatorItem.width, 150)
        }

        function test_progressReverse() {
            var bar = createTemporaryObject(barComponent, top, { value: 0.25, reverse: true })
            compare(bar.indicatorItem.x, 50)
            compare(bar.indicatorItem.width, 150)
        }
    }
}
