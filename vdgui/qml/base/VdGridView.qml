import QtQuick 2.13

// A grid of cells that report presses, clicks and context menus, and whose
// moveable entries can be dragged onto other moveable cells: the model's own
// move(from, to) reorders it.
GridView {
    id: root
    property var moveableViewModel
    property Component moveableItemDelegate
    property bool itemMoveable: true
    property bool customWheelEvent: false
    property bool itemsIndexHasChanged: false

    signal itemPressed(int index, variant modelData, variant currentItem, int button)
    signal itemDoubleClicked(int index, variant modelData, variant currentItem, int button)
    signal itemClicked(int index, variant modelData, variant currentItem, int button)
    signal contextMenu(int index, variant modelData, variant currentItem)
    signal itemMoved(variant items)
    signal wheelUp()
    signal wheelDown()

    interactive: false
    boundsBehavior: Flickable.StopAtBounds
    model: moveableViewModel
    displaced: Transition {
        NumberAnimation { properties: "x,y"; easing.type: Easing.OutQuad }
    }

    // The moveable cell whose area, 15 px in from its edges, holds the point
    // (in the view's coordinates), or null.
    function moveTargetAt(x, y) {
        var i = indexAt(x + contentX, y + contentY)
        if (i < 0)
            return null
        var cell = itemAtIndex(i)
        if (!cell || !cell.entryMoveable)
            return null
        var p = mapToItem(cell, x, y)
        if (p.x < 15 || p.y < 15 || p.x > cell.width - 15 || p.y > cell.height - 15)
            return null
        return cell
    }

    delegate: MouseArea {
        id: cell
        property var entry: model
        property int cellIndex: index
        property bool entryMoveable: model.moveable === undefined ? false : !!model.moveable
        property bool dragging: false
        property bool movedSincePress: false

        width: root.cellWidth
        height: root.cellHeight
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        z: dragging ? 10 : 0

        Loader {
            id: content
            property var modelData: cell.entry
            property bool moveable: cell.entryMoveable
            property int index: cell.cellIndex
            property int cursorShape: cell.cursorShape
            property bool itemIsPressed: cell.pressed
            property bool itemSelected: false
            property bool itemDragged: cell.dragging
            property bool itemHovered: cell.containsMouse
            signal itemPressed()
            width: cell.width
            height: cell.height
            sourceComponent: root.moveableItemDelegate
        }

        onPressed: {
            movedSincePress = false
            content.itemPressed()
            root.itemPressed(index, entry, cell, mouse.button)
        }
        onClicked: root.itemClicked(index, entry, cell, mouse.button)
        onDoubleClicked: {
            if (mouse.button === Qt.LeftButton)
                root.itemDoubleClicked(index, entry, cell, mouse.button)
        }
        onPositionChanged: {
            if (!(pressedButtons & Qt.LeftButton))
                return
            movedSincePress = true
            if (!root.itemMoveable || !entryMoveable)
                return
            dragging = true
            // The content follows the mouse, held at 30% of its size.
            content.x = mouse.x - width * 0.3
            content.y = mouse.y - height * 0.3
            var p = cell.mapToItem(root, mouse.x, mouse.y)
            var target = root.moveTargetAt(p.x, p.y)
            if (target && target !== cell && root.model && typeof root.model.move === "function") {
                var from = cellIndex
                var to = target.cellIndex
                root.model.move(from, to)
                root.itemsIndexHasChanged = true
                var q = root.mapToItem(cell, p.x, p.y)
                content.x = q.x - width * 0.3
                content.y = q.y - height * 0.3
            }
        }
        onReleased: {
            if (mouse.button === Qt.RightButton && containsMouse)
                root.contextMenu(index, entry, cell)
            if (mouse.button === Qt.LeftButton && movedSincePress)
                root.itemMoved([])
            dragging = false
            content.x = 0
            content.y = 0
        }
        onWheel: {
            if (!root.customWheelEvent) {
                wheel.accepted = false
                return
            }
            if (wheel.angleDelta.y > 0)
                root.wheelUp()
            else
                root.wheelDown()
        }
    }
}
