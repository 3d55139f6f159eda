import QtQuick 2.12
import QtQuick.Window 2.12
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "api.js" as Api

// A text field with a drop-down list. The list opens in a top-level window
// of its own (tool, frameless, without taking the focus), so that it may
// reach beyond the screen's window.
FocusScope {
    id: root
    property var model: []
    property int initindex: -1
    property int currentIndex: -1
    property alias text: field.text
    property alias textField: field
    property string backgroundImage: ""
    property string dropdownBackgroundImage: ""
    property string dropdownBtnImage: ""
    property bool dropDownButtonEnabled: true
    property int dropDownMaxItemCount: 3
    property int dropDownItemHeight: field.font.pixelSize + 10
    property color dropDownItemBkColor: "#ffffff"
    property color dropDownItemHoverColor: "#337FD1"
    property color dropDownItemSelectedColor: "#337FD1"
    property color dropDownItemFontColor: "#333333"
    property color dropDownItemSelectedFontColor: "#ffffff"
    property bool asButtonStyle: false
    property string fontIndex: ""
    property string placeholderFontIndex: ""
    property bool disableInputMethod: false
    readonly property alias listWindow: listWindow

    signal charInputed(var event)
    signal buttonClicked()
    signal itemButtonClicked(int index, var modelData)
    signal needShowComboboxList(bool show)

    implicitWidth: 200
    implicitHeight: 30

    function count() {
        return model ? model.length : 0
    }
    function showListWindow() {
        openList(1)
    }
    function hideListWindow() {
        listWindow.visible = false
    }
    function openList(dy) {
        if (count() === 0)
            return
        var p = VdApi.mapToGlobal(field, Qt.point(0, field.height))
        listWindow.x = p.x
        listWindow.y = p.y + dy
        listWindow.width = field.width
        listWindow.visible = true
    }
    function selectRow(i) {
        if (i < 0 || i >= count())
            return
        currentIndex = i
        field.text = model[i]
        listWindow.visible = false
        itemButtonClicked(i, model[i])
    }

    onInitindexChanged: {
        if (initindex >= 0 && initindex < count()) {
            currentIndex = initindex
            field.text = model[initindex]
        }
    }
    onNeedShowComboboxList: {
        if (show)
            openList(-1)
        else
            hideListWindow()
    }

    BorderImage {
        anchors.fill: parent
        source: root.backgroundImage === "" ? "" : root.backgroundImage + "/4," + (field.activeFocus ? 2 : 0)
    }
    TextField {
        id: field
        anchors.fill: parent
        anchors.rightMargin: dropButton.width
        focus: true
        readOnly: root.asButtonStyle
        style: TextFieldStyle {
            padding.left: 9
            background: Item {}
        }
        menu: null
        Keys.onPressed: {
            if (event.key === Qt.Key_Down) {
                root.currentIndex = Math.min(root.currentIndex + 1, root.count() - 1)
                event.accepted = true
            } else if (event.key === Qt.Key_Up) {
                root.currentIndex = Math.max(root.currentIndex - 1, 0)
                event.accepted = true
            } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && listWindow.visible) {
                root.selectRow(root.currentIndex)
                event.accepted = true
            }
        }
        Keys.onReleased: {
            if (event.text !== "" && Api.isCharInputKey(event.key)) {
                root.charInputed(event)
                root.showListWindow()
            }
        }
        onActiveFocusChanged: {
            if (!activeFocus && !listWindow.active)
                listWindow.visible = false
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.asButtonStyle
            onClicked: {
                root.buttonClicked()
                root.showListWindow()
            }
        }
        Component.onCompleted: {
            if (typeof VdApi !== "undefined" && VdApi)
                VdApi.disableInputMethod(field, root.disableInputMethod)
        }
    }
    VdButton {
        id: dropButton
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: root.dropdownBtnImage === "" ? root.height : 0
        height: root.dropdownBtnImage === "" ? root.height : 0
        buttonImage: root.dropdownBtnImage
        enabled: root.count() > 0 && root.dropDownButtonEnabled
        onClicked: {
            root.buttonClicked()
            if (listWindow.visible)
                root.hideListWindow()
            else
                root.showListWindow()
        }
    }

    Window {
        id: listWindow
        property bool closeOnInActive: true
        property bool showWithoutActivating: true
        flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus
        height: Math.min(root.count(), root.dropDownMaxItemCount) * root.dropDownItemHeight
        color: root.dropDownItemBkColor
        onActiveChanged: {
            if (!active && closeOnInActive && !field.activeFocus)
                visible = false
        }
        BorderImage {
            anchors.fill: parent
            source: root.dropdownBackgroundImage
        }
        ListView {
            anchors.fill: parent
            clip: true
            model: root.model
            currentIndex: root.currentIndex
            delegate: Rectangle {
                width: ListView.view.width
                height: root.dropDownItemHeight
                color: index === root.currentIndex ? root.dropDownItemSelectedColor
                                                   : (rowMouse.containsMouse ? root.dropDownItemHoverColor : root.dropDownItemBkColor)
                Text {
                    x: 9
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData
                    font: field.font
                    color: index === root.currentIndex ? root.dropDownItemSelectedFontColor : root.dropDownItemFontColor
                }
                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: root.selectRow(index)
                }
            }
        }
    }

    function applyFonts() {
        var info = Api.lookupFont(typeof FontConfig === "undefined" ? null : FontConfig, fontIndex)
        if (info) {
            field.textColor = info.color
            Api.setFontInfo(field.font, info)
        }
    }
    onFontIndexChanged: applyFonts()
    Component.onCompleted: {
        applyFonts()
        if (initindex >= 0 && initindex < count()) {
            currentIndex = initindex
            field.text = model[initindex]
        }
    }
}
