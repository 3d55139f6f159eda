import QtQuick 2.12

// An exercise's own star bar: up to six stars on an arc, popping in one
// after another.
Item {
    id: root
    objectName: "trophyBar"
    width: 480 * Zoom
    height: 120 * Zoom
    property int shown: 0

    function showTrophy(n) {
        shown = 0
        shown = n > 0 ? Math.min(6, n) : 0
    }

    Repeater {
        model: root.shown
        Image {
            property real small: root.shown >= 4 ? 0.8 : 1
            width: 70 * Zoom * small
            height: width
            source: OutlineUrl + "Preview/star.png"
            x: root.width / 2 + (index - (root.shown - 1) / 2) * 76 * Zoom * small - width / 2
            y: 30 * Zoom + Math.abs(index - (root.shown - 1) / 2) * 12 * Zoom
            scale: 0
            SequentialAnimation on scale {
                PauseAnimation { duration: index * 100 }
                NumberAnimation { to: 1.1; duration: 250 }
                NumberAnimation { to: 0.95; duration: 150 }
                NumberAnimation { to: 1.05; duration: 100 }
                NumberAnimation { to: 1; duration: 50 }
            }
        }
    }
}
