import QtQuick 2.12
import "Loading"
import "LoadingView"
import "popups"
import "MainWindowApi.js" as Api

// The lobby window's QML: the sign-in views until the student is signed in,
// the lobby view afterwards, and the popups that sit above both (advert,
// update tip, quit confirmation). It computes the zoom of the whole window.
Rectangle {
    id: mainFrame
    objectName: "mainFrame"
    // Under a lobby screen that paints the whole window itself the frame's
    // colour would only be drawn to be covered, at every frame.
    color: lobbyCovers ? "transparent" : "#fdf3dc"
    readonly property bool lobbyCovers: viewLoader.item !== null && viewLoader.item.objectName === "mainWindow"
                                        && viewLoader.item.coversWindow === true

    property bool bShowGuideVideo: false
    property var userInfo: ({ "nickName": "" })
    property bool isNewUser: false
    property int lastWidth: -1
    property int lastHeight: -1
    property bool isWideScreen: true
    property real windowZoom: 1
    property int contentW: 0
    property int contentH: 0
    property int contentY: 0
    property bool switchToMain: false
    property bool isShowUpdateTip: false
    property bool isShowGroupBuyAd: false

    signal resize()

    // The zoom is computed from the completion on (after the stored sign-in).
    property bool started: false

    // The lobby view when it is loaded, else null.
    function mainWindowItem() {
        var item = viewLoader.item
        return item && item.objectName === "mainWindow" ? item : null
    }
    function checkpopups() {
        var main = mainWindowItem()
        if (main)
            main.checkpopups()
    }

    function updateZoom() {
        if (!started)
            return
        if (width === lastWidth && height === lastHeight)
            return
        lastWidth = width
        lastHeight = height
        var r = Api.computeZoom(width, height)
        isWideScreen = r.isWideScreen
        windowZoom = r.windowZoom
        contentW = r.contentW
        contentH = r.contentH
        contentY = r.contentY
        MainView.setZoom(r.zoom)
        resize()
    }

    onWidthChanged: updateZoom()
    onHeightChanged: updateZoom()
    Component.onCompleted: {
        // The controllers come with their parts; the frame works without them.
        if (typeof AccountMgr !== "undefined")
            AccountMgr.AutoLogIn()
        started = true
        updateZoom()
    }

    Connections {
        target: typeof AccountMgr !== "undefined" ? AccountMgr : null
        ignoreUnknownSignals: true
        function onLoginStateChanged(bLogin) {
            if (bLogin)
                AccountMgr.actionRecordUserLogin()
            else
                AccountMgr.actionRecordUserLogout()
            mainFrame.switchToMain = bLogin
            transform.startAnimation()
        }
        function onUserInfoChanged() {
            AccountMgr.GetUserInfo()
        }
        function onResponseGetUserInfo(code, error, result) {
            if (code !== 0)
                return
            try {
                var info = JSON.parse(result).studentInfo
                if (info)
                    mainFrame.userInfo = info
            } catch (e) {
                MainView.onQmlLogInfo("user info is no JSON")
            }
        }
    }

    Connections {
        target: MainView
        ignoreUnknownSignals: true
        function onSignalShowUpdateTip(version, logs, updateType) {
            var main = mainFrame.mainWindowItem()
            updateTip.initUpdateView(version, logs, updateType, main ? main.updateInited : false)
        }
        function onSignalShowAdTip(adId, adUrl) {
            adTipView.initAdView(adUrl, adId)
        }
    }

    Loader {
        id: viewLoader
        objectName: "viewLoader"
        anchors.fill: parent
        focus: true
        source: "AccountView/AccountView.qml"
    }

    LoginLoadingView {
        id: loginLoadingView
    }

    Transform {
        id: transform
        objectName: "viewTransform"
        onLoadingCloudIng: viewLoader.source = mainFrame.switchToMain ? "MainWindow.qml" : "AccountView/AccountView.qml"
    }

    AdTipView {
        id: adTipView
        objectName: "adTipView"
    }

    UpdateTip {
        id: updateTip
        objectName: "updateTipPopup"
    }

    QuitAppPopup {
        id: quitAppPopup
        objectName: "quitAppPopup"
    }
}
