import QtQuick 2.12
import "qrc:/qml/base"

// The on-stage tip: sound or picture cannot be switched on stage. The class
// window sets "audioOrvideo" before each show.
Rectangle {
    // The view that shows this file (its context property may be shadowed by the file's own type name).
    property var view: null
    id: root
    width: 260 * Zoom
    height: 40 * Zoom
    color: "#FFFBF1"

    // The text key for the context's "audioOrvideo" and the shown action.
    function tipKey(kind, bAudioEnable) {
        if (kind === "audio")
            return bAudioEnable ? "IDS_CLASSTIPS_ONSTAGE_MUTE" : "IDS_CLASSTIPS_ONSTAGE_UNMUTE"
        return bAudioEnable ? "IDS_CLASSTIPS_ONSTAGE_DISABLEVIDEO" : "IDS_CLASSTIPS_ONSTAGE_ENABLEVIDEO"
    }

    VdText {
        id: tip
        objectName: "tip"
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        fontIndex: "ClassWindow_7e482514#" + Zoom
        property string key: ""
    }

    Timer {
        id: hideTimer
        objectName: "hideTimer"
        interval: 3000
        onTriggered: MuteTipView.hideView()
    }

    Connections {
        target: MuteTipView
        function onSignalShowView(nIndex, bFromTeacher, bAudioEnable) {
            var kind = typeof audioOrvideo === "undefined" ? "" : audioOrvideo
            tip.key = root.tipKey(kind, bAudioEnable)
            tip.text = GlobalLanguage ? GlobalLanguage.GetTranslationStr(tip.key) : tip.key
            hideTimer.restart()
        }
    }
}
