import QtQuick 2.12
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "api.js" as Api

// An editor for one global hot key: shows the combination pressed and tests
// whether it can be registered.
FocusScope {
    id: root
    property string text: placeholderHotKey
    property alias readOnly: field.readOnly
    property alias font: field.font
    property alias textColor: field.textColor
    property alias textField: field
    property string backgroundImage: ""
    property int bkborderLeft: 3
    property int bkborderTop: 3
    property int bkborderRight: 3
    property int bkborderBottom: 3
    property string fontIndex: ""
    property bool disableInputMethod: false

    property string placeholderHotKey: "无"
    property bool skipWinButtom: true
    property string default_function_key: "Ctrl+Alt"
    property int maxHotkeyNum: 5
    property bool registerTestSuccess: true
    property bool keyCombinationOnly: true

    signal tooManyHotkeys()
    signal hotkeyConflictedWithSystem()
    signal notKeyCombination()
    signal onlyOneFunkey()

    // What the last key press collected.
    property bool __collected: false
    property string __keyName: ""
    property bool __internalSet: false

    readonly property int stateIndex: field.activeFocus ? 2 : (mouse.containsMouse ? 1 : (!enabled ? 3 : 0))

    implicitWidth: 200
    implicitHeight: 30

    function updateInputMethod() {
        if (typeof VdApi !== "undefined" && VdApi)
            VdApi.disableInputMethod(field, root.disableInputMethod)
    }

    function setOwnText(value) {
        __internalSet = true
        root.text = value
        __internalSet = false
    }

    function keyPressed(event) {
        var modifiers = Api.hotkeyModifiers(event.key, event.modifiers)
        var name = Api.hotkeyKeyName(event.key, event.modifiers)
        var shown
        __collected = true
        __keyName = name
        if (skipWinButtom && modifiers.indexOf("Win") >= 0) {
            shown = placeholderHotKey
        } else if (keyCombinationOnly) {
            if (modifiers.length === 0)
                shown = Api.isLetterKey(event.key) ? default_function_key + "+" + name : placeholderHotKey
            else
                shown = modifiers.join("+") + "+" + name
        } else {
            if (name !== "")
                modifiers.push(name)
            shown = modifiers.join("+")
        }
        field.text = shown === "" ? placeholderHotKey : shown
    }

    function check() {
        if (!__collected)
            return
        __collected = false
        if (field.text === placeholderHotKey) {
            registerTestSuccess = true
            setOwnText(placeholderHotKey)
            return
        }
        if (__keyName === "") {
            field.text = placeholderHotKey
            setOwnText(placeholderHotKey)
        }
        if (VdApi.isTooManyHotkeys(field.text, maxHotkeyNum)) {
            tooManyHotkeys()
            field.text = placeholderHotKey
            setOwnText(placeholderHotKey)
            return
        }
        if (field.text === "Ctrl+Alt" || field.text === "Ctrl+Shift" || !VdApi.hotkeyRegisterTest(field.text)) {
            hotkeyConflictedWithSystem()
            registerTestSuccess = false
            field.text = placeholderHotKey
            setOwnText(placeholderHotKey)
            return
        }
        registerTestSuccess = true
        setOwnText(field.text)
    }

    onTextChanged: {
        if (__internalSet)
            return
        if (text === "") {
            text = placeholderHotKey
            return
        }
        field.text = text
        if (text === placeholderHotKey) {
            registerTestSuccess = true
            return
        }
        if (VdApi.isTooManyHotkeys(text, maxHotkeyNum))
            tooManyHotkeys()
        else if (VdApi.hotkeyRegisterTest(text))
            registerTestSuccess = true
        else {
            registerTestSuccess = false
            hotkeyConflictedWithSystem()
        }
    }

    BorderImage {
        anchors.fill: parent
        source: root.backgroundImage === "" ? "" : root.backgroundImage + "/4," + root.stateIndex
        border.left: root.bkborderLeft
        border.top: root.bkborderTop
        border.right: root.bkborderRight
        border.bottom: root.bkborderBottom
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
    TextField {
        id: field
        anchors.fill: parent
        focus: true
        text: root.text
        style: TextFieldStyle {
            padding.left: 9
            background: Item {}
        }
        menu: null
        Keys.onPressed: {
            event.accepted = true
            if (!event.isAutoRepeat && !field.readOnly)
                root.keyPressed(event)
        }
        Keys.onReleased: {
            event.accepted = true
            if (!event.isAutoRepeat && !field.readOnly)
                root.check()
        }
        onActiveFocusChanged: {
            if (!activeFocus)
                root.check()
        }
        onVisibleChanged: root.updateInputMethod()
        Component.onCompleted: root.updateInputMethod()
    }
    onVisibleChanged: updateInputMethod()

    function applyFonts() {
        var info = Api.lookupFont(typeof FontConfig === "undefined" ? null : FontConfig, fontIndex)
        if (info) {
            field.textColor = info.color
            Api.setFontInfo(field.font, info)
            field.opacity = info.alpha
        }
    }
    onFontIndexChanged: applyFonts()
    Component.onCompleted: applyFonts()
}
