import QtQuick 2.12
import QtTest 1.2
import "qrc:/qml/base"
import "qrc:/qml/base/api.js" as Api

Item {
    id: top
    width: 400
    height: 300

    Component {
        id: buttonComponent
        VdButton {
            x: 20
            y: 20
            width: 0
            height: 0
            buttonImage: TestImages + "button.png"
        }
    }
    Component {
        id: checkComponent
        VdCheckBox {
            x: 20
            y: 100
        }
    }
    SignalSpy { id: pressedSpy; signalName: "mousePressed" }

    TestCase {
        name: "Buttons"
        when: windowShown

        function init() {
            TestHelper.clear()
        }

        function pixelAt(item, x, y) {
            var image = grabImage(item)
            return image.pixel(x, y)
        }

        function test_sizeFromImage() {
            var button = createTemporaryObject(buttonComponent, top)
            tryCompare(button, "width", 60)
            compare(button.height, 30)
        }

        function test_hoverAndPressSlices() {
            var name = TestHelper.freshCopy("button.png")
            var button = createTemporaryObject(buttonComponent, top, { buttonImage: TestImages + name })
            tryCompare(button, "width", 60)
            verify(TestHelper.requested(name + "/4,0"))
            compare(pixelAt(button, 30, 15), Qt.rgba(1, 0, 0, 1))
            mouseMove(button, 30, 15)
            tryVerify(function() { return TestHelper.requested(name + "/4,1") })
            tryVerify(function() { return Qt.colorEqual(pixelAt(button, 30, 15), "#00ff00") })
            mousePress(button, 30, 15)
            tryVerify(function() { return TestHelper.requested(name + "/4,2") })
            tryVerify(function() { return Qt.colorEqual(pixelAt(button, 30, 15), "#0000ff") })
            mouseRelease(button, 30, 15)
            button.enabled = false
            tryVerify(function() { return TestHelper.requested(name + "/4,3") })
        }

        function test_statePrecedence_data() {
            return [
                { tag: "idle", pressed: false, hovered: false, enabled: true, expect: 0 },
                { tag: "hovered", pressed: false, hovered: true, enabled: true, expect: 1 },
                { tag: "pressed over hovered", pressed: true, hovered: true, enabled: true, expect: 2 },
                { tag: "disabled", pressed: false, hovered: false, enabled: false, expect: 3 },
            ]
        }
        function test_statePrecedence(data) {
            var button = createTemporaryObject(buttonComponent, top)
            tryCompare(button, "width", 60)
            button.enabled = data.enabled
            if (data.hovered)
                mouseMove(button, 10, 10)
            if (data.pressed)
                mousePress(button, 10, 10)
            tryCompare(button, "stateIndex", data.expect)
            if (data.pressed)
                mouseRelease(button, 10, 10)
        }

        function test_singleState() {
            var button = createTemporaryObject(buttonComponent, top, { singleState: true })
            tryCompare(button, "width", 60)
            compare(button.height, 120)
            mouseMove(button, 30, 15)
            mousePress(button, 30, 15)
            mouseRelease(button, 30, 15)
            verify(!TestHelper.requested("/4,1"))
            verify(!TestHelper.requested("/4,2"))
        }

        function test_emptyImageRequestsNothing() {
            var button = createTemporaryObject(buttonComponent, top, { buttonImage: "", width: 50, height: 20 })
            mouseMove(button, 10, 10)
            wait(50)
            compare(TestHelper.ids().length, 0)
        }

        function test_repeatSchedule_data() {
            return [
                { tag: "first", n: 0, delay: 500 }, { tag: "second", n: 1, delay: 450 },
                { tag: "third", n: 2, delay: 400 }, { tag: "fourth", n: 3, delay: 350 },
                { tag: "fifth", n: 4, delay: 300 }, { tag: "floor", n: 8, delay: 100 },
                { tag: "held long", n: 30, delay: 100 },
            ]
        }
        function test_repeatSchedule(data) {
            var button = createTemporaryObject(buttonComponent, top)
            compare(button.repeatInterval(data.n), data.delay)
        }

        // 0, 500, 950, 1350, 1700, 2000 ms: six signals in a 2.1 s hold,
        // give or take one on a busy machine.
        function test_heldPressRepeats() {
            var button = createTemporaryObject(buttonComponent, top, { triggerPressedByTimer: true })
            tryCompare(button, "width", 60)
            pressedSpy.clear()
            pressedSpy.target = button
            mousePress(button, 30, 15)
            compare(pressedSpy.count, 1)
            wait(2100)
            mouseRelease(button, 30, 15)
            verify(pressedSpy.count >= 5 && pressedSpy.count <= 6, "count " + pressedSpy.count)
            var count = pressedSpy.count
            wait(600)
            compare(pressedSpy.count, count)
        }

        function test_checkBoxSlices_data() {
            return [
                { tag: "one image, checked, idle", image2: "", press: false, second: false, slice: "/8,4" },
                { tag: "one image, checked, pressed", image2: "", press: true, second: false, slice: "/8,6" },
                { tag: "two images, checked, idle", image2: "check4b.png", press: false, second: true, slice: "/4,0" },
                { tag: "two images, checked, pressed", image2: "check4b.png", press: true, second: true, slice: "/4,2" },
            ]
        }
        function test_checkBoxSlices(data) {
            var image = TestHelper.freshCopy(data.image2 === "" ? "check8.png" : "check4a.png")
            var image2 = data.image2 === "" ? "" : TestHelper.freshCopy(data.image2)
            var box = createTemporaryObject(checkComponent, top, {
                buttonImage: TestImages + image,
                buttonImage2: image2 === "" ? "" : TestImages + image2,
                checked: true
            })
            tryCompare(box.boxItem, "status", Image.Ready)
            var expect = (data.second ? image2 : image) + data.slice
            if (data.press)
                mousePress(box, 8, 8)
            tryVerify(function() { return TestHelper.requested(expect) }, 2000, expect)
            if (data.press)
                mouseRelease(box, 8, 8)
        }

        function test_checkBoxToggled() {
            var box = createTemporaryObject(checkComponent, top, { buttonImage: TestImages + "check8.png" })
            tryCompare(box.boxItem, "status", Image.Ready)
            var seen = []
            box.toggled.connect(function(c) { seen.push(c) })
            mouseClick(box, 8, 8)
            compare(box.checked, true)
            mouseClick(box, 8, 8)
            compare(seen, [true, false])
        }
    }
}
