import QtQuick 2.12
import "qrc:/qml/common"

// The course screen of `screen` under the control bar and the toast, layered
// and named as in the lobby view, so that the screens reach the lobby's toast
// by its id.
Item {
    id: mainWindow
    objectName: "courseLobbyHost"
    property string screen: ""
    property real scaleBg: 1
    property real scaleStage: 1

    Loader {
        objectName: "courseList"
        anchors.fill: parent
        source: mainWindow.screen === "" ? "" : "qrc:/qml/NewUi/" + mainWindow.screen
    }
    Loader {
        objectName: "controlBarLoader"
        anchors.fill: parent
        source: "qrc:/qml/NewUi/ControlBar.qml"
    }
    CommonToast {
        id: ui_common_toast
        anchors.centerIn: parent
        visible: false
        interval: 3000
        hideOnClose: true
    }
}
