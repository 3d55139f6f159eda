import QtQuick 2.12
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../base"

// The dialling-code picker under a page's code button: a search field and a
// table of "PhonePrefixModel", or of "PhonePrefixSearchModel" while a search
// text is typed. Choosing an entry sets the page stack's dialling code.
Item {
    id: picker
    property var stack: null
    readonly property real zm: Zoom
    readonly property string searchText: searchEdit.text.trim()
    readonly property var model: searchText === "" ? PhonePrefixModel : PhonePrefixSearchModel

    width: 530 * zm
    height: 370 * zm

    function choose(row) {
        var m = table.model
        if (!m || row < 0 || m.indexData(row, 1) === undefined || String(m.indexData(row, 1)) === "")
            return
        stack.g_phone_name = m.indexData(row, 0)
        stack.g_phone_codeName = m.indexData(row, 2)
        stack.g_phone_regex = m.indexData(row, 3)
        stack.g_phone_maxLength = m.indexData(row, 4)
        stack.g_phone_code = m.indexData(row, 1)
        visible = false
    }

    onVisibleChanged: {
        if (visible) {
            searchEdit.text = ""
            searchEdit.forceActiveFocus()
        }
    }

    // Clicks inside the picker stay inside.
    MouseArea {
        anchors.fill: parent
    }
    Image {
        anchors.fill: parent
        source: ResourceUrl + "NewUi/account/picker_bg.png"
    }
    VdEdit {
        id: searchEdit
        objectName: "searchEdit"
        x: 24 * zm
        y: 18 * zm
        width: 430 * zm
        height: 56 * zm
        backgroundImage: ResourceUrl + "NewUi/account/input.png"
        bkborderLeft: 28
        bkborderRight: 28
        placeholderText: "搜索"
        maximumLength: 16
        font.family: "Microsoft YaHei"
        font.pixelSize: 22 * zm
        textColor: "#7C553F"
        onTextChanged: AccountMgr.model_search(text.trim())
    }
    VdButton {
        objectName: "pickerClose"
        x: 474 * zm
        y: 30 * zm
        width: 32 * zm
        height: 32 * zm
        buttonImage: ResourceUrl + "NewUi/account/clear.png"
        onClicked: picker.visible = false
    }

    TableView {
        id: table
        objectName: "codeTable"
        x: 16 * zm
        y: 86 * zm
        width: parent.width - 32 * zm
        height: parent.height - 100 * zm
        headerVisible: false
        frameVisible: false
        alternatingRowColors: false
        selectionMode: SelectionMode.SingleSelection
        horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff
        model: picker.model

        TableViewColumn { role: "name"; width: table.viewport.width / 2 }
        TableViewColumn { role: "code"; width: table.viewport.width / 2; horizontalAlignment: Text.AlignRight }
        TableViewColumn { role: "codeName"; width: 0; visible: false }
        TableViewColumn { role: "regex"; width: 0; visible: false }
        TableViewColumn { role: "maxLength"; width: 0; visible: false }

        onClicked: picker.choose(row)
        onActivated: picker.choose(row)

        rowDelegate: Item {
            height: (styleData.row === 0 ? 40 : 50) * picker.zm
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: "#F3E1CF"
                visible: styleData.row >= 0 && table.model
                         && !(table.model.indexData(styleData.row, 0, 287) > 0)
            }
        }
        itemDelegate: Item {
            readonly property var rowModel: table.model
            readonly property bool title: rowModel !== null && styleData.row >= 0
                                          && rowModel.indexData(styleData.row, 0, 287) > 0
            readonly property var customSize: rowModel !== null && styleData.row >= 0
                                              ? rowModel.indexData(styleData.row, styleData.column, 258) : undefined
            readonly property string code: rowModel !== null && styleData.row >= 0
                                           ? String(rowModel.indexData(styleData.row, 1) || "") : ""
            Text {
                objectName: "cell_" + styleData.row + "_" + styleData.column
                anchors.fill: parent
                anchors.leftMargin: 12 * picker.zm
                anchors.rightMargin: 12 * picker.zm
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: styleData.textAlignment
                elide: Text.ElideRight
                text: styleData.column === 1 && String(styleData.value || "") !== ""
                      ? "+" + styleData.value : String(styleData.value === undefined ? "" : styleData.value)
                font.family: "Microsoft YaHei"
                font.pixelSize: ((parent.customSize !== undefined && parent.customSize >= 16)
                                 ? parent.customSize : (parent.title ? 16 : 20)) * picker.zm
                color: styleData.selected && parent.code !== "" ? "#FF8237" : "#7C553F"
            }
        }
        // A slim rounded scroll bar in the screen's colours, without arrows.
        style: TableViewStyle {
            backgroundColor: "transparent"
            highlightedTextColor: "#FF8237"
            transientScrollBars: false
            incrementControl: Item {}
            decrementControl: Item {}
            scrollBarBackground: Item {
                implicitWidth: 12 * picker.zm
                implicitHeight: 12 * picker.zm
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 3 * picker.zm
                    radius: width / 2
                    color: "#FBEBDC"
                }
            }
            handle: Item {
                implicitWidth: 12 * picker.zm
                implicitHeight: 40 * picker.zm
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 2 * picker.zm
                    radius: width / 2
                    color: styleData.pressed ? "#FF8237" : "#F5B176"
                }
            }
        }
    }
}
