import QtQuick 2.12
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// A date field with a calendar that a button beside it toggles.
TextField {
    id: root
    property string dateValue: ""
    readonly property alias calendar: calendar

    implicitWidth: 160

    onDateValueChanged: {
        text = dateValue
        var date = new Date(dateValue)
        if (!isNaN(date.getTime()))
            calendar.selectedDate = date
    }

    Item {
        id: dropButton
        width: 22
        height: parent.height
        anchors.right: parent.right
        // The arrow is drawn here: a small downward triangle.
        Canvas {
            anchors.centerIn: parent
            width: 10
            height: 6
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = "#666666"
                ctx.beginPath()
                ctx.moveTo(0, 0)
                ctx.lineTo(width, 0)
                ctx.lineTo(width / 2, height)
                ctx.closePath()
                ctx.fill()
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: calendar.visible = !calendar.visible
        }
    }

    Calendar {
        id: calendar
        visible: false
        anchors.top: parent.bottom
        anchors.left: parent.left
        z: 10
        onReleased: {
            var value = Qt.formatDate(date, "yyyy-MM-dd").substring(0, 10)
            root.text = value
            root.dateValue = value
            visible = false
        }
    }
}
