import QtQuick 2.12
import QtQml.Models 2.12

// A grid whose cells can be dragged into a new order of the view's own; the
// model itself is not changed.
GridView {
    id: root
    property var moveableViewModel
    property Component moveableItemDelegate

    interactive: false
    model: DelegateModel {
        id: visualModel
        model: root.moveableViewModel
        delegate: MouseArea {
            id: cell
            property int visualIndex: DelegateModel.itemsIndex
            width: root.cellWidth
            height: root.cellHeight
            drag.target: content
            Loader {
                id: content
                property var modelData: model
                property int index: cell.visualIndex
                width: cell.width
                height: cell.height
                sourceComponent: root.moveableItemDelegate
                Drag.active: cell.drag.active
                Drag.source: cell
                Drag.hotSpot.x: cell.width * 0.3
                Drag.hotSpot.y: cell.height * 0.3
                states: State {
                    when: cell.drag.active
                    ParentChange { target: content; parent: root }
                    AnchorChanges { target: content; anchors.horizontalCenter: undefined; anchors.verticalCenter: undefined }
                }
            }
            DropArea {
                anchors.fill: parent
                anchors.margins: 15
                onEntered: visualModel.items.move(drag.source.visualIndex, cell.visualIndex)
            }
        }
    }
}
