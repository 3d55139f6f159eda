import QtQuick 2.12
import QtQuick.Window 2.12
import QtTest 1.2
import "qrc:/qml/base"
import "qrc:/qml/base/api.js" as Api

Item {
    id: top
    width: 400
    height: 300

    Component { id: textComponent; VdText { text: "课程 Lesson" } }
    Component {
        id: tipButtonComponent
        VdButton {
            x: 50; y: 50; width: 80; height: 30
            toolTip: "提示"
            tooltipInterval: 300
        }
    }
    Component {
        id: textButtonComponent
        VdTextButton { x: 50; y: 150; text: "link"; toolTip: "文字提示" }
    }

    TestCase {
        name: "Conventions"
        when: windowShown

        function tipShown(item) {
            var w = item.tooltipItem.Window.window
            return w !== null && w.visible && item.tooltipItem.visible
        }

        function test_fontByName() {
            var text = createTemporaryObject(textComponent, top, { fontIndex: "NewUi_7e482520" })
            verify(Qt.colorEqual(text.color, "#7e4825"))
            compare(text.font.pixelSize, 20)
            compare(text.font.family, "Microsoft YaHei")
            compare(text.opacity, 1)
        }

        function test_unknownNameChangesNothing() {
            var text = createTemporaryObject(textComponent, top, { color: "#123456" })
            text.font.pixelSize = 13
            text.fontIndex = "NoSuch_font"
            verify(Qt.colorEqual(text.color, "#123456"))
            compare(text.font.pixelSize, 13)
            text.fontIndex = ""
            verify(Qt.colorEqual(text.color, "#123456"))
        }

        function test_missingFontTable() {
            compare(Api.lookupFont(undefined, "NewUi_7e482520"), null)
            compare(Api.lookupFont(null, "NewUi_7e482520"), null)
            compare(Api.lookupFont({}, "NewUi_7e482520"), null)
        }

        function test_hashSuffixLooksUpAgain() {
            var text = createTemporaryObject(textComponent, top, { fontIndex: "NewUi_7e482520#1" })
            verify(Qt.colorEqual(text.color, "#7e4825"))
            text.color = "#000000"
            text.fontIndex = "NewUi_7e482520#1.5"
            verify(Qt.colorEqual(text.color, "#7e4825"))
        }

        function test_fontInfoRecord() {
            var text = createTemporaryObject(textComponent, top)
            text.fontInfo = VdApi.VdFont("SimSun", "#00ff00", 17, true)
            verify(Qt.colorEqual(text.color, "#00ff00"))
            compare(text.font.pixelSize, 17)
            compare(text.font.bold, true)
            text.fontIndex = "Outline_5b362734b"
            compare(text.font.bold, true)
            compare(text.font.pixelSize, 34)
        }

        function test_tooltipAfterInterval() {
            var button = createTemporaryObject(tipButtonComponent, top)
            mouseMove(top, 5, 5)
            var start = Date.now()
            mouseMove(button, 20, 10)
            wait(150)
            if (Date.now() - start < 300)
                verify(!tipShown(button), "shown before its interval")
            tryVerify(function() { return tipShown(button) }, 3000)
            mouseMove(top, 5, 5)
            tryVerify(function() { return !tipShown(button) }, 3000)
        }

        // The two-argument registration: the manager's default 1000 ms.
        function test_textButtonRegistration() {
            var button = createTemporaryObject(textButtonComponent, top)
            mouseMove(top, 5, 5)
            var start = Date.now()
            mouseMove(button, 5, 5)
            wait(600)
            if (Date.now() - start < 1000)
                verify(!tipShown(button), "shown before 1000 ms")
            tryVerify(function() { return tipShown(button) }, 3000)
            mouseMove(top, 5, 5)
        }

        function test_getKeyText_data() {
            return [
                { tag: "Enter", key: Qt.Key_Enter, name: "Enter" },
                { tag: "Escape", key: Qt.Key_Escape, name: "Escape" },
                { tag: "PageUp", key: Qt.Key_PageUp, name: "PageUp" },
                { tag: "F5", key: Qt.Key_F5, name: "F5" },
                { tag: "Space wins over Any", key: Qt.Key_Space, name: "Space" },
                { tag: "Cancel, the last", key: Qt.Key_Cancel, name: "Cancel" },
                { tag: "not a key", key: 0x12345, name: "" },
                { tag: "zero", key: 0, name: "" },
            ]
        }
        function test_getKeyText(data) {
            compare(Api.getKeyText(data.key), data.name)
        }
    }
}
