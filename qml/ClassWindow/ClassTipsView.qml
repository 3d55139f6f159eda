import QtQuick 2.12
import "qrc:/qml/base"

// The class reminder: three lines (enter now or soon, topic, time) with a
// close and an enter button, or the auto-enter banner that joins after 5 s.
Rectangle {
    // The view that shows this file (its context property may be shadowed by the file's own type name).
    property var view: null
    id: root
    objectName: "root"
    width: 1440
    height: 810
    color: "#99000000"

    property string sTopic: ""
    property int nCourseType: 0
    property int nLevel: 0
    property int nUnit: 0
    property int nLesson: 0
    property real nStartTime: 0
    property bool bAutoEnter: false
    property string message: ""

    function tr(key) {
        return GlobalLanguage ? GlobalLanguage.GetTranslationStr(key) : key
    }

    // "07:05 p.m." for 19:05 local time.
    function timeText(ms) {
        var text = new Date(ms).toLocaleTimeString(Qt.locale("en_US"), "hh:mm ap")
        return text.replace("am", "a.m.").replace("pm", "p.m.")
    }

    function lineOne(startTime) {
        return startTime - MainView.GetNow() >= 10000 ? tr("IDS_CLASSTIPS_PREENTER") : tr("IDS_CLASSTIPS_ENTER")
    }

    MouseArea {
        anchors.fill: parent
    }

    Timer {
        id: autoEnterTimer
        objectName: "autoEnterTimer"
        interval: 5000
        onTriggered: root.view.joinClass()
    }

    Connections {
        target: root.view
        function onSignalShowView(topic, coursetype, level, unit, lesson, starttime, autoenter) {
            root.sTopic = topic
            root.nCourseType = coursetype
            root.nLevel = level
            root.nUnit = unit
            root.nLesson = lesson
            root.nStartTime = starttime
            root.bAutoEnter = autoenter
            root.message = [root.lineOne(starttime), root.tr("IDS_CLASSTIPS_TOPIC") + topic,
                            root.tr("IDS_CLASSTIPS_TIME") + root.timeText(starttime)].join("\n")
            autoEnterTimer.stop()
            choiceBox.visible = !autoenter
            banner.visible = autoenter
            if (autoenter)
                autoEnterTimer.start()
        }
    }

    Item {
        id: choiceBox
        objectName: "choiceBox"
        visible: false
        width: 450 * Zoom
        height: 300 * Zoom
        anchors.centerIn: parent

        Image {
            anchors.fill: parent
            source: ResourceUrl + "ClassWindow/classtips/messagebox.png"
        }
        VdText {
            objectName: "message"
            x: 35 * Zoom
            y: 50 * Zoom
            width: 380 * Zoom
            height: 120 * Zoom
            wrapMode: Text.Wrap
            text: root.message
            fontIndex: "ClassWindow_7e482520#" + Zoom
        }
        Image {
            objectName: "closeButton"
            width: 52
            height: 52
            x: parent.width - 26
            y: -26
            source: ResourceUrl + "ClassWindow/classtips/button_close_52_52.png"
            MouseArea { anchors.fill: parent; onClicked: root.view.hideView() }
        }
        Image {
            objectName: "enterButton"
            x: 98 * Zoom
            width: 254 * Zoom
            height: 84 * Zoom
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 30 * Zoom
            source: ResourceUrl + "ClassWindow/classtips/enter.png"
            MouseArea { anchors.fill: parent; onClicked: root.view.joinClass() }
        }
    }

    Item {
        id: banner
        objectName: "banner"
        visible: false
        width: 450 * Zoom
        height: 110 * Zoom
        anchors.centerIn: parent
        Image {
            anchors.fill: parent
            source: ResourceUrl + "ClassWindow/classtips/entertext.png"
        }
        VdText {
            x: 20 * Zoom
            y: 10 * Zoom
            width: 410 * Zoom
            height: 90 * Zoom
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: root.tr("IDS_CLASSTIPS_AUTOENTER")
            fontIndex: "ClassWindow_7e482520#" + Zoom
        }
    }
}
