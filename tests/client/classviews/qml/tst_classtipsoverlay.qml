import QtQuick 2.12
import QtTest 1.2
import "qrc:/qml/ClassTipsView"
import ClassViewStubs 1.0

// The lobby's class tip overlay on the class manager's tip signals.
Item {
    id: top
    width: 1440
    height: 810

    QtObject {
        id: classMgr
        signal signalShowTips(string tips, var course, bool autoEnter)
        signal signalUpdateTips(string tips)
        signal signalHideTips()
    }

    StubDoorKeeper {
        id: keeperStub
    }

    Component {
        id: overlayComponent
        ClassTipsView {
            classManager: classMgr
            doorKeeper: keeperStub
        }
    }

    property var course: ({ "course_id": "cls-1001", "course_type": 1, "level": 2, "unit": 3, "real_unit": 9,
                            "lesson": 4, "class_start_time": 1767255000000, "topic": "Colours",
                            "certificate": true })

    TestCase {
        name: "ClassTipsOverlay"
        when: windowShown

        function init() { keeperStub.clearCalls() }

        function child(item, name) {
            if (item.objectName === name)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = child(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_autoEnterWhileTheOutlineShows() {
            var overlay = createTemporaryObject(overlayComponent, top, { outlinePageVisible: true })
            verify(!overlay.visible)
            classMgr.signalShowTips("soon", course, true)
            verify(overlay.visible)
            verify(child(overlay, "banner").visible)
            verify(!child(overlay, "tipBox").visible)
            wait(2500)
            compare(keeperStub.callNames().length, 0)
            tryVerify(function() { return keeperStub.callNames().length === 1 }, 1500)
            // "real_unit" as the unit; not a preview.
            compare(keeperStub.lastCall("JoinCourse"), ["cls-1001", 1, 2, 9, 4, 1767255000000, "Colours", true, false])
            verify(!overlay.visible)
        }

        function test_elsewhereTheBoxWaitsForAClick() {
            var overlay = createTemporaryObject(overlayComponent, top, { outlinePageVisible: false })
            classMgr.signalShowTips("课程将在10分钟内开始", course, true)
            verify(child(overlay, "tipBox").visible)
            verify(!child(overlay, "banner").visible)
            compare(child(overlay, "tipsText").text, "课程将在10分钟内开始")
            wait(3500)
            compare(keeperStub.callNames().length, 0)
            classMgr.signalUpdateTips("课程将在9分钟内开始")
            compare(child(overlay, "tipsText").text, "课程将在9分钟内开始")
            var shot = grabImage(top)
            shot.save(ShotFolder + "/lobby_classtips_overlay.png")
            var enter = child(overlay, "enterButton")
            var box = child(overlay, "tipBox")
            // The button sits on the card's middle, the close button on the card.
            compare(enter.mapToItem(box, enter.width / 2, 0).x, box.width / 2)
            var close = child(overlay, "closeButton")
            var corner = close.mapToItem(box, 0, 0)
            verify(corner.x >= 0 && corner.y >= 0, "close button on the card")
            verify(corner.x + close.width <= box.width && corner.y + close.height <= box.height,
                   "close button on the card")
            verify(corner.x > box.width * 0.8 && corner.y < box.height * 0.2, "close button in the top right")
            mouseClick(enter, enter.width / 2, enter.height / 2)
            compare(keeperStub.callNames().length, 1)
            verify(!overlay.visible)
        }

        function test_closeOnlyHides() {
            var overlay = createTemporaryObject(overlayComponent, top, { outlinePageVisible: false })
            classMgr.signalShowTips("tip", course, false)
            var close = child(overlay, "closeButton")
            mouseClick(close, close.width / 2, close.height / 2)
            verify(!overlay.visible)
            wait(200)
            compare(keeperStub.callNames().length, 0)
        }

        function test_hideForgetsTheClass() {
            var overlay = createTemporaryObject(overlayComponent, top, { outlinePageVisible: true })
            classMgr.signalShowTips("tip", course, true)
            classMgr.signalHideTips()
            verify(!overlay.visible)
            compare(overlay.currentCourse, null)
            wait(3500)
            compare(keeperStub.callNames().length, 0)
            // An update while hidden changes nothing.
            classMgr.signalUpdateTips("late")
            verify(!overlay.visible)
        }
    }
}
