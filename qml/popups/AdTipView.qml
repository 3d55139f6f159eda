import QtQuick 2.12
import "../base"

// The advert: the remote picture, a close button and "不再提示". Every
// visibility change is reported (display time and "ad_show"); hiding goes on
// with the start chain.
Item {
    id: root
    anchors.fill: parent
    visible: false

    property string adUrl: ""
    property int adId: 0

    function initAdView(url, id) {
        mainFrame.isShowGroupBuyAd = true
        adUrl = url
        adId = id
    }
    function showView() {
        visible = true
    }

    onVisibleChanged: {
        MainView.RecordShowAdTip(adId, visible)
        if (!visible)
            mainFrame.checkpopups()
    }

    Rectangle {
        anchors.fill: parent
        color: "#99000000"
    }
    CvMouseFilter {
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    // The picture keeps its aspect inside its 678 x 720 box; the close
    // button and "不再提示" keep to the part it paints.
    Image {
        id: box
        objectName: "adPicture"
        width: 678 * Zoom
        height: 720 * Zoom
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -30 * Zoom
        asynchronous: true
        fillMode: Image.PreserveAspectFit
        visible: status === Image.Ready
        source: root.adUrl
    }
    Item {
        id: picture
        objectName: "adPainted"
        anchors.centerIn: box
        width: box.status === Image.Ready ? box.paintedWidth : box.width
        height: box.status === Image.Ready ? box.paintedHeight : box.height
    }

    Image {
        objectName: "adClose"
        width: 48 * Zoom
        height: 48 * Zoom
        anchors.left: picture.right
        anchors.bottom: picture.top
        source: ResourceUrl + "NewUi/common/close.png"
        MouseArea {
            anchors.fill: parent
            onClicked: root.visible = false
        }
    }

    Text {
        objectName: "adDisable"
        anchors.horizontalCenter: picture.horizontalCenter
        anchors.top: picture.bottom
        anchors.topMargin: 20 * Zoom
        text: "不再提示"
        font.family: "Microsoft YaHei"
        font.pixelSize: Math.max(1, 26 * Zoom)
        font.underline: true
        color: "#ffffff"
        MouseArea {
            anchors.fill: parent
            onClicked: {
                root.visible = false
                MainView.RecordDisableAdTip(root.adId)
            }
        }
    }
}
