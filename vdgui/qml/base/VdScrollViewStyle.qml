import QtQuick 2.12
import QtQuick.Controls.Styles 1.4

// The plain style of the set's scroll views: a slim grey handle.
ScrollViewStyle {
    transientScrollBars: false
    frame: Item {}
    scrollBarBackground: Item { implicitWidth: 10 }
    incrementControl: Item {}
    decrementControl: Item {}
    handle: Item {
        implicitWidth: 10
        implicitHeight: 20
        Rectangle {
            anchors.fill: parent
            radius: 3
            color: "#B0B0BA"
        }
    }
}
