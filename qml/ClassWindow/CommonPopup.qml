import QtQuick 2.0

// The common message popup: a box of three sizes with an optional close
// button, an optional picture, the message and up to two buttons. The owner
// (CCommonPopup) sets the style_* properties, the button images and the text.
Item {
    id: root
    width: 1440
    height: 810

    property int style_size: 2   // 0 small, 1 normal, 2 big
    property int style_close: 0  // 0 none, 1 shown
    property int style_img: 0    // 0 none, 1 crying, 2 smiling
    property int style_btn: 1    // 0 none, 1 OK, 2 Cancel, 3 OK and Cancel, 4 Retry, 5 Retry and Cancel
    property string btn_ok_path: ""
    property string btn_cancel_path: ""
    property string text: ""

    readonly property bool retry: style_btn === 4 || style_btn === 5
    readonly property bool hasCancel: style_btn === 2 || style_btn === 3 || style_btn === 5
    readonly property bool hasConfirm: style_btn === 1 || style_btn === 3 || style_btn === 4 || style_btn === 5

    Rectangle {
        anchors.fill: parent
        color: "#73000000"
    }

    Item {
        id: box
        objectName: "box"
        anchors.centerIn: parent
        width: style_size === 0 ? 520 : style_size === 1 ? 640 : 780
        height: style_size === 0 ? 300 : style_size === 1 ? 380 : 470
        scale: BaseZoom ? Zoom : 0.75 * Zoom

        Image {
            anchors.fill: parent
            source: style_size === 0 ? ResourceUrl + "ClassWindow/CommonPopup/popup_box_small.png"
                  : style_size === 1 ? ResourceUrl + "ClassWindow/CommonPopup/popup_box_normal.png"
                  : ResourceUrl + "ClassWindow/CommonPopup/popup_box_big.png"
        }

        Image {
            id: picture
            objectName: "picture"
            visible: style_img === 1 || style_img === 2
            anchors.horizontalCenter: parent.horizontalCenter
            y: 34
            width: visible ? (style_size === 0 ? 96 : 128) : 0
            height: visible ? width : 0
            source: style_img === 1 ? ResourceUrl + "ClassWindow/CommonPopup/popup_crying.png"
                  : style_img === 2 ? ResourceUrl + "ClassWindow/CommonPopup/popup_smiling.png" : ""
        }

        Text {
            id: message
            objectName: "message"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 48
            anchors.rightMargin: 48
            anchors.top: picture.visible ? picture.bottom : parent.top
            anchors.topMargin: picture.visible ? 16 : 56
            anchors.bottom: buttons.visible ? buttons.top : parent.bottom
            anchors.bottomMargin: 16
            text: root.text
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: "Microsoft YaHei"
            font.pixelSize: style_size === 0 ? 24 : 28
            color: "#7e4825"
        }

        Row {
            id: buttons
            visible: style_btn !== 0
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40
            spacing: 40

            PopupButton {
                objectName: "cancelButton"
                visible: root.hasCancel
                image: ResourceUrl + (btn_cancel_path !== "" ? btn_cancel_path
                                                        : "ClassWindow/CommonPopup/popup_btn_cancel.png")
                onClicked: CCommonPopup.clickNo()
            }
            PopupButton {
                objectName: "confirmButton"
                visible: root.hasConfirm
                image: ResourceUrl + (btn_ok_path !== "" ? btn_ok_path
                                    : root.retry ? "ClassWindow/CommonPopup/popup_btn_retry.png"
                                    : "ClassWindow/CommonPopup/popup_btn_ok.png")
                onClicked: root.retry ? CCommonPopup.clickRetry() : CCommonPopup.clickYes()
            }
        }

        Item {
            objectName: "closeButton"
            visible: style_close === 1
            width: 44
            height: 44
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.rightMargin: 2
            anchors.topMargin: 2
            Image {
                anchors.fill: parent
                source: ResourceUrl + "ClassWindow/CommonPopup/popup_close.png/4,"
                        + (closeArea.pressed ? 2 : closeArea.containsMouse ? 1 : 0)
            }
            MouseArea {
                id: closeArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: CCommonPopup.clickClose()
            }
        }
    }

    // A button image of four states in a column: normal, hovered, pressed, disabled.
    component PopupButton: Item {
        property string image
        signal clicked()
        width: 200
        height: 64
        Image {
            anchors.fill: parent
            source: parent.image + "/4," + (area.pressed ? 2 : area.containsMouse ? 1 : 0)
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: parent.clicked()
        }
    }
}
