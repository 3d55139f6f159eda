import QtQuick 2.12
import QtTest 1.2
import "qrc:/qml/base"

Item {
    id: top
    width: 800
    height: 600

    Component {
        id: stackComponent
        VdStackView {
            width: 200
            height: 100
            Rectangle { color: "red" }
            Rectangle { color: "green" }
            Rectangle { color: "blue" }
        }
    }
    Component {
        id: wheelComponent
        VdWheelList { model: ["一", "二", "三"] }
    }
    Component {
        id: gridComponent
        VdGridView {
            width: 300
            height: 100
            cellWidth: 100
            cellHeight: 100
            moveableItemDelegate: Rectangle {
                color: "#" + (index * 40 + 40).toString(16) + "4080"
                Text { text: modelData.display }
            }
        }
    }

    TestCase {
        name: "Views"
        when: windowShown

        function test_stackStart() {
            var stack = createTemporaryObject(stackComponent, top)
            compare(stack.pageCount, 3)
            compare(stack.currentIndex, 0)
            verify(stack.children[0].visible)
            verify(!stack.children[1].visible)
            compare(stack.children[1].width, 200)
        }

        function test_stackSamePageDoesNothing() {
            var stack = createTemporaryObject(stackComponent, top)
            stack.currentIndex = 0
            verify(!stack.animateTransition.running)
            compare(stack.exitItem, null)
        }

        function test_stackQuickChangesCompleteFirst() {
            var stack = createTemporaryObject(stackComponent, top)
            var pages = stack.children
            stack.currentIndex = 1
            verify(stack.animateTransition.running)
            stack.currentIndex = 2
            // The first change ended at once: page 0 hidden, page 1 leaving.
            verify(!pages[0].visible)
            compare(stack.exitItem, pages[1])
            compare(stack.enterItem, pages[2])
            tryVerify(function() { return !pages[1].visible }, 2000)
            compare(pages[2].opacity, 1)
        }

        function test_stackSlide() {
            var stack = createTemporaryObject(stackComponent, top, { animate: false })
            stack.animateTransition = stack.slideTransition
            var pages = stack.children
            stack.currentIndex = 2
            compare(pages[2].x, 0)
            verify(!pages[0].visible)
            stack.animate = true
            stack.currentIndex = 1
            wait(100)
            // Back: the entering page comes from the left.
            verify(pages[1].x < 0, "x " + pages[1].x)
            tryVerify(function() { return !pages[2].visible }, 2000)
        }

        function test_stackClear() {
            var stack = createTemporaryObject(stackComponent, top)
            stack.clear()
            compare(stack.pageCount, 0)
        }

        function test_wheel() {
            var wheel = createTemporaryObject(wheelComponent, top)
            compare(wheel.listY, 30)
            wheel.movePrev()
            compare(wheel.currentIndex, 0)
            wheel.moveNext()
            wheel.moveNext()
            compare(wheel.currentIndex, 2)
            wheel.moveNext()
            compare(wheel.currentIndex, 2)
            tryCompare(wheel, "listY", -30, 2000)
            wheel.reset()
            compare(wheel.currentIndex, 0)
            compare(wheel.listY, 30)
        }

        function test_gridDragMoves() {
            var model = TestHelper.moveableModel(3, [])
            var grid = createTemporaryObject(gridComponent, top, { moveableViewModel: model })
            var moved = []
            grid.itemMoved.connect(function(items) { moved.push(items) })
            compare(grid.count, 3)
            mousePress(grid, 50, 50)
            mouseMove(grid, 60, 50)
            mouseMove(grid, 150, 50)
            mouseRelease(grid, 150, 50)
            verify(grid.itemsIndexHasChanged)
            compare(model.data(model.index(0, 0)), "item 1")
            compare(model.data(model.index(1, 0)), "item 0")
            compare(moved.length, 1)
            compare(moved[0].length, 0)
        }

        function test_gridFixedCellDoesNotMove() {
            var model = TestHelper.moveableModel(3, [1])
            var grid = createTemporaryObject(gridComponent, top, { moveableViewModel: model })
            mousePress(grid, 50, 50)
            mouseMove(grid, 60, 50)
            mouseMove(grid, 150, 50)
            mouseRelease(grid, 150, 50)
            verify(!grid.itemsIndexHasChanged)
            compare(model.data(model.index(0, 0)), "item 0")
        }

        function test_gridSignals() {
            var model = TestHelper.moveableModel(3, [])
            var grid = createTemporaryObject(gridComponent, top, { moveableViewModel: model })
            var seen = []
            grid.itemClicked.connect(function(i) { seen.push("click " + i) })
            grid.contextMenu.connect(function(i) { seen.push("menu " + i) })
            grid.itemDoubleClicked.connect(function(i) { seen.push("double " + i) })
            mouseClick(grid, 250, 50)
            mouseClick(grid, 150, 50, Qt.RightButton)
            mouseDoubleClickSequence(grid, 50, 50)
            verify(seen.indexOf("click 2") >= 0, JSON.stringify(seen))
            verify(seen.indexOf("menu 1") >= 0, JSON.stringify(seen))
            verify(seen.indexOf("double 0") >= 0, JSON.stringify(seen))
        }
    }
}
