import QtQuick 2.12

// Stand-in for the device check: records how it was opened and its camera.
Item {
    anchors.fill: parent
    property bool detect_auto: false
    property int detect_data: 0
    property var stackView: null
    function showCamera(show) { Journal.add("EquipView.showCamera", [show]) }
    Component.onCompleted: Journal.add("EquipView.created", [detect_auto, detect_data])
}
