import QtQuick 2.12

// Counts its init() calls and keeps what the stack gave it.
Rectangle {
    property var stackView
    property string label: ""
    property int inits: 0
    color: "#40ffffff"
    function init() { inits += 1 }
}
