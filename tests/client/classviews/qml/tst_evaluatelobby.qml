import QtQuick 2.12
import QtTest 1.2
import "qrc:/qml/EvaluateView"
import "qrc:/qml/EvaluateView/ClassEvaluateView.js" as Eva
import ClassViewStubs 1.0

// The lesson rating screen as the lobby pushes it, and the rules of its script.
Item {
    id: top
    width: 1440
    height: 810

    StubClassManager {
        id: classMgr
    }

    StubListModel {
        id: listModel
    }

    Component {
        id: screenComponent
        ClassEvaluateView {
            classManager: classMgr
            mainListModel: listModel
            showType: 2
            courseIndex: 7
            nStartTime_: 1700000000123
            nCoursetype_: 3
            classRoomId: "cls-2002"
        }
    }

    property string tags: JSON.stringify({
        "teacher": { "limit": 3, "category": [{ "tags": ["不耐心", "讲得太快"] }, { "tags": ["耐心", "有趣"] }] },
        "network": { "limit": 2, "category": [{ "tags": ["声音卡顿"] }, { "tags": ["声音清晰"] }] }
    })

    TestCase {
        name: "EvaluateLobby"
        when: windowShown

        function init() {
            classMgr.clearCalls()
            listModel.clearCalls()
        }

        function child(item, name) {
            if (item.objectName === name)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = child(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function names() {
            return classMgr.callNames()
        }

        function test_opensWithItsRequests() {
            var screen = createTemporaryObject(screenComponent, top, { certificate: true })
            compare(names(), ["GetUserTagList", "GetTeacherCertificate"])
            compare(classMgr.lastCall("GetUserTagList"), [3, 1700000000123])
            compare(classMgr.lastCall("GetTeacherCertificate"), ["cls-2002"])
            compare(screen.page, "main")
            // Answers of the in-class request are not the lobby's.
            classMgr.responseGetUserTagList(true, 0, "", tags)
            compare(child(screen, "teacher").pairs.length, 0)
            classMgr.responseGetUserTagList(false, 0, "", tags)
            compare(child(screen, "teacher").pairs.length, 2)
            compare(child(screen, "network").pairs.length, 1)
            compare(screen.ts, 1700000000)
            compare(screen.courseType, 3)
        }

        function test_evaluatedOpensOnTheCertificate() {
            var screen = createTemporaryObject(screenComponent, top, { certificate: true, evaluated: true })
            compare(names(), ["GetTeacherCertificate"])
            compare(screen.page, "certificate")
            var closed = signalSpy.createObject(screen, { target: screen, signalName: "closeRequested" })
            var close = child(screen, "certificateClose")
            mouseClick(close, close.width / 2, close.height / 2)
            compare(closed.count, 1)
        }

        function test_uploadMarksTheLessonAndCloses() {
            var screen = createTemporaryObject(screenComponent, top, {})
            classMgr.responseGetUserTagList(false, 0, "", tags)
            var closed = signalSpy.createObject(screen, { target: screen, signalName: "closeRequested" })
            child(screen, "teacher").setStarStatus(4)
            child(screen, "teacher").toggleTag(0)
            screen.submit()
            compare(classMgr.lastCall("UploadEvaluation"), [3, 1700000000000, 5, "[\"耐心\"]", "", 0, "[]"])
            classMgr.responseUploadEvaluation(0, "", "")
            compare(screen.page, "thanks")
            compare(listModel.callNames(), ["SetEvaluated"])
            compare(listModel.lastCall("SetEvaluated"), [7, true])
            wait(2700)
            compare(closed.count, 0)
            tryCompare(closed, "count", 1, 1000)
        }

        function test_failedUploadClosesAtOnce() {
            var screen = createTemporaryObject(screenComponent, top, {})
            var closed = signalSpy.createObject(screen, { target: screen, signalName: "closeRequested" })
            child(screen, "teacher").setStarStatus(3)
            screen.submit()
            classMgr.responseUploadEvaluation(500, "busy", "")
            compare(closed.count, 1)
            compare(listModel.callNames().length, 0)
            verify(!screen.visible)
        }

        function test_rules_data() {
            return [
                { tag: "two stars, 9 characters", index: 1, comment: "123456789", refused: true },
                { tag: "two stars, 10 characters", index: 1, comment: "1234567890", refused: false },
                { tag: "two stars, ten blanks", index: 1, comment: "          ", refused: true },
                { tag: "one star, empty", index: 0, comment: "", refused: true },
                { tag: "four stars, empty", index: 3, comment: "", refused: false },
                { tag: "no star", index: -1, comment: "", refused: false }
            ]
        }
        function test_rules(data) {
            compare(Eva.commentRefused(data.index, data.comment), data.refused)
        }

        function test_scriptHelpers() {
            compare(Eva.startSeconds(1700000000123), 1700000000)
            compare(Eva.score(-1), 0)
            compare(Eva.score(4), 5)
            compare(Eva.gradeText(-1), "")
            compare(Eva.gradeText(0), "非常不满意")
            compare(Eva.gradeFont(2), "NewUi_ec3f1b20#")
            compare(Eva.gradeFont(3), "NewUi_ffbb3720#")
            compare(Eva.tagPairs({ "category": [{ "tags": ["a"] }, { "tags": ["b"] }, { "tags": ["c"] }] }), [])
            compare(Eva.tagPairs({ "category": [{ "tags": ["a", "b"] }, { "tags": ["A"] }] }),
                    [{ "bad": "a", "good": "A" }, { "bad": "b", "good": "" }])
            compare(Eva.parseTags("[1]").teacher, [])
            compare(Eva.selectedTags([{ "bad": "a", "good": "A" }], [true], 2), ["a"])
            compare(Eva.selectedTags([{ "bad": "a", "good": "A" }], [true], 3), ["A"])
        }
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}
