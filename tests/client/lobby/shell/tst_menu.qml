import QtQuick 2.12
import QtTest 1.12

LobbyFixture {
    name: "SettingsMenu"

    function init() {
        Journal.clear()
        EquipMgr.detectType = 0
    }

    function test_height_data() {
        return [
            { tag: "seven entries, 1920x1080", w: 1920, h: 1080, guide: true, height: 322 },
            { tag: "six entries, 1920x1080", w: 1920, h: 1080, guide: false, height: 280 },
            { tag: "seven entries, 1440x810", w: 1440, h: 810, guide: true, height: 322 * 0.75 },
            { tag: "six entries, 1440x810", w: 1440, h: 810, guide: false, height: 280 * 0.75 }
        ]
    }

    function test_height(data) {
        makeFrame(data.w, data.h)
        frame.bShowGuideVideo = data.guide
        signIn()
        var views = named("viewContainer", lobby())
        views.addStack("SettingView", {})
        var box = named("settingBox", lobby())
        fuzzyCompare(box.height, data.height, 1e-6)
        compare(findChild(lobby(), "setting_guide") !== null, data.guide)
        // A press outside the box closes the menu.
        mouseClick(views, 10, 10)
        compare(views.depth, 0)
    }

    function test_entries_data() {
        return [
            { tag: "device check", entry: "setting_equip", container: "equipContainer", page: "EquipView" },
            { tag: "eye protection", entry: "setting_shadow", container: "viewContainer", page: "ShadowPopup" },
            { tag: "system", entry: "setting_system", container: "viewContainer", page: "SystemView" },
            { tag: "help", entry: "setting_help", container: "viewContainer", page: "HelpView" },
            { tag: "about", entry: "setting_about", container: "viewContainer", page: "AboutView" }
        ]
    }

    function test_entries(data) {
        makeFrame(1920, 1080)
        signIn()
        var views = named("viewContainer", lobby())
        views.addStack("SettingView", {})
        clickNamed(data.entry, lobby())
        var container = named(data.container, lobby())
        compare(container.currentName, data.page)
        if (data.page === "EquipView")
            compare(Journal.argsOf("EquipView.created")[0], [false, 7])
        compare(views.contains("SettingView"), false)
    }

    function test_guideEntryStartsTheVideo() {
        makeFrame(1920, 1080)
        frame.bShowGuideVideo = true
        signIn()
        named("viewContainer", lobby()).addStack("SettingView", {})
        clickNamed("setting_guide", lobby())
        compare(Journal.count("GuideVideo.start"), 1)
    }
}
