import QtQuick 2.12
import "qrc:/qml/base"

// The word-correction strip: the word in white on brown. A hidden copy of the
// text measures the word, and each change of its width resizes the view to
// the word plus 88 x Zoom by 100 x Zoom.
Rectangle {
    // The view that shows this file (its context property may be shadowed by the file's own type name).
    property var view: null
    id: root
    color: "#8B4513"

    VdText {
        id: word
        objectName: "word"
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        fontIndex: "ClassWindow_ffffff50#" + Zoom
    }

    VdText {
        id: measure
        objectName: "measure"
        visible: false
        fontIndex: "ClassWindow_ffffff50#" + Zoom
        onContentWidthChanged: root.view.resizeCorrectWords(Math.floor(contentWidth + 88 * Zoom),
                                                               Math.floor(100 * Zoom))
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.view.onClickCorrectWords()
    }

    Connections {
        target: root.view
        function onSignalShowCorrectWords(text) {
            word.text = text
            measure.text = text
        }
    }
}
