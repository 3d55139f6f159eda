import QtQuick 2.12
import QtTest 1.12

LobbyFixture {
    name: "StartChain"

    function init() {
        Journal.clear()
        EquipMgr.detectType = 0
        ArdmoorAccess.popupLink = ""
    }

    function indexAfter(names, name, from) {
        for (var i = from; i < names.length; ++i) {
            if (names[i] === name)
                return i
        }
        return -1
    }

    function test_order() {
        EquipMgr.detectType = 3
        ArdmoorAccess.popupLink = "https://partner.invalid/"
        makeFrame(1920, 1080)
        // Both arrive while the sign-in views are shown: they wait for the chain.
        MainView.signalShowUpdateTip("2.0.1", "新功能", "unforce")
        MainView.signalShowAdTip(7, "")
        frame.isNewUser = true
        verify(!named("updateTipPopup").visible)
        signIn(true)

        // 1. The update tip.
        verify(named("updateTipPopup").visible)
        compare(Journal.argsOf("MainView.RecordShowUpdateTip")[0], ["2.0.1", "unforce"])
        clickNamed("popupCancel", named("updateTipPopup"))
        verify(!named("updateTipPopup").visible)
        compare(Journal.argsOf("MainView.onUpdateClickResult")[0], [false, "2.0.1"])

        // 2. The advert.
        verify(named("adTipView").visible)
        clickNamed("adClose")
        compare(Journal.argsOf("MainView.RecordShowAdTip"), [[7, true], [7, false]])

        // 3. The booking card.
        var lobbyView = lobby()
        var views = named("viewContainer", lobbyView)
        compare(views.currentName, "ReserveClassView")
        clickNamed("reserveClose", lobbyView)
        compare(views.depth, 0)

        // 4. The device check, automatic, with the mask.
        var equip = named("equipContainer", lobbyView)
        compare(equip.currentName, "EquipView")
        compare(Journal.argsOf("EquipView.created")[0], [true, 3])
        compare(Journal.argsOf("MainView.onQmlLogInfo")[0], ["DeviceCheck appear"])
        equip.pop()
        // The current lesson card's course-material button, where the map puts it.
        createTemporaryQmlObject("import QtQuick 2.12; Item { objectName: 'cardOutline'; x: 600; y: 360; "
                                 + "width: 176; height: 45 }", lobbyView)
        lobbyView.checkpopups()

        // 5. The feature guide, both pictures new; a click finishes it. The
        // course-material tip points at the lesson card's button.
        var guide = named("featureGuideView", lobbyView)
        verify(guide.visible)
        compare(guide.shown.length, 2)
        var pointer = named("guidePointer", guide)
        verify(pointer.visible)
        compare(pointer.target.objectName, "cardOutline")
        verify(ConfigMgr.GetStageAnimation("guide_book(2, 0, 25, 1)"))
        verify(ConfigMgr.GetStageAnimation("guide_reload(2, 0, 25, 1)"))
        mouseClick(guide)
        verify(!guide.visible)

        // 6. Reminders, the guide video and the partner popup.
        var names = Journal.names()
        compare(Journal.argsOf("ArdmoorAccess.doRecordArdmoorAccess")[0], [1010, 1000])
        verify(named("partnerPopup", lobbyView).visible)
        var steps = ["MainView.RecordShowUpdateTip", "MainView.onUpdateClickResult", "MainView.RecordShowAdTip",
                     "EquipView.created", "ClassMgr.startDetect", "GuideVideo.autoStart",
                     "ArdmoorAccess.doRecordArdmoorAccess"]
        var last = -1
        for (var i = 0; i < steps.length; ++i) {
            var at = indexAfter(names, steps[i], last + 1)
            verify(at > last, steps[i] + " out of order in " + names.join(", "))
            last = at
        }
        compare(Journal.count("ClassMgr.startDetect"), 1)

        // The partner popup comes once: a later run of the chain leaves it.
        named("partnerPopup", lobbyView).hide()
        lobbyView.checkpopups()
        compare(Journal.count("ArdmoorAccess.doRecordArdmoorAccess"), 1)
        compare(Journal.count("ClassMgr.startDetect"), 2)
    }

    function test_forcedKindsOfferOkOnly_data() {
        return [ { tag: "force_all", kind: "force_all", cancel: false },
                 { tag: "force_increase", kind: "force_increase", cancel: false },
                 { tag: "unforce", kind: "unforce", cancel: true } ]
    }

    function test_forcedKindsOfferOkOnly(data) {
        makeFrame(1920, 1080)
        signIn()
        MainView.signalShowUpdateTip("3.0", "notes", data.kind)
        var tip = named("updateTipPopup")
        verify(tip.visible)
        verify(isShown(named("popupOk", tip)))
        compare(isShown(named("popupCancel", tip)), data.cancel)
        clickNamed("popupOk", tip)
        compare(Journal.argsOf("MainView.onUpdateClickResult")[0], [true, "3.0"])
    }

    function test_lateTipShowsAtOnceAndLeavesTheChain() {
        makeFrame(1920, 1080)
        signIn()
        var asked = Journal.count("EquipMgr.NeedDetectEquip")
        var detects = Journal.count("ClassMgr.startDetect")
        MainView.signalShowUpdateTip("2.1", "notes", "unforce")
        var tip = named("updateTipPopup")
        verify(tip.visible)
        clickNamed("popupCancel", tip)
        verify(!tip.visible)
        verify(!frame.isShowUpdateTip)
        compare(Journal.count("EquipMgr.NeedDetectEquip"), asked)
        compare(Journal.count("ClassMgr.startDetect"), detects)
    }

    function test_noMoreAdvertSendsBothEvents() {
        makeFrame(1920, 1080)
        MainView.signalShowAdTip(12, "")
        signIn()
        verify(named("adTipView").visible)
        clickNamed("adDisable")
        verify(!named("adTipView").visible)
        compare(Journal.argsOf("MainView.RecordDisableAdTip"), [[12]])
        compare(Journal.argsOf("MainView.RecordShowAdTip"), [[12, true], [12, false]])
    }

    function test_newSignInOffersDeviceCheckAndGuideAgain() {
        EquipMgr.detectType = 1
        makeFrame(1920, 1080)
        signIn(true)
        var equip = named("equipContainer", lobby())
        compare(equip.currentName, "EquipView")
        equip.pop()
        lobby().checkpopups()
        var guide = named("featureGuideView", lobby())
        verify(guide.visible)
        mouseClick(guide)
        var detects = Journal.count("ClassMgr.startDetect")
        compare(detects, 1)

        signOut()
        compare(Journal.count("ClassMgr.stopDetect"), 1)
        signIn(true)
        compare(Journal.count("EquipView.created"), 2)
        equip = named("equipContainer", lobby())
        equip.pop()
        lobby().checkpopups()
        // The guide is considered again: its pictures are marked, so it ends
        // at once and the chain goes on to the reminders.
        verify(lobby().guideStarted)
        verify(!named("featureGuideView", lobby()).visible)
        compare(Journal.count("ClassMgr.startDetect"), 2)
    }
}
