import QtQuick 2.12

// VdButton with a text offset while idle, wrapping and right elision.
VdButton {
    id: root
    property alias defaultTextOffset: root.labelIdleOffset
    property alias wrapMode: root.labelWrapMode

    labelElide: Text.ElideRight
}
