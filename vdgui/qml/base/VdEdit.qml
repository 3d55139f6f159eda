import QtQuick 2.12
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "api.js" as Api

// A one-line text input with a four-state background image, a placeholder,
// a password mode and an optional hot-key mode.
FocusScope {
    id: root
    property alias text: field.text
    property alias echoMode: field.echoMode
    property alias validator: field.validator
    property alias maximumLength: field.maximumLength
    property alias readOnly: field.readOnly
    property alias selectByMouse: field.selectByMouse
    property alias inputMask: field.inputMask
    property alias cursorPosition: field.cursorPosition
    property alias font: field.font
    property alias textColor: field.textColor
    property alias horizontalAlignment: field.horizontalAlignment
    property alias inputMethodHints: field.inputMethodHints
    property alias acceptableInput: field.acceptableInput
    property alias selectedText: field.selectedText
    property alias textField: field

    property string backgroundImage: ""
    property int bkborderLeft: 3
    property int bkborderTop: 3
    property int bkborderRight: 3
    property int bkborderBottom: 3
    property string placeholderText: ""
    property color placeholderTextColor: "#666666"
    property string fontIndex: ""
    property string placeholderFontIndex: ""
    property bool passwordMode: false
    property bool disableInputMethod: false

    property bool hotkeyMode: false
    property string sequenceText: ""
    property bool registerTestSuccess: true
    property int maxHotkeyNum: 5
    property bool keyCombinationOnly: false

    signal charInputed(var event)
    signal editingFinished()
    signal tooManyHotkeys()
    signal hotkeyConflictedWithSystem()
    signal notKeyCombination()
    signal onlyOneFunkey()

    readonly property int stateIndex: field.activeFocus ? 2 : (mouse.containsMouse ? 1 : (!enabled ? 3 : 0))

    implicitWidth: 200
    implicitHeight: 30

    function updateInputMethod() {
        if (typeof VdApi !== "undefined" && VdApi)
            VdApi.disableInputMethod(field, root.disableInputMethod || field.echoMode === TextInput.Password)
    }

    // One key press of the hot-key mode: the sequence is built anew and checked.
    function hotkeyPressed(event) {
        var parts = Api.hotkeyModifiers(event.key, event.modifiers)
        var name = Api.hotkeyKeyName(event.key, event.modifiers)
        if (keyCombinationOnly && parts.length === 0 && Api.isLetterKey(event.key))
            parts = ["Ctrl", "Alt"]
        if (name !== "")
            parts.push(name)
        var sequence = parts.join("+")
        sequenceText = sequence
        registerTestSuccess = true
        if (sequence === "Ctrl+Shift" || sequence === "Ctrl+Alt") {
            registerTestSuccess = false
            hotkeyConflictedWithSystem()
        } else if (keyCombinationOnly && sequence.indexOf("+") < 0) {
            notKeyCombination()
        } else if (sequence === "Alt" || sequence === "Ctrl" || sequence === "Shift") {
            onlyOneFunkey()
        } else if (maxHotkeyNum < 5 && VdApi.isTooManyHotkeys(sequence, maxHotkeyNum)) {
            tooManyHotkeys()
        } else if (VdApi.hotkeyRegisterTest(sequence)) {
            registerTestSuccess = true
            field.text = sequence
        } else {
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
        echoMode: root.passwordMode ? TextInput.Password : TextInput.Normal
        style: TextFieldStyle {
            padding.left: 9
            background: Item {}
            placeholderTextColor: "transparent"
        }
        menu: null
        Keys.onPressed: {
            if (root.hotkeyMode) {
                event.accepted = true
                if (!event.isAutoRepeat)
                    root.hotkeyPressed(event)
            }
        }
        Keys.onReleased: {
            if (!root.hotkeyMode && Api.isCharInputKey(event.key)) {
                // Accepted here, or the release also reaches the field's own
                // key handler chain and is reported twice.
                event.accepted = true
                root.charInputed(event)
            }
        }
        onEditingFinished: root.editingFinished()
        onVisibleChanged: root.updateInputMethod()
        Component.onCompleted: root.updateInputMethod()
    }

    Text {
        id: placeholder
        objectName: "placeholder"
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        visible: !field.activeFocus && field.text.length === 0
        text: root.placeholderText
        font: field.font
        color: root.placeholderTextColor
    }

    onVisibleChanged: updateInputMethod()

    function applyFonts() {
        var table = typeof FontConfig === "undefined" ? null : FontConfig
        var info = Api.lookupFont(table, fontIndex)
        if (info) {
            field.textColor = info.color
            Api.setFontInfo(field.font, info)
            field.opacity = info.alpha
        }
        var hint = Api.lookupFont(table, placeholderFontIndex)
        if (hint)
            root.placeholderTextColor = hint.color
    }
    onFontIndexChanged: applyFonts()
    onPlaceholderFontIndexChanged: applyFonts()
    Component.onCompleted: applyFonts()
}
