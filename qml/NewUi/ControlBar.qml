import QtQuick 2.12
import "../base"
import "ControlBarApi.js" as Api

// The bar over every course screen: on the map the name plate, the partner
// entry and the entries (AI, test class, intensive, stage tests, booking)
// with their tip cards; on every screen reload and settings.
Item {
    id: bar
    objectName: "controlBar"
    property real zoom: typeof Zoom !== "undefined" ? Zoom : 1
    property var intensiveCourse: null
    property var testCourse: null
    property string intensiveTips: ""
    property string testTips: ""
    readonly property bool onMap: Api.mapOnly(ClassMgr.showType)
    // The partner window may be missing (not published): then no entry.
    readonly property var partner: typeof ArdmoorAccess !== "undefined" ? ArdmoorAccess : null
    readonly property string partnerLink: bar.onMap && bar.partner ? bar.partner.getArdmoorLink(Api.PARTNER_LABEL) : ""
    // The AI entry's steps, the lobby's clock while it moves (MainWindow.qml).
    readonly property bool stepping: aiEntry.stepping
    signal stepped()

    anchors.fill: parent

    function join(course) {
        if (!course)
            return
        var a = Api.joinArguments(course)
        ClassroomDoorKeeper.JoinCourse(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7])
    }

    Connections {
        target: ClassMgr
        function onSignalShowIntensiveTips(tips, course) { bar.intensiveCourse = course; bar.intensiveTips = tips }
        function onSignalUpdateIntensiveTips(tips) { bar.intensiveTips = tips }
        function onSignalHideIntensiveTips() { bar.intensiveCourse = null }
        function onSignalShowTestTips(tips, course) { bar.testCourse = course; bar.testTips = tips }
        function onSignalUpdateTestTips(tips) { bar.testTips = tips }
        function onSignalHideTestTips() { bar.testCourse = null }
    }

    Image {
        objectName: "namePlate"
        visible: bar.onMap
        x: 30 * bar.zoom
        y: 30 * bar.zoom
        width: 360 * bar.zoom
        height: 100 * bar.zoom
        source: ResourceUrl + "NewUi/controlView/name.png"
        VdText {
            objectName: "nickName"
            x: 110 * bar.zoom
            width: 230 * bar.zoom
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: typeof mainFrame !== "undefined" && mainFrame && mainFrame.userInfo ? mainFrame.userInfo.nickName : ""
            fontIndex: "NewUi_393F5732#" + bar.zoom
        }
        CvMouseFilter { onClicked: viewContainer.addStack("AccountInfoView", {}) }
    }

    Image {
        objectName: "partnerEntry"
        visible: bar.partnerLink !== ""
        x: 30 * bar.zoom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 30 * bar.zoom
        width: 260 * bar.zoom
        height: 152 * bar.zoom
        fillMode: Image.PreserveAspectFit
        source: visible ? Api.partnerPicture(bar.partner.getArdmoorIcon(Api.PARTNER_LABEL), ResourceUrl) : ""
        scale: partnerHover.containsMouse ? 1.02 : 1
        CvMouseFilter {
            id: partnerHover
            onClicked: bar.partner.openArdmathUrl(Api.PARTNER_LABEL)
        }
    }

    Row {
        objectName: "entries"
        visible: bar.onMap
        anchors.right: parent.right
        anchors.rightMargin: 30 * bar.zoom
        y: 30 * bar.zoom
        spacing: 20 * bar.zoom

        SpriteStrip {
            id: aiEntry
            objectName: "aiEntry"
            visible: ClassMgr.aiStatus
            zoom: bar.zoom
            source: ResourceUrl + "NewUi/controlView/aiAnimation.png"
            frameCount: 33
            frameWidth: 120
            frameHeight: 122
            frameRate: 20
            // Still while the outline covers it.
            running: typeof mainWindow === "undefined" || !mainWindow || mainWindow.coursesCovered !== true
            onStepped: bar.stepped()
            CvMouseFilter { onClicked: ClassMgr.GetCourseList(5) }
        }
        Item {
            objectName: "testClassEntry"
            visible: bar.testCourse !== null
            width: 120 * bar.zoom
            height: 120 * bar.zoom
            CourseButton {
                zoom: bar.zoom
                width: 120 * bar.zoom
                height: 120 * bar.zoom
                picture: "NewUi/controlView/btnTestClass.png"
            }
            TipsCard {
                objectName: "testTipsCard"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 124 * bar.zoom
                zoom: bar.zoom
                tips: bar.testTips
                topic: bar.testCourse ? bar.testCourse.topic : ""
                onJoinClick: bar.join(bar.testCourse)
            }
        }
        Item {
            width: 120 * bar.zoom
            height: 120 * bar.zoom
            CourseButton {
                objectName: "intensiveEntry"
                zoom: bar.zoom
                width: 120 * bar.zoom
                height: 120 * bar.zoom
                picture: "NewUi/controlView/btnIntensive.png"
                onClicked: ClassMgr.GetCourseList(3)
            }
            TipsCard {
                objectName: "intensiveTipsCard"
                visible: bar.intensiveCourse !== null
                anchors.horizontalCenter: parent.horizontalCenter
                y: 124 * bar.zoom
                zoom: bar.zoom
                tips: bar.intensiveTips
                topic: bar.intensiveCourse ? bar.intensiveCourse.topic : ""
                onJoinClick: bar.join(bar.intensiveCourse)
            }
        }
        CourseButton {
            objectName: "stageTestEntry"
            zoom: bar.zoom
            width: 120 * bar.zoom
            height: 120 * bar.zoom
            picture: "NewUi/controlView/btnStageTest.png"
            onClicked: ClassMgr.GetCourseList(6)
        }
        CourseButton {
            objectName: "bookingEntry"
            zoom: bar.zoom
            width: 120 * bar.zoom
            height: 120 * bar.zoom
            picture: "NewUi/controlView/btnBooking.png"
            onClicked: viewContainer.addStack("QrcodePopup", { "text": Api.BOOKING_TEXT, "qrcode": ClassMgr.GetBookingQrUrl() })
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 30 * bar.zoom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 30 * bar.zoom
        spacing: 20 * bar.zoom
        CourseButton {
            objectName: "reloadEntry"
            zoom: bar.zoom
            width: 120 * bar.zoom
            height: 120 * bar.zoom
            picture: "NewUi/controlView/btnReload.png"
            onClicked: ClassMgr.Refresh()
        }
        CourseButton {
            objectName: "settingEntry"
            zoom: bar.zoom
            width: 120 * bar.zoom
            height: 120 * bar.zoom
            picture: "NewUi/controlView/btnSetting.png"
            onClicked: viewContainer.addStack("SettingView", {})
        }
    }
}
