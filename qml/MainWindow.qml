import QtQuick 2.12
import QtMultimedia 5.12
import "base"
import "common"
import "Loading"
import "LoadingView"
import "MainWindowApi.js" as Api

// The lobby view: the course screens with their control bar, the outline and
// class-tips layers, the popup containers, the loading views, the toast, the
// guide video, the partner popup and the feature guide, bottom to top. When
// created it plays its start animation and then runs the start chain.
Item {
    id: mainWindow
    objectName: "mainWindow"
    anchors.fill: parent

    property real scaleBg: 0.8
    property real scaleStage: 0.4
    property bool updateInited: false
    // Marks of the start chain, fresh in every lobby view.
    property bool equipShown: false
    property bool guideStarted: false
    property bool partnerTried: false

    readonly property var courseViews: ({
        "1": "NewUi/MainLevelListView.qml",
        "2": "NewUi/MainDetailListView.qml",
        "3": "NewUi/IntensiveLevelListView.qml",
        "4": "NewUi/IntensiveDetailListView.qml",
        "5": "NewUi/AiDetailListView.qml",
        "6": "NewUi/StageTestListView.qml"
    })

    readonly property bool blocked: startAnimation.running || viewContainer.depth > 0 || equipContainer.depth > 0
        || tokenInvalidContainer.depth > 0 || courseListLoading.visible || listSwitchLoading.visible
        || intensiveStateLoading.visible || outlineLoading.visible || joinClassLoading.visible
        || ui_common_toast.visible || (guideVideo.item !== null && guideVideo.item.visible) || partnerPopup.visible

    function checkpopups() {
        Api.showStartViews()
    }

    function hasClassMgr() {
        return typeof ClassMgr !== "undefined" && ClassMgr !== null
    }

    function loadCourseList() {
        if (!hasClassMgr())
            return
        var file = courseViews[String(ClassMgr.showType)]
        if (file !== undefined && courseList.source.toString() !== Qt.resolvedUrl(file).toString())
            courseList.source = file
    }

    // A switch to another screen loads it only once the clouds have closed;
    // between the request and that moment a new showType waits for them.
    property bool switchClosing: false

    // The lobby's clock for the screens' once-a-second texts: while the
    // control bar steps a moving picture, their ticks wait for its next step
    // (CardClock.qml), and both changes are drawn in one frame.
    readonly property bool stepping: controlBar.item !== null && controlBar.item.stepping === true
    signal stepped()

    // The course screen on show paints the whole view (MainFrame.qml).
    readonly property bool coversWindow: courseList.item !== null && courseList.item.coversWindow === true

    // The outline covers the course screens and the control bar.
    readonly property bool coursesCovered: outline.item !== null && outline.item.visible
    // The keys go to the course screen while nothing above it takes them.
    readonly property bool keysFree: !blocked && !coursesCovered && !classTipsShown()
    function giveKeysToScreen() {
        if (keysFree && courseList.item)
            courseList.item.forceActiveFocus()
    }
    onKeysFreeChanged: giveKeysToScreen()

    function classTipsShown() {
        return classTips.item !== null && classTips.item.visible
    }

    function autoStartGuideVideo() {
        if (guideVideo.item && guideVideo.item.autoStart)
            guideVideo.item.autoStart()
    }
    function startGuideVideo() {
        if (guideVideo.item && guideVideo.item.start)
            guideVideo.item.start()
    }
    // Only a guide video on show is stopped: stopping the hidden mask would
    // use up its one automatic start (a class tip that comes before the
    // start chain's guide would cancel the guide for the whole lobby view).
    function stopGuideVideo() {
        if (guideVideo.item && guideVideo.item.visible && guideVideo.item.stop)
            guideVideo.item.stop()
    }

    // The device check's camera, switched off while the quit popup covers it.
    function showEquipCamera(show) {
        var page = equipContainer.find("EquipView")
        if (page && typeof page.showCamera === "function")
            page.showCamera(show)
    }
    function onQuitPopupVisible(visible) {
        if (visible) {
            stopGuideVideo()
            partnerPopup.hide()
        }
        showEquipCamera(!visible)
    }

    // The actions of the settings menu's entries.
    function runSetting(entry) {
        switch (entry) {
        case "guide": startGuideVideo(); break
        case "equip": equipContainer.addStack("EquipView", { "detect_auto": false, "detect_data": 7 }); break
        case "shadow": viewContainer.addStack("ShadowPopup", {}); break
        case "system": viewContainer.addStack("SystemView", {}); break
        case "help": viewContainer.addStack("HelpView", {}); break
        case "about": viewContainer.addStack("AboutView", {}); break
        }
    }

    Component.onCompleted: {
        loadCourseList()
        startAnimation.start()
    }
    Component.onDestruction: {
        if (hasClassMgr())
            ClassMgr.stopDetect()
    }

    Audio {
        id: greeting
        source: "file://" + AppPath + "sound/shadow.mp3"
        autoPlay: true
    }

    SequentialAnimation {
        id: startAnimation
        PauseAnimation { duration: 1000 }
        ParallelAnimation {
            NumberAnimation { target: controlBar; property: "opacity"; to: 1; duration: 600 }
            NumberAnimation { target: mainWindow; property: "scaleBg"; to: 1; duration: 600 }
            NumberAnimation { target: mainWindow; property: "scaleStage"; to: 1; duration: 600 }
        }
        ScriptAction {
            script: {
                Api.showStartViews()
                mainWindow.updateInited = true
            }
        }
    }

    Connections {
        target: mainWindow.hasClassMgr() ? ClassMgr : null
        ignoreUnknownSignals: true
        function onShowTypeChanged() {
            if (!mainWindow.switchClosing)
                mainWindow.loadCourseList()
        }
        function onSignalGetCourseList(bLogin, nType) {
            if (!bLogin && nType !== ClassMgr.showType)
                mainWindow.switchClosing = true
        }
        function onSignalShowTips() { viewContainer.clearStack() }
        function onSignalReviewTips(nCourseType, nLevel, nUnit, nLesson, nStartTime, sClassRoomId, sTopic) {
            viewContainer.addStack("ReviewTipsPopup", {
                "coursetype": nCourseType, "level": nLevel, "unit": nUnit, "lesson": nLesson,
                "starttime": nStartTime, "classroomid": sClassRoomId, "topic": sTopic })
        }
    }

    Connections {
        target: MainView
        ignoreUnknownSignals: true
        function onSignalTokenInvalid(error) {
            tokenInvalidContainer.addStack("TokenInvalidPopup", { "sError": error })
        }
    }

    // 1. The course screen of ClassMgr.showType.
    Loader {
        id: courseList
        objectName: "courseList"
        anchors.fill: parent
        focus: true
        onLoaded: mainWindow.giveKeysToScreen()
    }

    // 2. The control bar, faded in by the start animation.
    Loader {
        id: controlBar
        objectName: "controlBar"
        anchors.fill: parent
        opacity: 0
        source: "NewUi/ControlBar.qml"
    }

    Connections {
        target: controlBar.item
        ignoreUnknownSignals: true
        function onStepped() { mainWindow.stepped() }
    }

    // 3. The outline view; 4. the class-tips view.
    Loader {
        id: outline
        objectName: "outlineView"
        anchors.fill: parent
        source: "OutlineWindow/Outline.qml"
        // The outline switches its pages behind the lobby's cloud transition.
        onLoaded: {
            if ("pageTransform" in item)
                item.pageTransform = outlineTransform
        }
    }
    Loader {
        id: classTips
        objectName: "classTipsView"
        anchors.fill: parent
        source: "ClassTipsView/ClassTipsView.qml"
    }
    // The class tips enter a class by themselves only while the outline shows.
    Binding {
        target: classTips.item
        property: "outlinePageVisible"
        value: outline.item !== null && outline.item.visible
        when: classTips.item !== null && ("outlinePageVisible" in classTips.item)
    }
    Connections {
        target: outline.item
        ignoreUnknownSignals: true
        function onVisibleChanged() {
            if (outline.item.visible) {
                mainWindow.stopGuideVideo()
                partnerPopup.hide()
            }
        }
    }
    Connections {
        target: classTips.item
        ignoreUnknownSignals: true
        function onVisibleChanged() {
            if (classTips.item.visible) {
                mainWindow.stopGuideVideo()
                partnerPopup.hide()
            }
        }
    }

    // The outline's page transition, over the course screens and the outline.
    Transform {
        id: outlineTransform
        objectName: "outlineTransform"
    }

    // 5. No clicks reach the lobby while anything above it is busy.
    CvMouseFilter {
        objectName: "lobbyMouseFilter"
        enabled: mainWindow.blocked
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    // 6. The lobby's popups.
    CommonStackView {
        id: viewContainer
        objectName: "viewContainer"
        anchors.fill: parent
        pages: ({
            "SettingView": "popups/SettingView.qml",
            "AccountInfoView": "AccountInfoView/AccountInfoView.qml",
            "SystemView": "EquipView/SystemView.qml",
            "ClassEvaluateView": "EvaluateView/ClassEvaluateView.qml",
            "ReserveClassView": "popups/ReserveClassView.qml",
            "HelpView": "popups/HelpPopup.qml",
            "AboutView": "popups/AboutPopup.qml",
            "MessagePopup": "popups/MessagePopup.qml",
            "QrcodePopup": "popups/QrcodePopup.qml",
            "QrcodePopup2": "popups/QrcodePopup2.qml",
            "ReviewTipsPopup": "popups/ReviewTipsPopup.qml",
            "ShadowPopup": "popups/ShadowPopup.qml",
            "LogoutView": "popups/LogoutPopup.qml"
        })
        // The lesson rating screen of the lobby asks to be closed; it rates
        // the list on show.
        onPushed: {
            if (name !== "ClassEvaluateView")
                return
            if ("showType" in page && page.showType === 0 && mainWindow.hasClassMgr())
                page.showType = ClassMgr.showType
            page.closeRequested.connect(function() {
                if (viewContainer.currentName === "ClassEvaluateView")
                    viewContainer.pop()
            })
        }
    }

    // 7. The loading views.
    CourseListLoadingView { id: courseListLoading }
    ListSwitchLoadingView {
        id: listSwitchLoading
        onSwitchMiddle: {
            mainWindow.switchClosing = false
            mainWindow.loadCourseList()
        }
    }
    IntensiveStateLoadingView { id: intensiveStateLoading }
    OutlineLoadingView { id: outlineLoading }
    JoinClassLoadingView { id: joinClassLoading }

    // 8. The toast.
    CommonToast {
        id: ui_common_toast
        objectName: "ui_common_toast"
        anchors.centerIn: parent
        visible: false
        interval: 3000
        hideOnClose: true
    }

    // 9. The guide video layer.
    Loader {
        id: guideVideo
        objectName: "guideVideo"
        anchors.fill: parent
        source: "GuideVideo/GuideVideoMask.qml"
    }
    Connections {
        target: guideVideo.item
        ignoreUnknownSignals: true
        function onVisibleChanged() {
            if (guideVideo.item.visible)
                partnerPopup.hide()
        }
    }

    // 10. The partner popup.
    PartnerPopup { id: partnerPopup }

    // 11. The device check; 12. the invalid sign-in notice.
    CommonStackView {
        id: equipContainer
        objectName: "equipContainer"
        anchors.fill: parent
        pages: ({ "EquipView": "EquipView/EquipView.qml" })
    }
    CommonStackView {
        id: tokenInvalidContainer
        objectName: "tokenInvalidContainer"
        anchors.fill: parent
        pages: ({ "TokenInvalidPopup": "popups/TokenInvalidPopup.qml" })
    }

    // 13. The feature guide.
    FeatureGuideView {
        id: featureGuide
        onFinished: mainWindow.checkpopups()
    }
}
