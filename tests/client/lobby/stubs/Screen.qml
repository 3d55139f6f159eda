import QtQuick 2.12

// Stand-in for a lobby screen that another part of the client provides.
Item {
    anchors.fill: parent
    property var stackView: null
    Component.onCompleted: Journal.add("screen.created", [objectName])
}
