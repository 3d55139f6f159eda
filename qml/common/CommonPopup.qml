import QtQuick 2.12
import "../base"

// The lobby's confirmation popup: a dimmed full-size layer that takes every
// press, and in its middle a box of three sizes with an optional close
// button, an optional picture, the text and up to two buttons. The popup
// never hides itself: the owner reacts to the three click signals.
//
// Sizes are design pixels of the 1920x1080 lobby canvas times Zoom.
Item {
    id: root
    width: parent ? parent.width : 1920 * zoom
    height: parent ? parent.height : 1080 * zoom

    property string text: ""
    property int style_size: 0   // 0 small, 1 normal, 2 big
    property int style_close: 0  // 0 none, 1 a close button in the top right corner
    property int style_img: 0    // 0 none, 1 crying (sad), 2 smiling
    property int style_btn: 3    // 0 none, 1 OK, 2 Cancel, 3 OK and Cancel
    // Button images under ResourceUrl (four states in a column); empty: the built-in ones.
    property string btn_ok_path: ""
    property string btn_cancel_path: ""
    property int textFormat: Text.AutoText
    property color maskColor: "#99000000"
    readonly property alias box: box

    readonly property real zoom: typeof Zoom !== "undefined" ? Zoom : 1
    readonly property string resourceUrl: typeof ResourceUrl !== "undefined" ? ResourceUrl : "qrc:/Res/"
    readonly property bool hasConfirm: style_btn === 1 || style_btn === 3
    readonly property bool hasCancel: style_btn === 2 || style_btn === 3

    signal signalClickYes()
    signal signalClickNo()
    signal signalClickClose()

    Rectangle {
        anchors.fill: parent
        color: root.maskColor
    }

    CvMouseFilter {
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Item {
        id: box
        objectName: "popupBox"
        anchors.centerIn: parent
        width: (style_size === 0 ? 692 : style_size === 1 ? 852 : 1040) * root.zoom
        height: (style_size === 0 ? 400 : style_size === 1 ? 506 : 626) * root.zoom

        Image {
            anchors.fill: parent
            source: root.resourceUrl + (style_size === 0 ? "common/CommonPopup/popup_box_small.png"
                                      : style_size === 1 ? "common/CommonPopup/popup_box_normal.png"
                                                         : "common/CommonPopup/popup_box_big.png")
        }

        Image {
            id: picture
            objectName: "popupPicture"
            visible: style_img === 1 || style_img === 2
            anchors.horizontalCenter: parent.horizontalCenter
            y: 40 * root.zoom
            width: visible ? (style_size === 0 ? 120 : 160) * root.zoom : 0
            height: width
            source: style_img === 1 ? root.resourceUrl + "common/CommonPopup/popup_crying.png"
                  : style_img === 2 ? root.resourceUrl + "common/CommonPopup/popup_smiling.png" : ""
        }

        Text {
            id: message
            objectName: "popupText"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 60 * root.zoom
            anchors.rightMargin: 60 * root.zoom
            anchors.top: picture.visible ? picture.bottom : parent.top
            anchors.topMargin: (picture.visible ? 16 : 64) * root.zoom
            anchors.bottom: buttons.visible ? buttons.top : parent.bottom
            anchors.bottomMargin: 16 * root.zoom
            text: root.text
            textFormat: root.textFormat
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: "Microsoft YaHei"
            font.pixelSize: (style_size === 0 ? 30 : 34) * root.zoom
            lineHeight: 1.15
            color: "#7e4825"
        }

        Row {
            id: buttons
            visible: root.hasConfirm || root.hasCancel
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 50 * root.zoom
            spacing: 52 * root.zoom

            PopupButton {
                objectName: "popupCancel"
                visible: root.hasCancel
                image: root.resourceUrl + (btn_cancel_path !== "" ? btn_cancel_path
                                                                  : "common/CommonPopup/popup_btn_cancel.png")
                onClicked: root.signalClickNo()
            }
            PopupButton {
                objectName: "popupOk"
                visible: root.hasConfirm
                image: root.resourceUrl + (btn_ok_path !== "" ? btn_ok_path
                                                              : "common/CommonPopup/popup_btn_ok.png")
                onClicked: root.signalClickYes()
            }
        }

        PopupButton {
            objectName: "popupClose"
            visible: style_close === 1
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.rightMargin: 4 * root.zoom
            anchors.topMargin: 4 * root.zoom
            image: root.resourceUrl + "common/CommonPopup/popup_close.png"
            onClicked: root.signalClickClose()
        }
    }

    // A button of one four-state image (normal, hovered, pressed, disabled),
    // as large as one slice of it times the zoom.
    component PopupButton: Item {
        id: button
        property string image
        signal clicked()
        width: face.implicitWidth * root.zoom
        height: face.implicitHeight * root.zoom
        Image {
            id: face
            anchors.fill: parent
            source: button.image === "" ? "" : button.image + "/4,"
                    + (!button.enabled ? 3 : area.pressed ? 2 : area.containsMouse ? 1 : 0)
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }
    }
}
