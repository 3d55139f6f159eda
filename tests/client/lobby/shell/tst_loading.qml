import QtQuick 2.12
import QtTest 1.12
import "qrc:/qml/common/Common.js" as Common

LobbyFixture {
    id: loadingCase
    name: "Loading"

    function test_timeSpan_data() {
        return [
            { tag: "zero", ms: 0, h: "00", m: "00", s: "00" },
            { tag: "rounded up", ms: 59500, h: "00", m: "01", s: "00" },
            { tag: "rounded down", ms: 1499, h: "00", m: "00", s: "01" },
            { tag: "negative", ms: -61000, h: "00", m: "01", s: "01" },
            { tag: "days folded into hours", ms: (26 * 3600 + 5 * 60 + 9) * 1000, h: "26", m: "05", s: "09" },
            { tag: "over 99 hours", ms: 100 * 3600 * 1000, h: "100", m: "00", s: "00" }
        ]
    }

    function test_timeSpan(data) {
        var t = Common.getTimeSpanText(data.ms)
        compare(t.hours, data.h)
        compare(t.minutes, data.m)
        compare(t.seconds, data.s)
    }

    SignalSpy { id: ingSpy; signalName: "loadingCloudIng" }
    SignalSpy { id: doneSpy; signalName: "loadingCloudFinished" }

    function test_transform() {
        var component = Qt.createComponent("qrc:/qml/Loading/Transform.qml")
        verify(component.status === Component.Ready, component.errorString())
        var holder = createTemporaryObject(holderComponent, loadingCase)
        var t = component.createObject(holder)
        ingSpy.target = t
        doneSpy.target = t
        verify(!t.visible)
        t.startAnimation()
        verify(t.running && t.visible)
        // Clicks on the covered page do not arrive while it runs.
        mouseClick(holder, 100, 100)
        compare(holder.clicks, 0)
        ingSpy.wait(2000)
        compare(doneSpy.count, 0)
        doneSpy.wait(2000)
        verify(!t.visible)
        mouseClick(holder, 100, 100)
        compare(holder.clicks, 1)
    }

    Component {
        id: holderComponent
        Item {
            width: 800
            height: 600
            property int clicks: 0
            MouseArea { anchors.fill: parent; onClicked: parent.clicks += 1 }
        }
    }

    function test_joinClassStates_data() {
        return [ { tag: "999 offers a retry", code: 999, state: "retry" },
                 { tag: "-5 offers a retry", code: -5, state: "retry" },
                 { tag: "1000 fails", code: 1000, state: "failure" },
                 { tag: "11000 fails", code: 11000, state: "failure" },
                 { tag: "0 hides", code: 0, state: "null" } ]
    }

    function test_joinClassStates(data) {
        Journal.clear()
        makeFrame(1920, 1080)
        signIn()
        var view = named("joinClassLoadingView", lobby())
        ClassroomDoorKeeper.signalJoinStarted(null, false)
        compare(view.state, "loading")
        verify(lobby().blocked)
        ClassroomDoorKeeper.signalJoinProgress("下载课件")
        tryVerify(function() { return named("tipsText", view).text.indexOf("下载课件") === 0 })
        ClassroomDoorKeeper.signalJoinFinished(data.code, "出错了")
        compare(view.state, data.state)
        compare(isShown(named("retryButton", view)), data.state === "retry")
        if (data.state === "retry") {
            compare(named("tipsText", view).text, "出错了")
            clickNamed("retryButton", view)
            compare(Journal.count("ClassroomDoorKeeper.RetryJoinCourse"), 1)
        }
        if (data.state !== "null") {
            clickNamed("cancelButton", view)
            compare(Journal.count("ClassroomDoorKeeper.CancelJoinCourse"), 1)
        }
    }

    function test_courseListRefresh() {
        Journal.clear()
        makeFrame(1920, 1080)
        signIn()
        var view = named("courseListLoadingView", lobby())
        ClassMgr.signalGetCourseList(false, ClassMgr.showType, 2, 3, 4)
        compare(view.state, "loading")
        ClassMgr.responseGetCourseList(-1, ClassMgr.showType, 2, 3, 4)
        compare(view.state, "retry")
        clickNamed("retryButton", view)
        compare(Journal.argsOf("ClassMgr.GetCourseList")[0], [ClassMgr.showType, 2, 3, 4])
        ClassMgr.signalGetCourseList(false, ClassMgr.showType, 2, 3, 4)
        ClassMgr.responseGetCourseList(0, ClassMgr.showType, 2, 3, 4)
        compare(view.state, "null")
    }

    function test_outlineLoading() {
        Journal.clear()
        makeFrame(1920, 1080)
        signIn()
        var view = named("outlineLoadingView", lobby())
        OutlineWindow.signalStartLoading()
        compare(view.state, "loading")
        compare(view.cancel, false)
        OutlineWindow.signalStopLoading(28, "超时", 0, "")
        compare(view.state, "retry")
        compare(view.cancel, true)
        clickNamed("retryButton", view)
        compare(Journal.count("OutlineWindow.RetryJoinOutline"), 1)
        OutlineWindow.signalStopLoading(1001, "没有课程", 0, "")
        compare(view.state, "failure")
        OutlineWindow.signalStopLoading(0, "", 0, "")
        compare(view.state, "null")
    }

    function test_partnerPopupNeedsALink() {
        Journal.clear()
        makeFrame(1920, 1080)
        ArdmoorAccess.popupLink = ""
        signIn()
        var popup = named("partnerPopup", lobby())
        compare(popup.tryShow(), false)
        ArdmoorAccess.popupLink = "https://partner.invalid/p"
        compare(popup.tryShow(), true)
        verify(popup.visible)
        clickNamed("partnerPicture", lobby())
        compare(Journal.argsOf("ArdmoorAccess.openArdmathUrl"), [[1000]])
        verify(!popup.visible)
        compare(popup.tryShow(), false)
        ArdmoorAccess.popupLink = ""
    }

    function test_listSwitch() {
        Journal.clear()
        makeFrame(1920, 1080)
        signIn()
        ClassMgr.showType = 1
        var view = named("listSwitchLoadingView", lobby())
        var courseList = named("courseList", lobby())
        verify(courseList.source.toString().indexOf("NewUi/MainLevelListView.qml") > 0)
        ClassMgr.signalGetCourseList(false, 2, 1, 2, 3)
        verify(view.visible)
        verify(lobby().blocked)
        // The answer comes while the clouds close; the screen changes under them.
        ClassMgr.responseGetCourseList(0, 2, 1, 2, 3)
        ClassMgr.showType = 2
        tryVerify(function() { return !view.visible }, 3000)
        verify(courseList.source.toString().indexOf("NewUi/MainDetailListView.qml") > 0)
        // A failed switch offers the same request again.
        ClassMgr.signalGetCourseList(false, 4, 5, 6, 7)
        ClassMgr.responseGetCourseList(-1, 4, 5, 6, 7)
        tryVerify(function() { return isShown(named("retryButton", view)) }, 3000)
        clickNamed("retryButton", view)
        compare(Journal.argsOf("ClassMgr.GetCourseList")[0], [4, 5, 6, 7])
        ClassMgr.showType = 1
    }

    function test_signInLoading_data() {
        return [ { tag: "no stored sign-in", code: -1, state: "null" },
                 { tag: "signed in", code: 0, state: "null" },
                 { tag: "no course list", code: -3, state: "retry" },
                 { tag: "connection failed", code: 7, state: "retry" },
                 { tag: "token refused", code: 401, state: "null" } ]
    }

    function test_signInLoading(data) {
        Journal.clear()
        makeFrame(1920, 1080)
        var view = named("loginLoadingView")
        AccountMgr.signalAutoLogIn("record")
        compare(view.state, "loading")
        AccountMgr.responseAutoLogIn(data.code, "出错了", "")
        compare(view.state, data.state)
        if (data.state === "retry") {
            var before = Journal.count("AccountMgr.AutoLogIn")
            clickNamed("retryButton", view)
            compare(Journal.count("AccountMgr.AutoLogIn"), before + 1)
        }
        AccountMgr.signalLogOut()
        compare(view.state, "loading")
        AccountMgr.responseLogOut(0, "", "")
        compare(view.state, "null")
    }
}
