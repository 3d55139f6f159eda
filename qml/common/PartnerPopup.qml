import QtQuick 2.12
import "../base"

// The partner brand's popup entry. tryShow() shows it once, and only when the
// partner window ("ArdmoorAccess") is published and has a popup link; the
// showing is recorded there. Its picture opens the partner page.
Item {
    id: root
    objectName: "partnerPopup"
    anchors.fill: parent
    visible: false

    readonly property int kPopup: 1000
    readonly property int kShowLabel: 1010
    property bool shownOnce: false
    property string icon: ""

    function partner() {
        return typeof ArdmoorAccess !== "undefined" ? ArdmoorAccess : null
    }

    function tryShow() {
        var access = partner()
        if (shownOnce || !access || access.getArdmoorLink(kPopup) === "")
            return false
        shownOnce = true
        icon = access.getArdmoorIcon(kPopup)
        visible = true
        access.doRecordArdmoorAccess(kShowLabel, kPopup)
        return true
    }

    function hide() {
        visible = false
    }

    Rectangle {
        anchors.fill: parent
        color: "#99000000"
    }
    CvMouseFilter {}

    Image {
        id: picture
        objectName: "partnerPicture"
        width: 600 * Zoom
        height: 600 * Zoom
        anchors.centerIn: parent
        fillMode: Image.PreserveAspectFit
        source: root.icon !== "" ? root.icon : ResourceUrl + "NewUi/dialogs/partner_popup.png"
        MouseArea {
            anchors.fill: parent
            onClicked: {
                root.hide()
                var access = root.partner()
                if (access)
                    access.openArdmathUrl(root.kPopup)
            }
        }
    }

    Image {
        objectName: "partnerClose"
        width: 38 * Zoom
        height: 38 * Zoom
        anchors.left: picture.right
        anchors.bottom: picture.top
        source: ResourceUrl + "NewUi/common/close.png"
        MouseArea {
            anchors.fill: parent
            onClicked: root.hide()
        }
    }
}
