import QtQuick 2.12

// A typewriter: hint_text appears one character per 15 ms tick.
VdText {
    id: root
    property string hint_text: ""
    property int index: 0

    signal animateStart()
    signal animateStop()

    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignLeft
    verticalAlignment: Text.AlignVCenter
    wrapMode: Text.WordWrap
    elide: Text.ElideRight

    onHint_textChanged: {
        index = 0
        animateStart()
        typing.restart()
    }

    Timer {
        id: typing
        interval: 15
        repeat: true
        onTriggered: {
            if (root.index < root.hint_text.length) {
                root.text = root.hint_text.substring(0, root.index)
                root.index += 1
            } else {
                root.text = root.hint_text
                root.index = 0
                stop()
                root.animateStop()
            }
        }
    }
}
