import QtQuick 2.12

// The low-voice prompt, in fixed pixels.
Rectangle {
    // The view that shows this file (its context property may be shadowed by the file's own type name).
    property var view: null
    width: 520
    height: 60
    color: "#586364"

    Text {
        objectName: "prompt"
        anchors.centerIn: parent
        width: 520
        horizontalAlignment: Text.AlignHCenter
        color: "white"
        font.bold: true
        font.pixelSize: 22
        // Our font sets this line a little wider than the box: shrink it to fit rather than clip its ends.
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 16
        font.family: "Microsoft YaHei"
        text: "Faint voice detected,please raise your voice."
    }
}
