import QtQuick 2.12
import "../base"
import "OutlineRules.js" as Rules

// The review's navigation bar: one entry per exercise with its icon, its
// number and, once answered, its stars; paging by six entries.
Item {
    id: root
    objectName: "reviewNavbar"
    width: 1320 * Zoom
    height: 160 * Zoom
    property ListModel entries: ListModel {}
    property int selectedIndex: 0
    property real stripX: 0 // design units
    signal currentIndexChanged(int index)

    function icon(type, answered) {
        var names = { 1: "itemRead", 2: "itemSelect", 3: "itemSort", 4: "itemRoleplay" }
        return OutlineUrl + "Review/" + (names[type] || "itemRead") + (answered ? "Ready" : "") + ".png"
    }
    function activeCurrentIndex(index) {
        selectedIndex = index
        stripX = Rules.pageToEntry(stripX, entries.count, index)
    }

    Image {
        anchors.fill: parent
        source: OutlineUrl + "Review/navBg.png"
    }
    Image {
        objectName: "navLeft"
        x: 40 * Zoom
        anchors.verticalCenter: parent.verticalCenter
        width: 60 * Zoom
        height: 60 * Zoom
        property bool active: Rules.canPageLeft(root.stripX, root.entries.count)
        visible: root.entries.count > 6
        source: OutlineUrl + (active ? "Review/navLeft.png" : "Review/navLeftDis.png")
        MouseArea {
            anchors.fill: parent
            enabled: parent.active
            onClicked: root.stripX = Rules.pageStrip(root.stripX, root.entries.count, -1)
        }
    }
    Item {
        x: 120 * Zoom
        width: 1080 * Zoom
        height: parent.height
        clip: true
        Row {
            x: root.stripX * Zoom
            Behavior on x { NumberAnimation { duration: 300 } }
            Repeater {
                model: root.entries
                Item {
                    objectName: "navEntry" + index
                    width: 166 * Zoom
                    height: 160 * Zoom
                    id: entry
                    property bool current: index === root.selectedIndex
                    property bool answered: model.star >= 0
                    readonly property bool pressed: entryMouse.pressed
                    readonly property bool hovered: entryMouse.containsMouse
                    // The number above the icon and its ring, so that they never meet.
                    readonly property real iconCentre: 102 * Zoom
                    Image {
                        visible: entry.current
                        x: (entry.width - width) / 2
                        y: entry.iconCentre - height / 2
                        width: 108 * Zoom
                        height: 108 * Zoom
                        source: OutlineUrl + "Review/navSelect.png"
                    }
                    Image {
                        x: (entry.width - width) / 2
                        y: entry.iconCentre - height / 2
                        width: (entry.current || entry.pressed ? 86 : entry.hovered ? 82 : 74) * Zoom
                        height: width
                        Behavior on width { NumberAnimation { duration: 120 } }
                        source: root.icon(model.type, entry.answered)
                    }
                    // Small dark (idle), small bright (answered), large bright
                    // (current, pressed, or answered and hovered).
                    VdText {
                        objectName: "navNumber"
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 0
                        text: index + 1
                        fontIndex: (entry.current || entry.pressed || (entry.answered && entry.hovered)
                                    ? "Outline_ec7b3a30b" : entry.answered ? "Outline_ec7b3a24" : "Outline_a0714c24")
                                   + "#" + Zoom
                    }
                    // The stars earned, drawn at 0.6 (six) or 1.0 size and
                    // enlarged to 0.72 or 1.2 while hovered.
                    Row {
                        objectName: "navStars"
                        visible: entry.answered && !entry.current && !entry.pressed
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 4 * Zoom
                        scale: (maxstar === 6 ? 0.6 : 1.0) * (entry.hovered ? 1.2 : 1)
                        transformOrigin: Item.Bottom
                        Behavior on scale { NumberAnimation { duration: 120 } }
                        Repeater {
                            model: maxstar === 6 ? 6 : 3
                            Image {
                                width: 40 * Zoom
                                height: width
                                source: OutlineUrl + (index < star ? "Review/navStar.png" : "Review/navStarDis.png")
                            }
                        }
                    }
                    MouseArea {
                        id: entryMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: !entry.current
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.currentIndexChanged(index)
                    }
                }
            }
        }
    }
    Image {
        objectName: "navRight"
        x: 1220 * Zoom
        anchors.verticalCenter: parent.verticalCenter
        width: 60 * Zoom
        height: 60 * Zoom
        property bool active: Rules.canPageRight(root.stripX, root.entries.count)
        visible: root.entries.count > 6
        source: OutlineUrl + (active ? "Review/navRight.png" : "Review/navRightDis.png")
        MouseArea {
            anchors.fill: parent
            enabled: parent.active
            onClicked: root.stripX = Rules.pageStrip(root.stripX, root.entries.count, 1)
        }
    }
}
