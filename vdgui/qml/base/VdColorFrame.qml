import QtQuick 2.12

// A filled frame whose colour follows the state its user sets.
Item {
    id: root
    property color normalColor: "#00FFFFFF"
    property color hoveredColor: "#B0E2FF"
    property color pressedColor: "#7CBCFC"
    property color checkedColor: "#7FD6FD"
    property color disabledColor: "lightgray"
    property alias radius: fill.radius
    property alias border: fill.border
    property alias color: fill.color

    state: "normal"
    states: [
        State { name: "normal"; PropertyChanges { target: fill; color: root.normalColor } },
        State { name: "hovered"; PropertyChanges { target: fill; color: root.hoveredColor } },
        State { name: "pressed"; PropertyChanges { target: fill; color: root.pressedColor } },
        State { name: "checked"; PropertyChanges { target: fill; color: root.checkedColor } },
        State { name: "disabled"; PropertyChanges { target: fill; color: root.disabledColor } }
    ]

    Rectangle {
        id: fill
        anchors.fill: parent
        color: root.normalColor
    }
}
