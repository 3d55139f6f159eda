import QtQuick 2.12
import QtTest 1.12
import "../shell"

// The shell's key screens, grabbed for a person to look at (TOVREL_GRAB_DIR),
// and checked to be drawn: the popup areas are not one flat colour.
LobbyFixture {
    name: "Looks"

    function keep(name) {
        waitForRendering(frame, 500)
        var image = grabImage(frame)
        if (GrabDir !== "")
            image.save(GrabDir + "/lobby_" + name + ".png")
        // Drawn content: a grid of samples holds several colours.
        var colours = {}
        for (var y = 0; y < 36; ++y) {
            for (var x = 0; x < 64; ++x)
                colours[String(image.pixel((x + 0.5) * frame.width / 64, (y + 0.5) * frame.height / 36))] = true
        }
        verify(Object.keys(colours).length > 2, name)
    }

    function test_screens() {
        Journal.clear()
        EquipMgr.detectType = 0
        makeFrame(1440, 810)
        MainView.signalShowUpdateTip("2.4.0", "1. 课前预习更方便\n2. 修复了已知问题", "unforce")
        signIn(true)
        keep("updatetip")
        clickNamed("popupCancel", named("updateTipPopup"))
        keep("featureguide")
        mouseClick(named("featureGuideView", lobby()))
        var views = named("viewContainer", lobby())
        frame.bShowGuideVideo = true
        views.addStack("SettingView", {})
        keep("settings")
        views.clearStack()
        views.addStack("ShadowPopup", {})
        keep("shadowpopup")
        clickNamed("shadowSwitch", views.currentItem)
        keep("shadowconfirm")
        clickNamed("popupOk", views.currentItem)
        ClassMgr.signalReviewTips(1, 2, 3, 4, 1700000000000, "room", "Animals")
        keep("reviewtips")
        views.clearStack()
        views.addStack("AboutView", {})
        keep("about")
        views.clearStack()
        ClassroomDoorKeeper.signalJoinStarted(null, false)
        ClassroomDoorKeeper.signalJoinProgress("正在下载课件")
        wait(300)
        keep("joinloading")
        ClassroomDoorKeeper.signalJoinFinished(28, "网络连接超时，请重试")
        wait(300)
        keep("joinretry")
        ClassroomDoorKeeper.signalJoinStoped()
        named("quitAppPopup").showPopupView(true)
        keep("quit")
        named("quitAppPopup").showPopupView(false)
        MainView.signalTokenInvalid("您的账号已在其他设备登录")
        keep("token")
    }
}
