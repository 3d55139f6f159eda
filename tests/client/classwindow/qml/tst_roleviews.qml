import QtQuick 2.12
import QtTest 1.12

Item {
    id: top
    width: 600
    height: 400

    Component { id: tileComponent; Loader { source: "qrc:/qml/ClassWindow/RoleView.qml" } }
    Component { id: iconComponent; Loader { source: "qrc:/qml/ClassWindow/RoleIconView.qml" } }

    function make(component, props) {
        var loader = component.createObject(top)
        var view = loader.item
        view.tile = component === iconComponent ? RoleIconView : RoleView
        for (var key in props)
            view[key] = props[key]
        view.update()
        return view
    }

    function child(view, name) {
        return testCase.findChild(view, name)
    }

    TestCase {
        id: testCase
        name: "RoleViews"
        when: windowShown

        function cleanup() {
            for (var i = top.children.length - 1; i >= 0; --i) {
                if (top.children[i].item)
                    top.children[i].destroy()
            }
            RoleView.clear()
            RoleView.x = 300
            RoleView.y = 610
        }

        function test_sound_data() {
            return [
                { tag: "teacher client, student sound on", c: 0, r: 1, self: false, a: true, l: false, on: true },
                { tag: "teacher client, student sound off", c: 0, r: 1, self: false, a: false, l: true, on: false },
                { tag: "student client, teacher", c: 1, r: 0, self: false, a: false, l: false, on: true },
                { tag: "student client, own tile", c: 1, r: 1, self: true, a: false, l: false, on: true },
                { tag: "student client, classmate muted locally", c: 1, r: 1, self: false, a: true, l: false, on: false },
                { tag: "student client, classmate", c: 1, r: 1, self: false, a: true, l: true, on: true },
                { tag: "support client", c: 2, r: 1, self: false, a: true, l: false, on: true },
                { tag: "record client", c: 3, r: 0, self: false, a: true, l: true, on: false }
            ]
        }

        function test_sound(data) {
            var view = make(tileComponent, { eClientType: data.c, eRoleType: data.r, bSelf: data.self,
                                  bAudioEnable: data.a, bLocalAudioEnable: data.l, online: true, index: 2,
                                  nVolume: 51 })
            var volume = child(view, "volumeButton")
            compare(volume.state, data.on ? "enabled" : "disabled")
            compare(volume.progress, data.on ? 0.2 : 1)
            compare(child(view, "volumeLevel").visible, data.on)
        }

        function test_offlineLevelStaysZero() {
            var view = make(tileComponent, { eClientType: 1, eRoleType: 0, online: false, index: 1 })
            view.nVolume = 200
            compare(child(view, "volumeButton").progress, 0)
            verify(child(view, "offline").visible)
            verify(!child(view, "controls").visible)
        }

        function test_videoButton_data() {
            return [
                { tag: "teacher client, own teacher tile before class", c: 0, r: 0, self: true, s: 1, shown: true },
                { tag: "teacher client, teacher tile in class", c: 0, r: 0, self: true, s: 2, shown: false },
                { tag: "student client, teacher", c: 1, r: 0, self: false, s: 1, shown: false },
                { tag: "student client, own tile", c: 1, r: 1, self: true, s: 2, shown: false },
                { tag: "student client, classmate", c: 1, r: 1, self: false, s: 2, shown: true }
            ]
        }

        function test_videoButton(data) {
            var view = make(tileComponent, { eClientType: data.c, eRoleType: data.r, bSelf: data.self,
                                  classState: data.s, online: true, index: 1, bVideoEnable: true,
                                  bLocalVideoEnable: true })
            compare(child(view, "videoButton").visible, data.shown)
        }

        function test_videoPicture_data() {
            return [
                { tag: "teacher client, allowed", c: 0, v: true, l: false, x: true, on: true },
                { tag: "student client, all on", c: 1, v: true, l: true, x: false, on: true },
                { tag: "student client, hidden locally", c: 1, v: true, l: false, x: false, on: false },
                { tag: "student client, violated", c: 1, v: true, l: true, x: true, on: false },
                { tag: "support client", c: 2, v: true, l: true, x: false, on: false }
            ]
        }

        function test_videoPicture(data) {
            var view = make(tileComponent, { eClientType: data.c, eRoleType: 1, online: true, index: 1,
                                  bVideoEnable: data.v, bLocalVideoEnable: data.l, bViolatedVideo: data.x })
            var source = child(view, "videoButton").buttonImage
            verify(source.toString().endsWith(data.on ? "ClassWindow/video/video.png"
                                                       : "ClassWindow/video/videoDisable.png"), source)
        }

        function test_presence_data() {
            return [
                { tag: "teacher present", c: 1, r: 0, o: true, s: 1, p: "teacher.png" },
                { tag: "teacher left", c: 1, r: 0, o: false, s: 2, p: "teacher_leave.png" },
                { tag: "class over", c: 0, r: 0, o: false, s: 3, p: "teacher_class_over.png" },
                { tag: "student present", c: 1, r: 1, o: true, s: 2, p: "student.png" },
                { tag: "student offline, student client", c: 1, r: 1, o: false, s: 2, p: "student_offline_cn.png" },
                { tag: "student offline, teacher client", c: 0, r: 1, o: false, s: 2, p: "student_offline_en.png" },
                { tag: "student offline, support client", c: 2, r: 1, o: false, s: 2, p: "student_offline_en.png" }
            ]
        }

        function test_presence(data) {
            var view = make(iconComponent, { eClientType: data.c, eRoleType: data.r, online: data.o,
                                  classState: data.s, index: 1 })
            var source = child(view, "presencePicture").source.toString()
            verify(source.endsWith("ClassWindow/video/" + data.p), source)
        }

        function test_penOfTheSeat() {
            var view = make(tileComponent, { eClientType: 0, eRoleType: 1, online: true, index: 3,
                                  bPenEnable: true })
            var pen = child(view, "penButton")
            verify(pen.visible)
            verify(pen.buttonImage.toString().endsWith("ClassWindow/video/pen3.png"), pen.buttonImage)
            view.bPenEnable = false
            verify(pen.buttonImage.toString().endsWith("ClassWindow/video/penDisable.png"))
        }

        function test_dragIsClamped() {
            var view = make(tileComponent, { eClientType: 0, eRoleType: 1, online: true, index: 2 })
            mousePress(view, 20, 20)
            mouseMove(view, 2020, 20 - 900)
            compare(RoleView.x, 1440 - 260)
            compare(RoleView.y, 0)
            mouseRelease(view, 2020, 20 - 900)
            compare(RoleView.calls, ["windowDraged", "windowMoved(true)"])
        }

        function test_pressWithoutMove() {
            var view = make(tileComponent, { eClientType: 0, eRoleType: 1, online: true, index: 2 })
            mousePress(view, 30, 30)
            mouseRelease(view, 30, 30)
            compare(RoleView.calls, ["windowDraged", "windowMoved(false)"])
        }

        function test_noDragInTheStudentClient() {
            var view = make(tileComponent, { eClientType: 1, eRoleType: 1, online: true, index: 2 })
            mousePress(view, 30, 30)
            mouseMove(view, 200, 30)
            mouseRelease(view, 200, 30)
            compare(RoleView.calls, [])
            compare(RoleView.x, 300)
        }
    }
}
