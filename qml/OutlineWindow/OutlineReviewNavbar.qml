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
                    property bool current: index === root.selectedIndex
                    property bool answered: model.star >= 0
                    Image {
                        visible: parent.current
                        anchors.centerIn: parent
                        width: 140 * Zoom
                        height: 140 * Zoom
                        source: OutlineUrl + "Review/navSelect.png"
                    }
                    Image {
                        anchors.centerIn: parent
                        width: (parent.current ? 96 : 80) * Zoom
                        height: width
                        source: root.icon(model.type, parent.answered)
                    }
                    // Small dark (idle), small bright (answered), large bright (current).
                    VdText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 4 * Zoom
                        text: index + 1
                        fontIndex: (parent.current ? "Outline_ec7b3a30b" : parent.answered ? "Outline_ec7b3a24"
                                                                                           : "Outline_a0714c24")
                                   + "#" + Zoom
                    }
                    Row {
                        visible: parent.answered && !parent.current
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 6 * Zoom
                        Repeater {
                            model: maxstar === 6 ? 6 : 3
                            Image {
                                width: (maxstar === 6 ? 24 : 36) * Zoom
                                height: width
                                source: OutlineUrl + (index < star ? "Review/navStar.png" : "Review/navStarDis.png")
                            }
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: !parent.current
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
