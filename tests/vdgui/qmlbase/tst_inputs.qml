import QtQuick 2.12
import QtQuick.Controls 1.4
import QtTest 1.2
import "qrc:/qml/base"
import "qrc:/qml/base/api.js" as Api

Item {
    id: top
    width: 600
    height: 400

    Component { id: editComponent; VdEdit { x: 10; y: 10; width: 200; height: 30 } }
    Component { id: hotKeyComponent; VdHotKeyEdit { x: 10; y: 60; width: 200; height: 30 } }
    Component { id: multiComponent; VdMultiEdit { x: 10; y: 110; width: 300; height: 120 } }
    Component {
        id: tipComponent
        VdCustomToolTip { font.family: "SimSun"; font.pixelSize: 12 }
    }
    SignalSpy { id: spy }

    TestCase {
        name: "Inputs"
        when: windowShown

        function watch(target, name) {
            spy.target = null
            spy.signalName = name
            spy.target = target
            spy.clear()
        }

        function focused(item) {
            item.forceActiveFocus()
            tryVerify(function() { return item.textField.activeFocus })
        }

        function test_hotkeyMode_data() {
            return [
                { tag: "Ctrl alone", key: Qt.Key_Control, mods: Qt.NoModifier, signal: "onlyOneFunkey", success: true },
                { tag: "Shift with Ctrl", key: Qt.Key_Shift, mods: Qt.ControlModifier, signal: "hotkeyConflictedWithSystem", success: false },
                { tag: "Alt with Ctrl", key: Qt.Key_Alt, mods: Qt.ControlModifier, signal: "hotkeyConflictedWithSystem", success: false },
            ]
        }
        function test_hotkeyMode(data) {
            var edit = createTemporaryObject(editComponent, top, { hotkeyMode: true })
            focused(edit)
            watch(edit, data.signal)
            keyPress(data.key, data.mods)
            keyRelease(data.key, data.mods)
            compare(spy.count, 1)
            compare(edit.registerTestSuccess, data.success)
        }

        function test_hotkeyModeRegistrationTest() {
            var edit = createTemporaryObject(editComponent, top, { hotkeyMode: true })
            focused(edit)
            keyPress(Qt.Key_Z, Qt.ShiftModifier)
            keyRelease(Qt.Key_Z, Qt.ShiftModifier)
            compare(edit.sequenceText, "Shift+Z")
            compare(edit.registerTestSuccess, true)
            compare(edit.text, "Shift+Z")
        }

        function test_hotkeyModeCombinationOnly() {
            var edit = createTemporaryObject(editComponent, top, { hotkeyMode: true, keyCombinationOnly: true })
            focused(edit)
            watch(edit, "notKeyCombination")
            keyClick(Qt.Key_F5)
            compare(spy.count, 1)
            keyClick(Qt.Key_K)
            compare(edit.sequenceText, "Ctrl+Alt+K")
        }

        function test_hotKeyEdit_data() {
            return [
                { tag: "letter alone", key: Qt.Key_A, mods: Qt.NoModifier, shown: "Ctrl+Alt+A" },
                { tag: "F5 alone", key: Qt.Key_F5, mods: Qt.NoModifier, shown: "无" },
                { tag: "with Win (meta)", key: Qt.Key_A, mods: Qt.ControlModifier | Qt.MetaModifier, shown: "无" },
                { tag: "Win key itself", key: Qt.Key_Super_L, mods: Qt.ControlModifier, shown: "无" },
                { tag: "Ctrl+Shift+F2", key: Qt.Key_F2, mods: Qt.ControlModifier | Qt.ShiftModifier, shown: "Ctrl+Shift+F2" },
                { tag: "shifted symbol", key: Qt.Key_Exclam, mods: Qt.ControlModifier | Qt.ShiftModifier, shown: "Ctrl+Shift+1" },
                { tag: "keypad digit", key: Qt.Key_5, mods: Qt.ControlModifier | Qt.KeypadModifier, shown: "Ctrl+Numpad_5" },
            ]
        }
        function test_hotKeyEdit(data) {
            var edit = createTemporaryObject(hotKeyComponent, top)
            focused(edit)
            keyPress(data.key, data.mods)
            compare(edit.textField.text, data.shown)
            keyRelease(data.key, data.mods)
            compare(edit.text, data.shown)
        }

        function test_hotKeyEditModifiersAlone() {
            var edit = createTemporaryObject(hotKeyComponent, top)
            focused(edit)
            keyPress(Qt.Key_Control)
            compare(edit.textField.text, "Ctrl+")
            keyRelease(Qt.Key_Control)
            compare(edit.text, "无")
        }

        function test_hotKeyEditOutsideText() {
            var edit = createTemporaryObject(hotKeyComponent, top)
            edit.text = ""
            compare(edit.text, "无")
            compare(edit.textField.text, "无")
            watch(edit, "tooManyHotkeys")
            edit.maxHotkeyNum = 2
            edit.text = "Ctrl+Shift+Alt+F3"
            compare(spy.count, 1)
            compare(edit.textField.text, "Ctrl+Shift+Alt+F3")
        }

        function test_charInputed_data() {
            return [
                { tag: "letter", key: Qt.Key_A, count: 1 },
                { tag: "digit", key: Qt.Key_7, count: 1 },
                { tag: "space", key: Qt.Key_Space, count: 1 },
                { tag: "backspace", key: Qt.Key_Backspace, count: 1 },
                { tag: "delete", key: Qt.Key_Delete, count: 1 },
                { tag: "F1", key: Qt.Key_F1, count: 0 },
                { tag: "left", key: Qt.Key_Left, count: 0 },
            ]
        }
        function test_charInputed(data) {
            var edit = createTemporaryObject(editComponent, top)
            focused(edit)
            watch(edit, "charInputed")
            keyClick(data.key)
            compare(spy.count, data.count)
        }

        function test_passwordMode() {
            var edit = createTemporaryObject(editComponent, top, { text: "secret" })
            compare(edit.echoMode, TextInput.Normal)
            edit.passwordMode = true
            compare(edit.echoMode, TextInput.Password)
            edit.passwordMode = false
            compare(edit.echoMode, TextInput.Normal)
            compare(edit.text, "secret")
        }

        function test_placeholderOnlyWithoutFocusAndText() {
            var edit = createTemporaryObject(editComponent, top, { placeholderText: "手机号" })
            var hint = findChild(edit, "placeholder")
            verify(hint.visible)
            focused(edit)
            verify(!hint.visible)
            edit.textField.focus = false
            top.forceActiveFocus()
            edit.text = "1"
            verify(!hint.visible)
        }

        function test_multiEditRefuses201st() {
            var edit = createTemporaryObject(multiComponent, top)
            var text = ""
            for (var i = 0; i < 200; ++i)
                text += "a"
            edit.text = text
            edit.textEdit.forceActiveFocus()
            edit.cursorPosition = 100
            keyClick(Qt.Key_B)
            compare(edit.text.length, 200)
            compare(edit.text, text)
            compare(edit.cursorPosition, 100)
            keyClick(Qt.Key_Backspace)
            compare(edit.text.length, 199)
            keyClick(Qt.Key_C)
            compare(edit.text.length, 200)
            compare(edit.text.charAt(99), "c")
        }

        function test_customToolTipWidth_data() {
            return [
                { tag: "short", text: "短" },
                { tag: "long", text: "这是一段很长的提示文字，它比三百像素宽得多，所以要换行显示出来才行啊" },
            ]
        }
        function test_customToolTipWidth(data) {
            var tip = createTemporaryObject(tipComponent, top, { text: data.text })
            var measured = VdApi.getTextMetrics(tip.font.family, tip.font.pixelSize, data.text).width
            if (measured < tip.maxWidth) {
                compare(tip.width, measured + 24)
            } else {
                compare(tip.width, 300 + 24)
                verify(tip.textItem.lineCount > 1)
            }
            compare(tip.height, tip.textItem.height + 20)
        }
    }
}
