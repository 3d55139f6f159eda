import QtQuick 2.12
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// An image button: one four-state image (normal, hovered, pressed, disabled),
// an optional icon and a text whose font follows the state.
Button {
    id: root
    property string buttonImage: ""
    property bool singleState: false
    property int bkborderLeft: 3
    property int bkborderTop: 3
    property int bkborderRight: 3
    property int bkborderBottom: 3
    property bool changeSizeBySource: false
    property bool customLabel: false
    property bool iconVisible: true
    property int iconX: 20
    property int textoffset: -1
    property int spacing: 10
    property int pressedOffset: 1
    property var fontIndexs: ["", "", "", ""]
    property var fontInfos: null
    property bool triggerPressedByTimer: false

    property string toolTip: ""
    property Item tooltipItem: VdTooltipItem {
        tooltipText: root.toolTip
        visible: root.toolTip !== "" && !root.pressed
    }
    property point tooltipOffset: Qt.point(0, 15)
    property string tooltipAnchor: "Item"
    property int tooltipInterval: 1000

    // Label details that CvButton changes.
    property int labelIdleOffset: 0
    property int labelWrapMode: Text.NoWrap
    property int labelElide: Text.ElideNone

    // 0 normal, 1 hovered, 2 pressed or checked, 3 disabled.
    readonly property int stateIndex: (pressed || checked) ? 2 : (hovered ? 1 : (!enabled ? 3 : 0))
    readonly property alias backgroundItem: background
    readonly property alias labelItem: label

    signal mousePressed()

    activeFocusOnTab: false
    activeFocusOnPress: true
    clip: true
    style: ButtonStyle {
        background: Item {}
        label: Item {}
        padding { left: 0; right: 0; top: 0; bottom: 0 }
    }

    // The delay before the n-th repetition of a held press: 500 ms, then
    // 50 ms less each time, down to 100 ms.
    function repeatInterval(n) {
        return Math.max(100, 500 - 50 * n)
    }

    function adoptImageSize() {
        if (background.status !== Image.Ready)
            return
        if (root.width === 0 || root.height === 0 || root.changeSizeBySource) {
            root.width = background.sourceSize.width
            root.height = background.sourceSize.height
        }
    }

    BorderImage {
        id: background
        anchors.fill: parent
        source: root.buttonImage === "" ? "" : (root.singleState ? root.buttonImage : root.buttonImage + "/4," + root.stateIndex)
        border.left: root.bkborderLeft
        border.top: root.bkborderTop
        border.right: root.bkborderRight
        border.bottom: root.bkborderBottom
        onStatusChanged: root.adoptImageSize()
        onSourceSizeChanged: root.adoptImageSize()
    }

    Image {
        id: icon
        visible: !root.customLabel && root.iconVisible && root.iconSource != ""
        source: root.iconSource
        x: root.iconX
        anchors.verticalCenter: parent.verticalCenter
    }

    VdText {
        id: label
        visible: !root.customLabel
        text: root.text
        x: root.textoffset >= 0 ? root.textoffset
                                : (icon.visible ? icon.x + icon.width + root.spacing : (root.width - width) / 2)
        width: root.labelElide === Text.ElideNone && root.labelWrapMode === Text.NoWrap
               ? implicitWidth : Math.min(implicitWidth, Math.max(0, root.width - x))
        y: (root.height - height) / 2 + (root.pressed ? root.pressedOffset : root.labelIdleOffset)
        wrapMode: root.labelWrapMode
        elide: root.labelElide
        fontIndex: root.fontIndexs && root.fontIndexs.length > root.stateIndex ? root.fontIndexs[root.stateIndex] : ""
        fontInfo: root.fontInfos && root.fontInfos.length > root.stateIndex ? root.fontInfos[root.stateIndex] : null
    }

    Timer {
        id: repeatTimer
        property int count: 0
        repeat: false
        onTriggered: {
            root.mousePressed()
            count += 1
            interval = root.repeatInterval(count)
            start()
        }
    }

    onPressedChanged: {
        if (pressed) {
            root.mousePressed()
            if (triggerPressedByTimer) {
                repeatTimer.count = 0
                repeatTimer.interval = repeatInterval(0)
                repeatTimer.start()
            }
        } else {
            repeatTimer.stop()
        }
    }

    Component.onCompleted: {
        if (typeof ToolTipManager !== "undefined" && ToolTipManager)
            ToolTipManager.addToolTip(root, tooltipItem, tooltipOffset, tooltipAnchor, tooltipInterval)
    }
}
