import QtQuick 2.12
import QtTest 1.12

LobbyFixture {
    name: "Popups"

    function init() {
        Journal.clear()
        EquipMgr.detectType = 0
    }

    function test_quitPopup() {
        makeFrame(1920, 1080)
        signIn()
        named("equipContainer", lobby()).addStack("EquipView", { "detect_auto": false, "detect_data": 7 })
        var quit = named("quitAppPopup")
        // A guide video on show stops.
        named("guideVideo", lobby()).item.visible = true
        quit.showPopupView(true)
        compare(Journal.argsOf("EquipView.showCamera"), [[false]])
        verify(Journal.count("GuideVideo.stop") >= 1)
        named("guideVideo", lobby()).item.visible = false
        clickNamed("popupCancel", quit)
        verify(!quit.visible)
        compare(Journal.argsOf("EquipView.showCamera"), [[false], [true]])
        compare(Journal.count("MainView.Exit"), 0)
        quit.showPopupView(true)
        clickNamed("popupOk", quit)
        verify(!quit.visible)
        compare(Journal.count("MainView.Exit"), 1)
    }

    // A picture of another shape than the advert's box keeps its aspect, and
    // the close button sits at the top right of what it paints.
    function test_advertKeepsItsAspect() {
        makeFrame(1920, 1080)
        signIn()
        MainView.signalShowAdTip(9, ResourceUrl + "NewUi/dialogs/logo.png")
        lobby().checkpopups()
        var ad = named("adTipView")
        verify(ad.visible)
        var box = named("adPicture", ad)
        tryCompare(box, "status", Image.Ready)
        var painted = named("adPainted", ad)
        fuzzyCompare(painted.width / painted.height, 3, 0.02)
        fuzzyCompare(painted.width, box.width, 1)
        var close = named("adClose", ad)
        var corner = close.mapToItem(painted, 0, close.height)
        fuzzyCompare(corner.x, painted.width, 1)
        fuzzyCompare(corner.y, 0, 1)
        var below = named("adDisable", ad).mapToItem(painted, 0, 0)
        verify(below.y > painted.height && below.y < painted.height + 40 * Zoom)
        clickNamed("adClose")
        verify(!ad.visible)
    }

    function test_tokenPopup() {
        makeFrame(1920, 1080)
        signIn()
        MainView.signalTokenInvalid("登录已过期")
        var tokens = named("tokenInvalidContainer", lobby())
        compare(tokens.currentName, "TokenInvalidPopup")
        compare(named("popupText", tokens).text, "登录已过期")
        clickNamed("popupOk", tokens)
        compare(Journal.count("MainView.onConfirmTokenInvalid"), 1)
        compare(tokens.depth, 0)
    }

    function test_reviewTips_data() {
        return [ { tag: "review", button: "reviewButton", go: true },
                 { tag: "close", button: "reviewClose", go: false } ]
    }

    function test_reviewTips(data) {
        makeFrame(1920, 1080)
        signIn()
        ClassMgr.signalReviewTips(1, 2, 3, 4, 1700000000000, "room-9", "Animals")
        var views = named("viewContainer", lobby())
        compare(views.currentName, "ReviewTipsPopup")
        compare(Journal.argsOf("MainView.doGotoReviewTipRecord")[0], ["room-9", 1700000000000])
        clickNamed(data.button, lobby())
        compare(views.depth, 0)
        compare(Journal.argsOf("MainView.doGotoReviewChoiceRecord")[0], ["room-9", 1700000000000, data.go])
        compare(Journal.count("OutlineWindow.JoinOutline"), data.go ? 1 : 0)
        if (data.go)
            compare(Journal.argsOf("OutlineWindow.JoinOutline")[0], [1, 2, 3, 4, 1700000000000, "room-9", "Animals", 2])
    }

    function test_outlineGetsThePageTransition() {
        makeFrame(1920, 1080)
        signIn()
        compare(named("outlineView", lobby()).item.pageTransform, named("outlineTransform", lobby()))
    }

    function test_layersFollowEachOther() {
        Journal.clear()
        makeFrame(1920, 1080)
        ArdmoorAccess.popupLink = "https://partner.invalid/"
        signIn()
        var partner = named("partnerPopup", lobby())
        verify(partner.visible)
        var tips = named("classTipsView", lobby()).item
        var outline = named("outlineView", lobby()).item
        compare(tips.outlinePageVisible, false)
        var guide = named("guideVideo", lobby()).item
        guide.visible = true
        var stops = Journal.count("GuideVideo.stop")
        outline.visible = true
        compare(tips.outlinePageVisible, true)
        verify(!partner.visible)
        compare(Journal.count("GuideVideo.stop"), stops + 1)
        tips.visible = true
        compare(Journal.count("GuideVideo.stop"), stops + 2)
        // Only a guide video on show is stopped: the hidden one keeps its
        // automatic start.
        guide.visible = false
        tips.visible = false
        tips.visible = true
        compare(Journal.count("GuideVideo.stop"), stops + 2)
        ArdmoorAccess.popupLink = ""
    }

    function test_classTipsClearThePopups() {
        makeFrame(1920, 1080)
        signIn()
        var views = named("viewContainer", lobby())
        views.addStack("AboutView", {})
        compare(named("aboutVersion", lobby()).text, "当前版本:v3.1.4")
        ClassMgr.signalShowTips("快上课了", {}, false)
        compare(views.depth, 0)
    }

    function test_unknownPopupIsNotPushed() {
        makeFrame(1920, 1080)
        signIn()
        ignoreWarning(/no page named/)
        var views = named("viewContainer", lobby())
        compare(views.addStack("NoSuchView", {}), null)
        compare(views.depth, 0)
    }

    function test_logoutPopup() {
        makeFrame(1920, 1080)
        signIn()
        var views = named("viewContainer", lobby())
        views.addStack("LogoutView", {})
        clickNamed("popupOk", lobby())
        compare(views.depth, 0)
        compare(Journal.count("AccountMgr.LogOut"), 1)
    }

    function test_signInSwitchAndUserInfo() {
        makeFrame(1920, 1080)
        signIn()
        compare(Journal.count("AccountMgr.actionRecordUserLogin"), 1)
        AccountMgr.userInfoChanged()
        compare(Journal.count("AccountMgr.GetUserInfo"), 1)
        AccountMgr.responseGetUserInfo(0, "", JSON.stringify({ "studentInfo": { "nickName": "小明" } }))
        compare(frame.userInfo.nickName, "小明")
        AccountMgr.responseGetUserInfo(-1, "x", "")
        compare(frame.userInfo.nickName, "小明")
        signOut()
        compare(Journal.count("AccountMgr.actionRecordUserLogout"), 1)
        compare(frame.userInfo.nickName, "小明")
    }

    SignalSpy { id: yesSpy; signalName: "signalClickYes" }
    Item { id: host; width: 1920; height: 1080 }

    // A host stack that hands no stackView (the account page's) acts on the
    // popup's own signals; the popup then does nothing more itself.
    function test_logoutPopupInAnotherHost() {
        Journal.clear()
        var component = Qt.createComponent("qrc:/qml/popups/LogoutPopup.qml")
        verify(component.status === Component.Ready, component.errorString())
        var popup = createTemporaryObject(component, host)
        yesSpy.target = popup
        clickNamed("popupOk", popup)
        compare(yesSpy.count, 1)
        compare(Journal.count("AccountMgr.LogOut"), 0)
    }
}
