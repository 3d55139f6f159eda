import QtQuick 2.12

// The expired-login popup in class: a dim layer with the token popup in its
// in-class mode (one OK button). OK signs out through the lobby window and
// hides this view.
Rectangle {
    // The view that shows this file (its context property may be shadowed by the file's own type name).
    property var view: null
    id: root
    color: "#99000000"
    property string sError: ""

    MouseArea {
        anchors.fill: parent
    }

    Connections {
        target: MainView
        ignoreUnknownSignals: true
        function onSignalTokenInvalid(error) { root.sError = error }
    }

    Item {
        id: box
        objectName: "box"
        anchors.centerIn: parent
        width: 640
        height: 380
        scale: Zoom

        Image {
            anchors.fill: parent
            source: ResourceUrl + "ClassWindow/CommonPopup/popup_box_normal.png"
        }
        Image {
            id: picture
            anchors.horizontalCenter: parent.horizontalCenter
            y: 34
            width: 128
            height: 128
            source: ResourceUrl + "ClassWindow/CommonPopup/popup_crying.png"
        }
        DesignText {
            objectName: "message"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 48
            anchors.rightMargin: 48
            anchors.top: picture.bottom
            anchors.topMargin: 16
            anchors.bottom: okButton.top
            anchors.bottomMargin: 16
            text: root.sError
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            fontIndex: "ClassWindow_7e482524#1"
        }
        Item {
            id: okButton
            objectName: "okButton"
            width: 200
            height: 64
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40
            Image {
                anchors.fill: parent
                source: ResourceUrl + "ClassWindow/CommonPopup/popup_btn_ok.png/4,"
                        + (okArea.pressed ? 2 : okArea.containsMouse ? 1 : 0)
            }
            MouseArea {
                id: okArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    MainView.onConfirmTokenInvalid()
                    ClassTokenInvalidView.hide()
                }
            }
        }
    }
}
