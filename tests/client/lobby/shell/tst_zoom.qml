import QtQuick 2.12
import QtTest 1.12
import "qrc:/qml/MainWindowApi.js" as Api

LobbyFixture {
    name: "Zoom"

    function test_computeZoom_data() {
        return [
            { tag: "2560x1080", w: 2560, h: 1080, zoom: 1.0, wide: true, windowZoom: 2560 / 1920, cw: 1920, ch: 1080, cy: 0 },
            { tag: "1440x1080", w: 1440, h: 1080, zoom: 0.75, wide: false, windowZoom: 1.0, cw: 1440, ch: 810, cy: 135 },
            { tag: "1920x1080", w: 1920, h: 1080, zoom: 1.0, wide: true, windowZoom: 1.0, cw: 1920, ch: 1080, cy: 0 },
            { tag: "1366x768 slightly wider", w: 1366, h: 768, zoom: 768 / 1080, wide: true, windowZoom: 1366 / 1920, cw: 1364, ch: 768, cy: 0 },
            { tag: "1000x1000 odd content", w: 1000, h: 1000, zoom: 1000 / 1920, wide: false, windowZoom: 1000 / 1080, cw: 1000, ch: 562, cy: 219 }
        ]
    }

    function test_computeZoom(data) {
        var r = Api.computeZoom(data.w, data.h)
        fuzzyCompare(r.zoom, data.zoom, 1e-9)
        compare(r.isWideScreen, data.wide)
        fuzzyCompare(r.windowZoom, data.windowZoom, 1e-9)
        compare(r.contentW, data.cw)
        compare(r.contentH, data.ch)
        compare(r.contentY, data.cy)
    }

    SignalSpy { id: resizeSpy; signalName: "resize" }

    function test_frameAppliesZoom() {
        Journal.clear()
        makeFrame(2560, 1080)
        compare(Journal.argsOf("MainView.setZoom")[0][0], 1.0)
        fuzzyCompare(frame.windowZoom, 4 / 3, 1e-9)
        compare(frame.contentW, 1920)
        compare(frame.contentY, 0)
        // The frame asked for the stored sign-in first.
        verify(Journal.names().indexOf("AccountMgr.AutoLogIn") < Journal.names().indexOf("MainView.setZoom"))
        resizeSpy.target = frame
        resizeSpy.clear()
        frame.width = 1440
        frame.height = 1080
        compare(frame.contentH, 810)
        compare(frame.contentY, 135)
        var zooms = Journal.argsOf("MainView.setZoom")
        compare(zooms[zooms.length - 1][0], 0.75)
        verify(resizeSpy.count >= 1)
        // The same size again changes nothing.
        var before = Journal.count("MainView.setZoom")
        frame.height = 1080
        compare(Journal.count("MainView.setZoom"), before)
    }
}
