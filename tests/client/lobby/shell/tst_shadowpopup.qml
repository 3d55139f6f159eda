import QtQuick 2.12
import QtTest 1.12

LobbyFixture {
    name: "ShadowPopup"

    function init() {
        Journal.clear()
        EquipMgr.detectType = 0
        MainView.setShadowState(false)
    }

    function openPopup() {
        makeFrame(1920, 1080)
        signIn()
        var views = named("viewContainer", lobby())
        views.addStack("ShadowPopup", {})
        compare(views.currentName, "ShadowPopup")
        return views
    }

    function test_countdownReverts() {
        var views = openPopup()
        var page = views.currentItem
        compare(page.enabledNow, false)
        clickNamed("shadowSwitch", page)
        compare(Journal.argsOf("MainView.SetShadowEnable"), [[true]])
        var confirm = named("shadowConfirmPopup", page)
        verify(confirm.visible)
        verify(!named("shadowSwitchPopup", page).visible)
        // The texts count 5 to 1, one a second.
        var seen = []
        var text = named("popupText", confirm)
        tryVerify(function() {
            if (typeof text.text === "string" && text.text !== "" && seen.indexOf(text.text) < 0)
                seen.push(text.text)
            return Journal.count("MainView.SetShadowEnable") === 2
        }, 8000, "reverted")
        compare(seen, [5, 4, 3, 2, 1].map(function(n) { return "是否保留这些显示设置？(" + n + "s内还原之前设置)" }))
        compare(Journal.argsOf("MainView.SetShadowEnable"), [[true], [false]])
        compare(views.depth, 0)
    }

    function test_answers_data() {
        return [ { tag: "OK keeps", button: "popupOk", events: [[true], [true]] },
                 { tag: "Cancel restores", button: "popupCancel", events: [[true], [false]] } ]
    }

    function test_answers(data) {
        var views = openPopup()
        var page = views.currentItem
        clickNamed("shadowSwitch", page)
        clickNamed(data.button, named("shadowConfirmPopup", page))
        compare(Journal.argsOf("MainView.SetShadowEnable"), data.events)
        compare(views.depth, 0)
        // No late firing of the countdown.
        wait(1500)
        compare(Journal.count("MainView.SetShadowEnable"), 2)
    }

    function test_startsInTheStoredState() {
        MainView.setShadowState(true)
        var views = openPopup()
        var page = views.currentItem
        compare(page.enabledNow, true)
        clickNamed("shadowSwitch", page)
        compare(Journal.argsOf("MainView.SetShadowEnable"), [[false]])
    }
}
