// The lobby shell's rules: the zoom of the whole window and the start chain.
// Imported by MainFrame.qml and MainWindow.qml; the start chain reads the ids
// of MainWindow.qml and of the frame around it.

// The window's zoom against the 1920x1080 design and its central 16:9 area.
function computeZoom(width, height) {
    var r = { "zoom": 1, "isWideScreen": true, "windowZoom": 1, "contentW": 0, "contentH": 0, "contentY": 0 }
    if (width <= 0 || height <= 0)
        return r
    if (width / height >= 1920 / 1080) {
        r.zoom = height / 1080
        r.isWideScreen = true
        r.windowZoom = width / 1920
        r.contentW = height * 16 / 9
        r.contentH = height
    } else {
        r.zoom = width / 1920
        r.isWideScreen = false
        r.windowZoom = height / 1080
        r.contentW = width
        r.contentH = width * 9 / 16
    }
    r.contentW = Math.floor(r.contentW / 2) * 2
    r.contentH = Math.floor(r.contentH / 2) * 2
    r.contentY = Math.floor((height - r.contentH) / 2)
    return r
}

// The start chain: exactly the first due step runs; every closing chain popup
// calls checkpopups(), which runs it again.
function showStartViews() {
    var type = EquipMgr.NeedDetectEquip()
    if (mainFrame.isShowUpdateTip) {
        updateTip.showByChain()
        mainFrame.isShowUpdateTip = false
    } else if (mainFrame.isShowGroupBuyAd) {
        adTipView.showView()
        mainFrame.isShowGroupBuyAd = false
    } else if (mainFrame.isNewUser) {
        viewContainer.addStack("ReserveClassView", {})
        mainFrame.isNewUser = false
    } else if (type !== 0 && !mainWindow.equipShown) {
        MainView.onQmlLogInfo("DeviceCheck appear")
        mainWindow.equipShown = true
        equipContainer.addStack("EquipView", { "detect_auto": true, "detect_data": type })
    } else if (!mainWindow.guideStarted) {
        mainWindow.guideStarted = true
        featureGuide.start()
    } else {
        if (mainWindow.hasClassMgr())
            ClassMgr.startDetect()
        mainWindow.autoStartGuideVideo()
        if (!mainWindow.partnerTried && equipContainer.depth === 0 && viewContainer.depth === 0
                && !mainWindow.classTipsShown()) {
            mainWindow.partnerTried = true
            partnerPopup.tryShow()
        }
    }
}
