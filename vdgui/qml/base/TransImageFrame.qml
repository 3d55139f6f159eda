import QtQuick 2.12

// A border-image frame whose source changes cross-fade over 500 ms.
Item {
    id: root
    property string source: ""
    property int borderLeft: 4
    property int borderTop: 4
    property int borderRight: 4
    property int borderBottom: 4
    readonly property alias frontItem: front
    readonly property alias backItem: back

    clip: true
    implicitWidth: back.sourceSize.width
    implicitHeight: back.sourceSize.height

    onSourceChanged: {
        if (back.source == "") {
            back.source = source
            return
        }
        fade.stop()
        front.source = source
        front.opacity = 0
        fade.start()
    }

    BorderImage {
        id: back
        anchors.fill: parent
        border { left: root.borderLeft; top: root.borderTop; right: root.borderRight; bottom: root.borderBottom }
    }
    BorderImage {
        id: front
        anchors.fill: parent
        opacity: 0
        border { left: root.borderLeft; top: root.borderTop; right: root.borderRight; bottom: root.borderBottom }
    }
    NumberAnimation {
        id: fade
        target: front
        property: "opacity"
        from: 0
        to: 1
        duration: 500
        onStopped: {
            if (front.opacity < 1)
                return
            back.source = root.source
            front.source = ""
            front.opacity = 0
        }
    }
}
